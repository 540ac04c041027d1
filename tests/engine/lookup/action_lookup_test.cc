/*
 * Checks the animation-file lookups against small hand-written texts: telling header lines from
 * others, reading their numbers, finding the first or last action under a name, and asking whether
 * a number exists. Whole texts go into an ActionIndex on which the lookups are called; the search
 * that can leave out hyper states also takes a StateIndex made from command-file text. Expected
 * answers sit in tables beside their input. The name and existence tables run once per line style,
 * because neither line ends nor a byte order mark may change an answer.
 */
#include "engine/lookup/action_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/lookup/state_lookup.h"
#include "foundation/file_system.h"
#include "support/line_ends.h"
#include "support/test_support.h"

namespace zendri {
namespace {

// The same fixture text written with each kind of line end a character may
// come with, and with a byte order mark in front.
using testing::kLineStyles;
using testing::LineStyle;
using testing::Styled;

// The result is optional so that a header without a readable number stays apart from action 0. A
// value too large for int32_t, as in the last row, also gives no number instead of a wrapped one.
TEST(ParseActionNumberTest, ReadsTheNumberOfAHeaderLine) {
  struct Case {
    const char* line;
    std::optional<int32_t> number;
  };
  const Case cases[] = {
      {"[Begin Action 200]", 200},
      {"[Begin Action 200] ; Stand", 200},
      {"[begin action 0200]", 200},
      {"[BEGIN ACTION 7]", 7},
      {"[Begin Action -5]", -5},
      {"[Begin Action 200]   ", 200},
      {"[Begin Action 200]\t; Stand", 200},
      {"[Begin Action 2.5]", 2},  // halves go to the even neighbour
      {"[Begin Action 3.5]", 4},
      // What is left after the cut at the last ";" is "200;a".
      {"[Begin Action 200] ; a ; b", std::nullopt},
      // Without the blank after "Action" nothing is removed.
      {"[Begin Action200]", std::nullopt},
      {"[Begin  Action 200]", std::nullopt},
      {"[Begin Action ]", std::nullopt},
      {"[Begin Action x]", std::nullopt},
      {"[Begin Action 99999999999]", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseActionNumber(c.line), c.number) << c.line;
  }
}

// "[Begin Action" is exactly thirteen bytes. No blank or closing bracket is asked for, so "[Begin
// Action200]" counts as a header although ParseActionNumber finds no number in it, and the
// searches have to cope with such a line.
TEST(IsActionHeaderTest, OnlyTheFirstThirteenBytesCount) {
  EXPECT_TRUE(IsActionHeader("[Begin Action 200]"));
  EXPECT_TRUE(IsActionHeader("[bEGIN aCTION 200]"));
  EXPECT_TRUE(IsActionHeader("[Begin Action"));
  EXPECT_TRUE(IsActionHeader("[Begin Actionx"));
  // The match is tied to the first byte of the line: a single blank, tab or semicolon in front is
  // enough to lose the header.
  EXPECT_FALSE(IsActionHeader(" [Begin Action 200]"));
  EXPECT_FALSE(IsActionHeader("\t[Begin Action 200]"));
  EXPECT_FALSE(IsActionHeader(";[Begin Action 200]"));
  EXPECT_FALSE(IsActionHeader("[Begin Actio"));
  EXPECT_FALSE(IsActionHeader(""));
}

// A command file in which 3100 is a hyper state and 3000 is not.
constexpr char kHyperCommands[] =
    "[State -1, Light]\n"
    "type = ChangeState\n"
    "value = 3000\n"
    "trigger1 = power >= 500\n"
    "[State -1, Super]\n"
    "type = ChangeState\n"
    "value = 3100\n"
    "trigger1 = power >= 1000\n";

struct NameCase {
  const char* what;
  const char* animation;  // lines end in "\n"
  const char* token;
  int32_t first;          // FindActionByName
  int32_t last_allowed;   // FindLastActionByName, hypers allowed
  int32_t last_no_hyper;  // hypers not allowed, kHyperCommands
};

// In the row with two blocks the first search stops at 3000, the last search goes on to 3100, and
// with hypers left out 3100 is dropped and 3000 stays. The unreadable later candidate gives 3000,
// 0 and 0: the first search never reaches it, while the other two lose the 3000 they had accepted.
// Because 0 also means "nothing found", action 0 cannot be told from a miss.
const NameCase kNameCases[] = {
    {"action 0 reads as not found", "; Stand\n[Begin Action 0]\n", "stand", 0,
     0, 0},
    {"a name not in the file", "; Stand\n[Begin Action 0]\n", "walk", 0, 0, 0},
    {"the header after the name line, whatever lies between",
     "; STANDING\nsprite = 1\n\n[Begin Action 5]\n", "stand", 5, 5, 5},
    {"a name behind the header on its own line", "[Begin Action 200] ; Stand\n",
     "stand", 200, 200, 200},
    {"the token's case does not matter", "; stand\n[Begin Action 9]\n", "STAND",
     9, 9, 9},
    {"two blocks of the same name",
     "; Hyper\n[Begin Action 3000]\n1,0, 0,0, 5\n; Hyper\n[Begin Action "
     "3100]\n",
     "hyper", 3000, 3100, 3000},
    {"an indented header is no header",
     "; Stand\n [Begin Action 10]\n[Begin Action 20]\n", "stand", 20, 20, 20},
    {"an indented header holding the name is no header",
     " [Begin Action 10] ; stand\n", "stand", 0, 0, 0},
    {"a header whose number cannot be read ends the search",
     "; Stand\n[Begin Action x]\n[Begin Action 5]\n", "stand", 0, 0, 0},
    {"once the name is seen the next header answers",
     "; walk\n; stand\n; walk\n[Begin Action 7]\n", "stand", 7, 7, 7},
    {"a later header needs a new line with the name",
     "; Hyper\n[Begin Action 3000]\n[Begin Action 3050]\n", "hyper", 3000, 3000,
     3000},
    {"a name line with no header after it adds nothing",
     "; Hyper\n[Begin Action 3000]\n; Hyper\n", "hyper", 3000, 3000, 3000},
    {"an unreadable later candidate spoils what was accepted",
     "; Hyper\n[Begin Action 3000]\n; Hyper\n[Begin Action 3x]\n", "hyper",
     3000, 0, 0},
    {"a dropped hyper still uses up its name line",
     "; Hyper\n[Begin Action 3100]\n[Begin Action 3200]\n", "hyper", 3100, 3100,
     0},
    {"a header holding the name is its own candidate",
     "[Begin Action 3000] ; hyper\n[Begin Action 3100] ; hyper\n", "hyper",
     3000, 3100, 3000},
    {"the name inside a header line after it was seen",
     "; hyper\n[Begin Action 3100] ; hyper\n", "hyper", 3100, 3100, 0},
};

TEST(FindActionByNameTest, AnswersAsTheLineByLineReading) {
  StateIndex states(kHyperCommands);
  for (const LineStyle& style : kLineStyles) {
    for (const NameCase& c : kNameCases) {
      ActionIndex actions(Styled(c.animation, style));
      SCOPED_TRACE(std::string(c.what) + " / " + style.name);
      EXPECT_EQ(FindActionByName(actions, c.token), c.first);
      EXPECT_EQ(FindLastActionByName(actions, states, c.token, true),
                c.last_allowed);
      // kHyperCommands asks 1000 power for state 3100 and 500 for 3000, so 3100 is left out here
      // and 3000 is not. A number that the command file does not mention, such as 5 or 200, is
      // kept.
      EXPECT_EQ(FindLastActionByName(actions, states, c.token, false),
                c.last_no_hyper);
    }
  }
}

TEST(FindActionByNameTest, TokensThatNoLineCanHold) {
  ActionIndex actions("; Stand\r\n[Begin Action 1]\r\n");
  StateIndex states;
  // The indexed text does hold these bytes in a row, across its line end. A match has to lie
  // within one line, so a search over the raw bytes must reject this hit.
  EXPECT_EQ(FindActionByName(actions, "Stand\r\n[Begin"), 0);
  EXPECT_EQ(FindLastActionByName(actions, states, "d\n[", true), 0);
  // The empty token is in every line, so the first header answers.
  EXPECT_EQ(FindActionByName(actions, ""), 1);
  EXPECT_EQ(FindLastActionByName(actions, states, "", true), 1);
}

struct ExistsCase {
  const char* animation;
  int32_t n;
  bool exists;
};

// A header counts when it starts the line and "]" follows the number directly. A number of two
// characters is also tried with one "0" in front: 20 finds "020", and -5 finds "0-5" because the
// minus sign is one of the two. 5 and 100 have one and three characters, so "005" and "0100" are
// not found. A copy with ";" directly before the bracket switches that form off, whether it stands
// before or after the header.
TEST(ActionExistsTest, ActiveHeadersWithTheZeroPaddedForm) {
  const ExistsCase cases[] = {
      {"[Begin Action 020]\n", 20, true},
      {"[Begin Action 005]\n", 5, false},
      {"[Begin Action 200]\n;[Begin Action 200]\n", 200, false},
      {";[Begin Action 200]\n[Begin Action 200]\n", 200, false},
      {"[Begin Action 50]\n", 5, false},
      {"[begin action 5] ; jump\n", 5, true},
      {"[BEGIN ACTION 5]\n", 5, true},
      {"[Begin Action 5]x\n", 5, true},
      {"[Begin Action 5 ]\n", 5, false},
      {" [Begin Action 5]\n", 5, false},
      {"; [Begin Action 5]\n", 5, false},
      {"[Begin Action 0]\n", 0, true},
      {"[Begin Action -5]\n", -5, true},
      {"[Begin Action 0-5]\n", -5, true},
      {"[Begin Action 0100]\n", 100, false},
      // The plain form is commented out, the padded one stands.
      {"[Begin Action 20]\n;[Begin Action 20]\n[Begin Action 020]\n", 20, true},
      {"[Begin Action 020]\n;[Begin Action 020]\n", 20, false},
      // A commented-out copy alone is not a header either.
      {";[Begin Action 20]\n", 20, false},
      {"", 0, false},
  };
  for (const LineStyle& style : kLineStyles) {
    for (const ExistsCase& c : cases) {
      ActionIndex actions(Styled(c.animation, style));
      EXPECT_EQ(ActionExists(actions, c.n), c.exists)
          << c.animation << " / " << c.n << " / " << style.name;
    }
  }
}

// Leading blanks belong to the line, so "  IND" fits the indented line and "indented" does not.
// The last line has no line end and must still be found.
TEST(HasLineStartingTest, ComparesThePrefixIgnoringCase) {
  ActionIndex actions("[Begin Action 10]\r\n  indented\r\nab");
  EXPECT_TRUE(HasLineStarting(actions, "[begin ACTION 10]"));
  EXPECT_TRUE(HasLineStarting(actions, "  IND"));
  EXPECT_TRUE(HasLineStarting(actions, "ab"));
  EXPECT_FALSE(HasLineStarting(actions, "abc"));  // the line is shorter
  EXPECT_FALSE(HasLineStarting(actions, "indented"));
  // The empty prefix would fit any line, but an index without lines has none to offer.
  EXPECT_FALSE(HasLineStarting(ActionIndex(), ""));
}

TEST(ActionIndexTest, AbsentAndEmptyFiles) {
  ActionIndex absent;
  EXPECT_FALSE(absent.present());
  ActionIndex empty("");
  EXPECT_FALSE(empty.present());
  // The empty token matches any line, so 0 here comes from there being no line at all.
  EXPECT_EQ(FindActionByName(empty, ""), 0);
  EXPECT_EQ(FindLastActionByName(empty, StateIndex(), "", true), 0);
  EXPECT_FALSE(ActionExists(empty, 0));

  // A byte order mark alone is a file with no lines.
  ActionIndex bom_only("\xEF\xBB\xBF");
  EXPECT_TRUE(bom_only.present());
  EXPECT_TRUE(bom_only.lines().empty());
  EXPECT_EQ(FindActionByName(bom_only, ""), 0);
}

TEST(ActionIndexTest, LinesStayValidWhenTheIndexMoves) {
  // Short enough to sit inside a string object, where a moved string takes
  // its bytes to a new place.
  ActionIndex first("; a\n[Begin Action 1]");
  // Move construction and move assignment are separate operations, so the text passes through both
  // before its lines are read.
  ActionIndex second = std::move(first);
  ActionIndex third;
  third = std::move(second);
  // An ASSERT, because indexing below would run past the end if lines were lost.
  ASSERT_EQ(third.lines().size(), 2u);
  EXPECT_EQ(third.lines()[0], "; a");
  EXPECT_EQ(third.lines()[1], "[Begin Action 1]");
  EXPECT_EQ(FindActionByName(third, "A"), 1);
}

// Load has no error result: a missing file, a file of no bytes and a folder all come back as an
// index that is not present, the same state as a default-made one.
TEST(ActionIndexTest, LoadTreatsAZeroByteFileAsMissing) {
  testing::TempDir dir;
  dir.Write("empty.air", "");
  dir.Write("kfm.air", "; Stand\r\n[Begin Action 0]\r\n");
  FileSystem& fs = FileSystem::Default();
  EXPECT_FALSE(ActionIndex::Load(fs, dir.Path("missing.air")).present());
  EXPECT_FALSE(ActionIndex::Load(fs, dir.Path("empty.air")).present());
  EXPECT_FALSE(ActionIndex::Load(fs, dir.path()).present());  // a folder
  ActionIndex kfm = ActionIndex::Load(fs, dir.Path("kfm.air"));
  EXPECT_TRUE(kfm.present());
  EXPECT_TRUE(ActionExists(kfm, 0));
}

}  // namespace
}  // namespace zendri
