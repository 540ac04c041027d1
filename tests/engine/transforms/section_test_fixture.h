// A character and a patch held in memory for the transform tests: the patch
// file, the animation and command files as texts, and a PatchContext that
// points at them. Texts are written with "\n"; each test can have them
// rewritten with CR LF or lone CR line ends.
#ifndef ZENDRI_TESTS_ENGINE_TRANSFORMS_SECTION_TEST_FIXTURE_H_
#define ZENDRI_TESTS_ENGINE_TRANSFORMS_SECTION_TEST_FIXTURE_H_

#include <string>
#include <string_view>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/state_lookup.h"
#include "engine/patch_context.h"
#include "foundation/ini.h"
#include "support/line_ends.h"

namespace zendri::testing {

inline constexpr std::string_view kPatchPath = "/mugen/zendri/tag.ini";
inline constexpr std::string_view kLineEnds[] = {"\n", "\r\n"};

class SectionFixture {
 public:
  // An empty `command` or `animation` stands for a missing file.
  SectionFixture(std::string_view patch, std::string_view command,
                 std::string_view animation, std::string_view eol = "\n")
      : patch_(WithLineEnds(patch, eol)),
        actions_(WithLineEnds(animation, eol)),
        states_(WithLineEnds(command, eol)) {
    ctx.character_folder = "/mugen/chars/kfm";
    ctx.def_path = "/mugen/chars/kfm/kfm.def";
    ctx.command_file_path = "/mugen/chars/kfm/kfm.cmd";
    ctx.animation_file_path = "/mugen/chars/kfm/kfm.air";
    ctx.patch_path = std::string(kPatchPath);
    ctx.patch = &patch_;
    ctx.actions = &actions_;
    ctx.states = &states_;
  }
  SectionFixture(const SectionFixture&) = delete;
  SectionFixture& operator=(const SectionFixture&) = delete;

  // Sets the three working texts (written with "\n").
  void SetTexts(std::string_view system, std::string_view statedef2 = {},
                std::string_view statedef3 = {}) {
    ctx.system_text = std::string(system);
    ctx.statedef2_block = std::string(statedef2);
    ctx.statedef3_block = std::string(statedef3);
  }

  PatchContext ctx;

 private:
  IniFile patch_;
  ActionIndex actions_;
  StateIndex states_;
};

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_ENGINE_TRANSFORMS_SECTION_TEST_FIXTURE_H_
