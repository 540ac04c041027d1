/*
 * Checks how a [cmd] entry finds the state that the command file enters for a given button and
 * state type, and how its number replaces the !token! placeholders. FindCommandState is tested
 * first, as a walk down the lines that remembers the latest value, button and state type and stops
 * at the first match. ApplyCmdSection then adds the default, hyper and revert keys, and either
 * edits the texts for the whole section or, on an error, leaves them as they were.
 */
#include "engine/transforms/cmd_transform.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/transforms/section_test_fixture.h"
#include "engine/transforms/transform.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::kLineEnds;
using testing::SectionFixture;
using testing::WithLineEnds;

// The value line stands above the triggers because the order counts: the match is made as soon as
// button and state type fit, with the value read so far, which is 0 if the value line comes later.
constexpr std::string_view kPalm =
    "[State -1, Palm]\n"
    "type = ChangeState\n"
    "value = 1000\n"
    "triggerall = command = \"x\"\n"
    "trigger1 = statetype = S\n";

struct SearchCase {
  const char* name;
  const char* command;
  // An empty type is no wildcard. It fits only while no state type has been read in the block,
  // which is why block A below, with its S read before the command, is passed over and B gives
  // 300.
  const char* type;
  // Only two characters are compared: QCF fits the command QCF_x because both are cut to QC.
  const char* button;
  // 0 can mean that nothing matched, that the search ended early, or that a block matched before
  // its value was read. The result does not tell these apart.
  int32_t expected;
};

