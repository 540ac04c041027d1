// The working state of patching one character: its paths, the texts that
// become the tag files, and what the lookups have learnt from its files.
// Created afresh for every character; nothing of it outlives that character.
#ifndef ZENDRI_ENGINE_PATCH_CONTEXT_H_
#define ZENDRI_ENGINE_PATCH_CONTEXT_H_

#include <string>
#include <vector>

#include "foundation/ini.h"

namespace zendri {

class ActionIndex;  // engine/lookup/action_lookup.h
class StateIndex;   // engine/lookup/state_lookup.h

struct PatchContext {
  std::string character_folder;     // no trailing separator
  std::string def_path;             // the character's .def
  std::string command_file_path;    // character folder + cleaned `cmd`
  std::string animation_file_path;  // character folder + cleaned `anim`
  std::string patch_path;           // the patch definition file

  std::string system_text;  // becomes tag_system.cns; starts as the Cns block
  std::string animation_text;   // the animation file's bytes
  std::string command_block;    // "" while the transforms run
  std::string statedef2_block;  // working copy of the Statedef2 block
  std::string statedef3_block;  // working copy of the Statedef3 block

  // The patch file, parsed once per run; the transforms read their keys here.
  const IniFile* patch = nullptr;
  // The character's animation and command files, each read once per
  // character and answered from memory.
  const ActionIndex* actions = nullptr;
  const StateIndex* states = nullptr;

  // Moves the transforms found missing ("Assist", "Hyper"), in order; the
  // driver hands them on only when the character is really patched.
  std::vector<std::string> missing_moves;
};

}  // namespace zendri

#endif  // ZENDRI_ENGINE_PATCH_CONTEXT_H_
