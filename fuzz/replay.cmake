# Replays every committed fuzz input through its target's entry point,
# without libFuzzer, as one test per target: fuzz_replay_<name>. Included
# from tests/CMakeLists.txt, so every build (the sanitizer build of CI too)
# runs them.
include(${CMAKE_SOURCE_DIR}/fuzz/targets.cmake)

foreach(target ${ZENDRI_FUZZ_TARGETS})
  zendri_fuzz_target_exists(${target} exists)
  if(NOT exists)
    continue()
  endif()
  # The whole-character target lays out links and FIFOs with POSIX calls.
  if(WIN32 AND target STREQUAL "fuzz_patch_character")
    continue()
  endif()
  string(REGEX REPLACE "^fuzz_" "" name ${target})
  add_executable(fuzz_replay_${name}
    ${CMAKE_SOURCE_DIR}/fuzz/${target}.cc
    ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cc)
  target_include_directories(fuzz_replay_${name} PRIVATE
    ${CMAKE_SOURCE_DIR}/fuzz)
  target_link_libraries(fuzz_replay_${name} PRIVATE zendri_unpatch
    zendri_engine zendri_patches zendri_characters zendri_foundation)
  target_compile_definitions(fuzz_replay_${name} PRIVATE
    ZENDRI_FUZZ_PATCH="${ZENDRI_FUZZ_PATCH}")
  add_test(NAME fuzz_replay_${name}
           COMMAND fuzz_replay_${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target})
endforeach()
