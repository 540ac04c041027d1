# The fuzz targets, shared by the libFuzzer build (fuzz/CMakeLists.txt) and
# the replay tests of every build (fuzz/replay.cmake). Each target is
# fuzz/<name>.cc and keeps its seed inputs in fuzz/corpus/<name>/.
set(ZENDRI_FUZZ_TARGETS
  fuzz_ini
  fuzz_definition
  fuzz_code_blocks
  fuzz_lookups
  fuzz_select_text
  fuzz_patch_character)

# The patch every whole-character run applies.
set(ZENDRI_FUZZ_PATCH "${CMAKE_SOURCE_DIR}/examples/patches/zendri_tag.ini")

# zendri_fuzz_target_exists(target out_var): whether fuzz/<target>.cc exists
# (a target whose code is still to come is left out).
function(zendri_fuzz_target_exists target out_var)
  if(EXISTS "${CMAKE_SOURCE_DIR}/fuzz/${target}.cc")
    set(${out_var} TRUE PARENT_SCOPE)
  else()
    set(${out_var} FALSE PARENT_SCOPE)
  endif()
endfunction()