// Lines over a limit are skipped, but a short line in the wrong form ends the search, even if a
// later block would match. Blanks and tabs count here: "value = 3000" has 12 characters and is
// read, while a leading tab or a fifth digit makes 13 and the line is ignored. The triggerall line
// with QCF_x has exactly 30 and is read; with holdfwd it has 32 and is not. The long state-type
// text in block A has 38 characters from statetype on, so A keeps no state type and B gives 200.
const SearchCase kSearchCases[] = {
    {"palm block", kPalm.data(), "s", "x", 1000},
    {"type and button compared ignoring case", kPalm.data(), "S", "X", 1000},
    {"triggers before the value line match with 0",
     "[State -1, Palm]\ntype = ChangeState\ntriggerall = command = \"x\"\n"
     "trigger1 = statetype = S\nvalue = 1000\n",
     "s", "x", 0},
    {"no type matches a command read before any state-type line",
     "[State -1, A]\nvalue = 200\ntrigger1 = statetype = S\n"
     "triggerall = command = \"x\"\n"
     "[State -1, B]\nvalue = 300\ntriggerall = command = \"x\"\n"
     "trigger1 = statetype = C\n",
     "", "x", 300},
    {"no type and no button match the first block header with 0",
     "[State -1, A]\nvalue = 200\ntriggerall = command = \"x\"\n", "", "", 0},
    {"nothing matches before the first block header",
     "value = 5\ntriggerall = command = \"x\"\n", "", "x", 0},
    {"the value is reset at each block header",
     "[State -1, A]\nvalue = 500\ntriggerall = command = \"y\"\n"
     "trigger1 = statetype = S\n"
     "[State -1, B]\ntriggerall = command = \"x\"\ntrigger1 = statetype = S\n",
     "s", "x", 0},
    {"a five-digit value line is too long and ignored",
     "[State -1, A]\nvalue = 3000\nvalue = 30000\n"
     "triggerall = command = \"x\"\ntrigger1 = statetype = S\n",
     "s", "x", 3000},
    {"a tab counts towards the value line's length",
     "[State -1, A]\nvalue = 3000\n\tvalue = 3100\n"
     "triggerall = command = \"x\"\ntrigger1 = statetype = S\n",
     "s", "x", 3000},
    {"value= without a blank ends the search",
     "[State -1, A]\nvalue=3000\ntriggerall = command = \"x\"\n"
     "trigger1 = statetype = S\n"
     "[State -1, B]\nvalue = 200\ntriggerall = command = \"x\"\n"
     "trigger1 = statetype = S\n",
     "s", "x", 0},
    {"two blanks before = read the wrong digits",
     "[State -1, A]\nvalue  = 99\ntriggerall = command = \"x\"\n"
     "trigger1 = statetype = S\n",
     "s", "x", 9},
    {"a value line that is no number ends the search",
     "[State -1, A]\nvalue = abc\n"
     "[State -1, B]\nvalue = 200\ntriggerall = command = \"x\"\n"
     "trigger1 = statetype = S\n",
     "s", "x", 0},
    {"statetype= without a blank ends the search",
     "[State -1, A]\nvalue = 100\ntriggerall = command = \"x\"\n"
     "trigger1 = statetype=S\n"
     "[State -1, B]\nvalue = 200\ntriggerall = command = \"x\"\n"
     "trigger1 = statetype = S\n",
     "s", "x", 0},
    {"a state-type line longer than 30 from statetype is ignored",
     "[State -1, A]\nvalue = 100\n"
     "trigger1 = statetype = S && ctrl = 1 && time > 10\n"
     "triggerall = command = \"x\"\n"
     "[State -1, B]\nvalue = 200\ntriggerall = command = \"x\"\n"
     "trigger1 = statetype = S\n",
     "s", "x", 200},
    {"state-type letter case ignored",
     "[State -1, A]\nvalue = 600\ntriggerall = command = \"x\"\n"
     "trigger1 = StateType = A\n",
     "a", "x", 600},
    {"a trigger1 command line of up to 27 characters sets the button",
     "[State -1, A]\nvalue = 700\ntrigger1 = command = \"FF\"\n"
     "trigger1 = statetype = S\n",
     "s", "ff", 700},
    {"a trigger1 command line of 28 characters is ignored",
     "[State -1, A]\nvalue = 700\ntrigger1 = command = \"holdup\"\n"
     "trigger1 = statetype = S\n",
     "s", "ho", 0},
    {"a triggerall command line over 30 characters is ignored",
     "[State -1, A]\nvalue = 100\ntriggerall = command = \"holdfwd\"\n"
     "trigger1 = statetype = S\n",
     "s", "ho", 0},
    {"the ignored holdfwd line leaves the button blank",
     "[State -1, A]\nvalue = 100\ntriggerall = command = \"holdfwd\"\n"
     "trigger1 = statetype = S\n",
     "s", "", 100},
    {"a 30-character triggerall line is cut to two characters",
     "[State -1, A]\nvalue = 1100\ntriggerall = command = \"QCF_x\"\n"
     "trigger1 = statetype = S\n",
     "s", "QCF", 1100},
    {"the first matching block wins",
     "[State -1, A]\nvalue = 210\ntriggerall = command = \"x\"\n"
     "trigger1 = statetype = S\n"
     "[State -1, B]\nvalue = 220\ntriggerall = command = \"x\"\n"
     "trigger1 = statetype = S\n",
     "s", "x", 210},
    {"no block for the button", kPalm.data(), "s", "y", 0},
    {"a byte order mark before the first block header",
     "\xEF\xBB\xBF[State -1, Palm]\nvalue = 1000\n"
     "triggerall = command = \"x\"\ntrigger1 = statetype = S\n",
     "s", "x", 1000},
};

// Running with CR LF checks that the carriage return is left out of the length: the QCF_x line has
// exactly 30 characters and would otherwise be ignored.
TEST(FindCommandStateTest, Cases) {
  for (std::string_view eol : kLineEnds) {
    for (const SearchCase& c : kSearchCases) {
      SCOPED_TRACE(std::string(c.name) + (eol == "\n" ? " (LF)" : " (CR LF)"));
      StateIndex states(WithLineEnds(c.command, eol));
      EXPECT_EQ(FindCommandState(states, c.type, c.button), c.expected);
    }
  }
}

