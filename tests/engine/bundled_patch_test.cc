// The patches Zendri ships must work in the game, not only pass through the
// engine: every patch in examples/patches lints clean, patches the demo
// characters and the real ones without a skip or a mismatch, and the code it
// writes into a character uses only the game's documented state controllers
// and triggers and enters only states that exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "characters/character_scan.h"
#include "characters/tag_names.h"
#include "engine/patch_character.h"
#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/values.h"
#include "patches/code_blocks.h"
#include "patches/patch_lint.h"
#include "support/game_code_check.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::CheckCode;
using testing::InsertedSegments;
using testing::IsTriggerKey;
using testing::LoadedCharacter;
using testing::LoadThroughTagDefinition;
using testing::ReadOrEmpty;
using testing::Segment;
using testing::SegmentsOf;
using testing::SettingOf;
using testing::Settings;
using testing::TempDir;

// Patches every character found in `chars` with the patch at `patch_path`
// and checks the outcome and the code written.
void PatchAndCheck(const std::string& patch_path, const std::string& chars) {
  FileSystem& fs = FileSystem::Default();
  Result<LoadedPatch> patch = LoadPatch(fs, patch_path);
  ASSERT_OK(patch);
  Result<std::vector<CharacterEntry>> entries =
      FindCharacters(fs, chars, NameDisplayOption::kByFolderName);
  ASSERT_OK(entries);
  ASSERT_FALSE(entries->empty());
  for (const CharacterEntry& entry : entries.value()) {
    SCOPED_TRACE(entry.def_path);
    const std::string folder = FolderOfPath(entry.def_path);
    const CharacterPatchResult result =
        PatchCharacter(fs, patch.value(), folder, entry.def_path);
    ASSERT_EQ(result.outcome.kind, OutcomeKind::kPatched)
        << result.outcome.reason;
    EXPECT_EQ(result.outcome.reason, "");
    EXPECT_FALSE(result.mismatch_line.has_value()) << *result.mismatch_line;

    const TagFiles names = TagFileNames(folder, entry.def_path);
    const IniFile own = IniFile::Load(fs, entry.def_path);
    const LoadedCharacter character =
        LoadThroughTagDefinition(folder, names.tag_definition);
    const std::string states_value =
        CleanStateFileValue(own.Value("Files", "st"));
    const std::string command_value =
        CleanCommandFileValue(own.Value("Files", "cmd"));
    const std::string states_copy =
        JoinPath(names.tag_folder,
                 StripTrailingBlanksAndDots(FileNameOfSlashPath(states_value)));
    const std::string command_copy = JoinPath(
        names.tag_folder,
        StripTrailingBlanksAndDots(FileNameOfSlashPath(command_value)));

    std::vector<std::string> problems =
        CheckCode(character, names.tag_system_file,
                  SegmentsOf(ReadOrEmpty(names.tag_system_file)));
    auto add = [&](const std::string& file, const std::string& own_value) {
      const std::string original =
          ReadOrEmpty(ResolveCaseInsensitive(fs, folder, own_value));
      std::vector<std::string> more = CheckCode(
          character, file, InsertedSegments(original, ReadOrEmpty(file)));
      problems.insert(problems.end(), more.begin(), more.end());
    };
    add(states_copy, states_value);
    add(command_copy, command_value);
    for (const std::string& p : problems) ADD_FAILURE() << p;

    // The tag commands really are in the command copy.
    EXPECT_NE(ReadOrEmpty(command_copy).find("[State -1, Zendri"),
              std::string::npos);
  }
}