TEST(FindCommandStateTest, MissingCommandFileGivesZero) {
  // With blocks present, empty type and button match the first header. Without text there is no
  // header, and the result is 0 all the same.
  EXPECT_EQ(FindCommandState(StateIndex(), "", ""), 0);
  EXPECT_EQ(FindCommandState(StateIndex(std::string()), "s", "x"), 0);
}

// If a lone carriage return did not end a line, the whole block would be one long line and its
// value would not be read.
TEST(FindCommandStateTest, LoneCarriageReturnsSplitLines) {
  StateIndex states(WithLineEnds(kPalm, "\r"));
  EXPECT_EQ(FindCommandState(states, "s", "x"), 1000);
}

// A hyper the command file enters on button x while standing.
constexpr std::string_view kSuperCommand =
    "[Statedef -1]\n"
    "[State -1, Super]\n"
    "type = ChangeState\n"
    "value = 3000\n"
    "triggerall = command = \"x\"\n"
    "trigger1 = statetype = S\n"
    "trigger1 = power >= 1000\n";

// Has a header for the found state 3000 and for the default 200, so neither is turned down for a
// missing action. Cases that need 3000 to be absent pass a text with action 200 alone.
constexpr std::string_view kAnimWith3000 =
    "[Begin Action 3000]\n0,0, 0,0, 5\n"
    "[Begin Action 200]\n0,0, 0,0, 5\n";

TEST(ApplyCmdSectionTest, FoundNumberGoesIntoAllThreeTexts) {
  for (std::string_view eol : kLineEnds) {
    SectionFixture f(
        "[cmd]\nt = 1\n1 = palm\n1button = x\n1type = s\n1default = 5\n", kPalm,
        "", eol);
    f.SetTexts("a !palm! b !palm!", "c !palm!", "d !palm!");
    Result<std::string> r = ApplyCmdSection(f.ctx, 1);
    ASSERT_OK(r);
    EXPECT_EQ(*r, "a 1000 b 1000");
    EXPECT_EQ(f.ctx.statedef2_block, "c 1000");
    EXPECT_EQ(f.ctx.statedef3_block, "d 1000");
    // The driver stores the returned text; the transform leaves it alone.
    EXPECT_EQ(f.ctx.system_text, "a !palm! b !palm!");
  }
}

// The system text alone decides whether an entry runs, so placeholders in the two blocks stay
// although the search would have a command file to work on.
TEST(ApplyCmdSectionTest, PlaceholderOnlyInStatedefBlockIsSkipped) {
  // No default either: a skipped entry needs none of its keys.
  SectionFixture f("[cmd]\nt = 1\n1 = palm\n1button = x\n", kPalm, "");
  f.SetTexts("nothing here", "c !palm!", "d !palm!");
  Result<std::string> r = ApplyCmdSection(f.ctx, 1);
  ASSERT_OK(r);
  EXPECT_EQ(*r, "nothing here");
  EXPECT_EQ(f.ctx.statedef2_block, "c !palm!");
  EXPECT_EQ(f.ctx.statedef3_block, "d !palm!");
}

struct ApplyCase {
  const char* name;
  const char* keys;  // entry 1's option keys, after 1 = move
  const char* command;
  const char* animation;
  const char* expected;
};

// The hyper key refuses a found number only if it is a hyper and the animation file has its
// action: 3000 then gives way to the default 200, but stays when only action 200 exists. Revert
// works the other way round, turning 3000 into 0 when its action is absent and keeping it when
// present. The default is read only when needed, so "none" does no harm once the search has found
// 1000.
const ApplyCase kApplyCases[] = {
    {"nothing found takes the default",
     "1button = y\n1type = s\n1default = 20\n", kPalm.data(), "", "20"},
    {"missing command file takes the default",
     "1button = x\n1type = s\n1default = 20\n", "", "", "20"},
    {"a negative default is written with its sign",
     "1button = y\n1default = -1\n", kPalm.data(), "", "-1"},
    {"a found hyper held by the animation file is refused with hyper on",
     "1button = x\n1type = s\n1default = 200\n1hyper = 1\n",
     kSuperCommand.data(), kAnimWith3000.data(), "200"},
    {"a found hyper stays without the hyper key",
     "1button = x\n1type = s\n1default = 200\n", kSuperCommand.data(),
     kAnimWith3000.data(), "3000"},
    {"a hyper the animation file lacks is not refused",
     "1button = x\n1type = s\n1default = 200\n1hyper = 1\n",
     kSuperCommand.data(), "[Begin Action 200]\n", "3000"},
    {"revert: a number without its action becomes 0",
     "1button = x\n1type = s\n1default = 200\n1revert = 1\n",
     kSuperCommand.data(), "[Begin Action 200]\n", "0"},
    {"revert keeps a number with its action",
     "1button = x\n1type = s\n1revert = 1\n", kSuperCommand.data(),
     kAnimWith3000.data(), "3000"},
    {"the default is not needed when the search finds the move",
     "1button = x\n1type = s\n1default = none\n", kPalm.data(), "", "1000"},
};

TEST(ApplyCmdSectionTest, Cases) {
  for (std::string_view eol : kLineEnds) {
    for (const ApplyCase& c : kApplyCases) {
      SCOPED_TRACE(std::string(c.name) + (eol == "\n" ? " (LF)" : " (CR LF)"));
      SectionFixture f(std::string("[cmd]\nt = 1\n1 = move\n") + c.keys,
                       c.command, c.animation, eol);
      // Each text has its own prefix, so a result stored in the wrong place would show.
      f.SetTexts("x=!move!", "y=!move!", "z=!move!");
      Result<std::string> r = ApplyCmdSection(f.ctx, 1);
      ASSERT_OK(r);
      EXPECT_EQ(*r, std::string("x=") + c.expected);
      EXPECT_EQ(f.ctx.statedef2_block, std::string("y=") + c.expected);
      EXPECT_EQ(f.ctx.statedef3_block, std::string("z=") + c.expected);
    }
  }
}

// Entry 1 finds 1000 and could be written, but no block uses button b, so entry 2 needs its
// default and fails. The first statedef block holds entry 1's placeholder and would read 1000 if
// edits were made before all entries had succeeded.
TEST(ApplyCmdSectionTest, DefaultNeededButUnusableLeavesEverythingAsItWas) {
  // A missing key and a value that is no number give the same message.
  for (const char* default_line : {"", "2default = many\n"}) {
    SCOPED_TRACE(default_line);
    SectionFixture f(std::string("[cmd]\nt = 2\n1 = palm\n1button = x\n"
                                 "1type = s\n2 = kick\n2button = b\n") +
                         default_line,
                     kPalm, "");
    f.SetTexts("!palm! !kick!", "!palm!", "!kick!");
    Result<std::string> r = ApplyCmdSection(f.ctx, 2);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.status().IsMalformed());
    EXPECT_EQ(r.status().message(),
              "/mugen/zendri/tag.ini: [cmd] entry 2: 2default is missing or "
              "not a number");
    EXPECT_EQ(f.ctx.system_text, "!palm! !kick!");
    EXPECT_EQ(f.ctx.statedef2_block, "!palm!");
    EXPECT_EQ(f.ctx.statedef3_block, "!kick!");
  }
}

// Entry 1 replaces every !palm! with 1000, so entry 2 finds no placeholder in the text as it then
// stands. Button y is not in the command file, so a second run on the original text would have
// given the default 7.
TEST(ApplyCmdSectionTest, SecondEntryWithTheSameTokenIsSkipped) {
  SectionFixture f(
      "[cmd]\nt = 2\n1 = palm\n1button = x\n1type = s\n"
      "2 = palm\n2button = y\n2default = 7\n",
      kPalm, "");
  f.SetTexts("!palm!");
  Result<std::string> r = ApplyCmdSection(f.ctx, 2);
  ASSERT_OK(r);
  EXPECT_EQ(*r, "1000");
}

}  // namespace
}  // namespace zendri