std::vector<std::string> BundledPatches() {
  std::vector<std::string> paths;
  std::error_code error;
  for (const auto& file : std::filesystem::directory_iterator(
           testing::SourceDir() + "/examples/patches", error)) {
    if (EqualsIgnoreCase(file.path().extension().string(), ".ini")) {
      paths.push_back(file.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(BundledPatchTest, EveryBundledPatchLintsClean) {
  const std::vector<std::string> patches = BundledPatches();
  ASSERT_FALSE(patches.empty());
  for (const std::string& path : patches) {
    const LintReport report = LintPatch(FileSystem::Default(), path);
    for (const std::string& line : report.problems) ADD_FAILURE() << line;
    for (const std::string& line : report.warnings) ADD_FAILURE() << line;
  }
}

TEST(BundledPatchTest, PatchesTheDemoCharactersIntoWorkingCode) {
  for (const std::string& patch : BundledPatches()) {
    SCOPED_TRACE(patch);
    TempDir dir;
    std::filesystem::copy(testing::SourceDir() + "/examples/chars",
                          dir.Path("chars"),
                          std::filesystem::copy_options::recursive);
    PatchAndCheck(patch, dir.Path("chars"));
  }
}

TEST(BundledPatchTest, PatchesTheRealCharactersIntoWorkingCode) {
  ZENDRI_REQUIRE_SHARED_DATA();
  for (const std::string& patch : BundledPatches()) {
    SCOPED_TRACE(patch);
    TempDir dir;
    ASSERT_TRUE(testing::CopySharedCharacters(dir.Path("chars")));
    PatchAndCheck(patch, dir.Path("chars"));
  }
}

// The code blocks of the bundled patch, cut as patching cuts them.
class BundledPatchBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path =
        testing::SourceDir() + "/examples/patches/zendri_tag.ini";
    Result<std::string> bytes = FileSystem::Default().ReadFile(path);
    ASSERT_OK(bytes);
    Result<PatchCodeBlocks> cut = CutCodeBlocks(bytes.value(), path);
    ASSERT_OK(cut);
    blocks_ = std::move(cut.value());
  }

  // One way a partner is sent to wait in the every-tick code: a trigger
  // group (other than triggerall) of a ChangeState into the wait state.
  struct WaitTrigger {
    std::string where;               // "[State -2, ...] trigger2"
    std::vector<std::string> lines;  // lower case, blanks removed

    bool Has(std::string_view line) const {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
  };

  std::vector<WaitTrigger> WaitTriggers() const {
    std::vector<WaitTrigger> found;
    for (const Segment& segment : SegmentsOf(blocks_.statedef2)) {
      if (!EqualsIgnoreCase(SettingOf(segment, "type"), "ChangeState") ||
          SettingOf(segment, "value") != "!StateNum2!") {
        continue;
      }
      std::map<std::string, std::vector<std::string>> groups;
      for (const auto& [key, value] : Settings(segment)) {
        if (IsTriggerKey(key) && key != "triggerall") {
          groups[key].push_back(ToLowerAscii(RemoveBlanks(value)));
        }
      }
      for (auto& [key, lines] : groups) {
        found.push_back({segment.header + " " + key, std::move(lines)});
      }
    }
    return found;
  }

  // The trigger groups of the controllers of `block` whose header starts
  // with `header_start` and that `keep` accepts, each with the triggerall
  // lines it also needs (lower case, blanks removed).
  template <typename Keep>
  std::vector<WaitTrigger> Groups(const std::string& block,
                                  std::string_view header_start,
                                  Keep keep) const {
    std::vector<WaitTrigger> found;
    for (const Segment& segment : SegmentsOf(block)) {
      if (!StartsWithIgnoreCase(segment.header, header_start) ||
          !keep(segment)) {
        continue;
      }
      std::vector<std::string> all;
      std::map<std::string, std::vector<std::string>> groups;
      for (const auto& [key, value] : Settings(segment)) {
        if (!IsTriggerKey(key)) continue;
        auto& lines = key == "triggerall" ? all : groups[key];
        lines.push_back(ToLowerAscii(RemoveBlanks(value)));
      }
      for (auto& [key, lines] : groups) {
        lines.insert(lines.begin(), all.begin(), all.end());
        found.push_back({segment.header + " " + key, std::move(lines)});
      }
    }
    return found;
  }

  // The controllers of a state of the tag system (or of -2) of `type`.
  static auto OfType(std::string_view type) {
    return [type](const Segment& segment) {
      return EqualsIgnoreCase(SettingOf(segment, "type"), type);
    };
  }
  static auto ChangeStateTo(std::string_view value) {
    return [value](const Segment& segment) {
      return EqualsIgnoreCase(SettingOf(segment, "type"), "ChangeState") &&
             SettingOf(segment, "value") == value;
    };
  }

  PatchCodeBlocks blocks_;
};

// Once the round is over nobody is sent to wait: the waiting partner comes
// in for its pose once, and one that was assisting when the round ended
// stays. Sent back to waiting after the end, it would come in again, and
// again, through every win pose.
TEST_F(BundledPatchBlocksTest, NobodyIsSentToWaitAfterTheRoundsEnd) {
  const std::vector<WaitTrigger> triggers =
      Groups(blocks_.statedef2, "[State -2,", ChangeStateTo("!StateNum2!"));
  ASSERT_GE(triggers.size(), 3u);
  for (const WaitTrigger& trigger : triggers) {
    EXPECT_TRUE(trigger.Has("roundstate=2")) << trigger.where;
  }
}

// The game turns every fighter toward its nearest enemy by x alone, so a
// waiting partner left where it stood turns the opponents away from the
// fight: it waits at the partner's x.
TEST_F(BundledPatchBlocksTest, TheWaitingPartnerStandsWhereThePartnerStands) {
  bool follows = false;
  for (const Segment& segment : SegmentsOf(blocks_.cns)) {
    if (StartsWithIgnoreCase(segment.header, "[State !StateNum2!,") &&
        EqualsIgnoreCase(SettingOf(segment, "type"), "PosSet") &&
        ToLowerAscii(RemoveBlanks(SettingOf(segment, "x"))) == "partner,posx") {
      follows = true;
    }
  }
  EXPECT_TRUE(follows);
}

// The partner that is to wait is out of sight and out of reach from the
// first tick of the round, not only once it has reached the wait state.
TEST_F(BundledPatchBlocksTest, TheWaitingPartnerIsHiddenFromTheRoundsStart) {
  for (const char* type : {"AssertSpecial", "NotHitBy", "PosSet"}) {
    SCOPED_TRACE(type);
    bool before_waiting = false;
    for (const WaitTrigger& group :
         Groups(blocks_.statedef2, "[State -2,", OfType(type))) {
      if (group.Has("roundstate<=2") && !group.Has("stateno=!statenum2!")) {
        before_waiting = true;
      }
    }
    EXPECT_TRUE(before_waiting);
  }
}

// The super tag-out takes the 1000 power the read-me names, once.
TEST_F(BundledPatchBlocksTest, TheSuperTagOutSpendsItsPower) {
  int spent = 0;
  for (const WaitTrigger& group :
       Groups(blocks_.cns, "[State !StateNum6!,", OfType("PowerAdd"))) {
    EXPECT_TRUE(group.Has("time=0")) << group.where;
    ++spent;
  }
  EXPECT_EQ(spent, 1);
  for (const Segment& segment : SegmentsOf(blocks_.cns)) {
    if (StartsWithIgnoreCase(segment.header, "[State !StateNum6!,") &&
        EqualsIgnoreCase(SettingOf(segment, "type"), "PowerAdd")) {
      EXPECT_EQ(RemoveBlanks(SettingOf(segment, "value")), "-1000");
    }
  }
}

// In a team of three or four, `partner` names one team mate only (the open
// engine's partner 0), so every way into the fight out of the wait state
// that reads the partner is for a team of two; the larger teams come in by
// the team count, the one of the lowest ID once no lower one waits.
TEST_F(BundledPatchBlocksTest, LargerTeamsBringInOnePartnerAtATime) {
  int larger = 0;
  for (const char* state : {"!StateNum3!", "!StateNum5!", "!StateNum7!"}) {
    for (const WaitTrigger& group :
         Groups(blocks_.cns, "[State !StateNum2!,", ChangeStateTo(state))) {
      bool reads_partner = false;
      for (const std::string& line : group.lines) {
        if (line.starts_with("partner,")) reads_partner = true;
      }
      if (reads_partner) {
        EXPECT_TRUE(group.Has("numpartner=1")) << group.where;
      }
      if (group.Has("numpartner>=2")) {
        ++larger;
        EXPECT_TRUE(group.Has("(var(!var4!)/16)%4=0")) << group.where;
      }
    }
  }
  EXPECT_EQ(larger, 3);
}

// Beside a partner that is not patched, the patched one must not wait for a
// tag-out that never comes: the wait state has a way back into the fight
// that reads no partner state, and the one on the field makes itself known.
TEST_F(BundledPatchBlocksTest, BesideAnUnpatchedPartnerItFightsAsInSimul) {
  bool back = false;
  for (const WaitTrigger& group :
       Groups(blocks_.cns, "[State !StateNum2!,", ChangeStateTo("0"))) {
    bool reads_partner = false;
    for (const std::string& line : group.lines) {
      if (line.find("partner,") != std::string::npos) reads_partner = true;
    }
    if (!reads_partner) back = true;
  }
  EXPECT_TRUE(back);
  bool hello = false;
  for (const WaitTrigger& group :
       Groups(blocks_.statedef2, "[State -2,", ChangeStateTo("!StateNum8!"))) {
    if (group.Has("id<(partner,id)")) hello = true;
  }
  EXPECT_TRUE(hello);
}

// Beside an unpatched partner the round is plain Simul from its first
// ticks, not from the fight's start: the one on the field says hello on the
// round's first tick (before its intro), the one kept out of sight decides
// before the fight, and what it learned in those ticks is not cleared again
// while the intro runs.
TEST_F(BundledPatchBlocksTest, APartnerIsKnownToBePatchedBeforeTheIntro) {
  const std::vector<WaitTrigger> hellos =
      Groups(blocks_.statedef2, "[State -2,", ChangeStateTo("!StateNum8!"));
  ASSERT_FALSE(hellos.empty());
  for (const WaitTrigger& group : hellos) {
    EXPECT_TRUE(group.Has("roundstate=0")) << group.where;
  }
  bool decided_before_the_fight = false;
  for (const Segment& segment : SegmentsOf(blocks_.statedef2)) {
    if (!EqualsIgnoreCase(SettingOf(segment, "type"), "VarSet")) continue;
    if (SettingOf(segment, "var(!var1!)") == "3") {
      decided_before_the_fight = true;
    }
    for (const char* var : {"var(!var1!)", "var(!var3!)"}) {
      if (SettingOf(segment, var).empty()) continue;
      for (const auto& [key, value] : Settings(segment)) {
        EXPECT_FALSE(IsTriggerKey(key) &&
                     ToLowerAscii(RemoveBlanks(value)) == "roundstate<2")
            << segment.header << " clears " << var << " during the intro";
      }
    }
  }
  EXPECT_TRUE(decided_before_the_fight);
}

// At the round's start the one that is to wait hides only once it knows
// its partner is patched, or while the partner is still in the game's state
// for the start of a round and may yet say hello: beside a partner that is
// not patched it is never out of sight, not even for the first ticks.
TEST_F(BundledPatchBlocksTest, BesideAnUnpatchedPointNobodyHidesAtAll) {
  for (const char* type :
       {"AssertSpecial", "NotHitBy", "PosSet", "ScreenBound"}) {
    SCOPED_TRACE(type);
    int checked = 0;
    for (const WaitTrigger& group :
         Groups(blocks_.statedef2, "[State -2,", OfType(type))) {
      if (!group.Has("roundstate<=2") || !group.Has("numpartner=1") ||
          !group.Has("var(!var1!)=0") || !group.Has("id>(partner,id)")) {
        continue;
      }
      if (group.Has("var(!var3!)=0")) continue;  // coming back, not hiding
      ++checked;
      EXPECT_TRUE(group.Has("var(!var3!)") || group.Has("partner,stateno=5900"))
          << group.where;
    }
    EXPECT_GE(checked, 2);
  }
}

// When the fight begins, a game may put every character back into its
// standing state with control (the open engine does so once "Fight!" is
// over). A partner sent to wait before then must not be left standing: every
// trigger that sends a partner to wait at the fight's start waits for
// control, or catches the partner put back from the wait.
TEST_F(BundledPatchBlocksTest, WaitingAtTheFightsStartOutlastsTheGamesReset) {
  int checked = 0;
  for (const WaitTrigger& trigger : WaitTriggers()) {
    if (!trigger.Has("roundstate=2") || trigger.Has("var(!var2!)=1")) continue;
    ++checked;
    EXPECT_TRUE(trigger.Has("ctrl") || trigger.Has("prevstateno=!statenum2!"))
        << trigger.where;
  }
  EXPECT_GE(checked, 2);
}

// The game walks, crouches or jumps a character with control before the
// every-tick code runs, so a partner the tag system sends back to waiting
// (after its assist, or after the game took it out of the wait) is caught by
// its control, never by being in the standing state: a partner moved on
// from standing in the same tick would stay in the fight beside the other.
TEST_F(BundledPatchBlocksTest, APartnerGoesBackToWaitFromAnyFreeState) {
  const std::vector<WaitTrigger> triggers = WaitTriggers();
  for (const WaitTrigger& trigger : triggers) {
    EXPECT_TRUE(trigger.Has("ctrl")) << trigger.where;
    EXPECT_FALSE(trigger.Has("stateno=0")) << trigger.where;
  }
  EXPECT_GE(triggers.size(), 3u);
}

// A partner on its way out of the fight (tagging out, or leaving for the
// other's hyper) is out of reach: a hit there would take it out of the tag
// states for good, and both partners would fight on together.
TEST_F(BundledPatchBlocksTest, APartnerLeavingTheFightCannotBeHit) {
  for (const std::string state : {"!StateNum1!", "!StateNum6!"}) {
    SCOPED_TRACE(state);
    bool out_of_reach = false;
    for (const Segment& segment : SegmentsOf(blocks_.cns)) {
      if (!StartsWithIgnoreCase(segment.header, "[State " + state + ",") ||
          !EqualsIgnoreCase(SettingOf(segment, "type"), "NotHitBy")) {
        continue;
      }
      out_of_reach = SettingOf(segment, "trigger1") == "1" &&
                     EqualsIgnoreCase(SettingOf(segment, "value"), "SCA");
    }
    EXPECT_TRUE(out_of_reach);
  }
}

// With the open engine's LoseSimul on, a human-controlled player knocked out
// ends the round before the partner can come in; the read-me says what to
// set.
TEST(BundledPatchTest, TheReadMeNamesTheSettingForHumanPlayers) {
  Result<std::string> read_me = FileSystem::Default().ReadFile(
      testing::SourceDir() + "/examples/read me.txt");
  ASSERT_OK(read_me);
  EXPECT_NE(read_me->find("\"LoseSimul\": false"), std::string::npos);
}

// The checker itself: a few lines the game would refuse or misread.
TEST(BundledPatchTest, TheCheckerFindsWhatTheGameWouldNotRun) {
  LoadedCharacter character;
  character.states = {0, 52, 4501};
  character.anim_bytes = "[Begin Action 0]\r\n0,0, 0,0, 5\r\n";
  character.commands = {"zendri_tag"};
  const std::string code =
      "[Statedef 4501]\r\nanim = 20\r\n"
      "[State 4501, a]\r\ntype = ChangeStat\r\ntrigger1 = 1\r\n"
      "[State 4501, b]\r\ntype = ChangeState\r\n"
      "trigger1 = numpartner\r\ntrigger1 = partner, stateno = 4502 && tiem > "
      "3\r\nvalue = 4502\r\n"
      "[State 4501, c]\r\ntype = VarSet\r\n"
      "trigger1 = command = \"zendri_tug\"\r\nvar(60) = 1\r\n"
      "[State 4501, d]\r\ntype = PosSet\r\n"
      "trigger1 = pos y >= 0 && statetype = S && teammode = simul\r\n"
      "x = !stand!\r\n"
      "[State 4501, e]\r\ntype = Null\r\n"
      "[State 4501, f]\r\ntype = PosSet\r\n"
      "trigger1 = !numpartner || ID < (partner, ID)\r\n"
      "trigger2 = numpartner\r\ntrigger2 = partner, stateno = 0\r\n"
      "x = partner, pos x\r\n"
      "[State 4501, g]\r\ntype = VarAdd\r\ntrigger1 = 1\r\n"
      "var(13) = (life > 1) + 1), stateno) = 4502)\r\n";
  const std::vector<std::string> problems =
      CheckCode(character, "t.cns", SegmentsOf(code));
  const std::vector<std::string> expected = {
      "t.cns: [Statedef 4501]: action 20 is not in the animation file",
      "t.cns: [State 4501, a]: 'changestat' is not a state controller",
      "t.cns: [State 4501, b]: 'tiem' in 'partner, stateno = 4502 && tiem > "
      "3' is not a trigger",
      "t.cns: [State 4501, b]: value 4502 is a state that does not exist",
      "t.cns: [State 4501, c]: command \"zendri_tug\" is not defined",
      "t.cns: [State 4501, c]: var(60) is no variable",
      "t.cns: [State 4501, d]: placeholder left: x = !stand!",
      "t.cns: [State 4501, e]: has no trigger",
      "t.cns: [State 4501, f]: '!numpartner || ID < (partner, ID)' reads the "
      "partner without a numpartner line before it",
      "t.cns: [State 4501, f]: its parameters read the partner but trigger1 "
      "does not test numpartner",
      "t.cns: [State 4501, g]: '(life > 1) + 1), stateno) = 4502)' has "
      "brackets that do not pair up",
  };
  EXPECT_EQ(problems, expected);
}

}  // namespace
}  // namespace zendri
