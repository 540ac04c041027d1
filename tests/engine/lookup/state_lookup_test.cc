/*
 * Checks the two questions asked of a command file, whether a state needs hyper power and which
 * state type its first block asks for, on short texts. One table drives most of it: a row's text
 * is rewritten in each line-end style, indexed as a StateIndex and asked both questions, which
 * read the same lines by slightly different rules. The remaining tests cover absent and empty
 * files, loading from disk, moving an index, and the parsing of the power number on its own.
 */
#include "engine/lookup/state_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

// One command text and the answers expected for state `n`. `type` is in lower case, since the
// answer comes back lower-cased, and "x" is the answer of a present file that gives no state type.
struct StateCase {
  const char* what;
  const char* commands;  // lines end in "\n"
  int32_t n;
  bool hyper;
  const char* type;
};

// In the row with a tab in the value line, the hyper check drops the tab, matches "value=3000" and
// reads 1000, so it says true; the state type query keeps the tab, finds no value line and gives
// "x". In the row with two blocks for 3000, the search ends with the first, so the 1000 in the
// second is not reached.
const StateCase kStateCases[] = {
    {"the usual super move block",
     "[State -1, Super Move]\ntype = ChangeState\nvalue = 3000\ntriggerall = "
     "command = \"x\"\ntrigger1 = statetype = S\ntrigger1 = power >= 1000\n",
     3000, true, "s"},
    {"a requirement below a hyper's",
     "[State -1]\nvalue = 3000\ntrigger1 = power >= 999\n", 3000, false, "x"},
    {"a requirement above the value line is not seen",
     "[State -1]\ntrigger1 = power >= 1000\nvalue = 3000\n", 3000, false, "x"},
    {"a requirement above and another below: the one below decides",
     "[State -1]\ntrigger1 = power >= 1000\nvalue = 3000\ntrigger2 = power "
     ">= 500\n",
     3000, false, "x"},
    {"only the first block entering the state counts",
     "[State -1]\nvalue = 3000\ntrigger1 = statetype = C\n[State -1]\nvalue "
     "= 3000\ntrigger1 = power >= 1000\ntrigger1 = statetype = S\n",
     3000, false, "c"},
    {"a remark spoils the value line",
     "[State -1]\nvalue = 3000 ; Hyper\ntrigger1 = statetype = S\ntrigger1 = "
     "power >= 1000\n",
     3000, false, "x"},
    {"a zero-padded value is another number",
     "[State -1]\nvalue = 03000\ntrigger1 = power >= 1000\n", 3000, false, "x"},
    {"a state type on trigger2 is not asked",
     "[State -1]\nvalue = 200\ntrigger2 = statetype = S\n", 200, false, "x"},
    {"the first state-type line answers",
     "[State -1]\nvalue = 200\ntrigger1 = statetype = A\ntrigger1 = "
     "statetype = S\n",
     200, false, "a"},
    {"everything after the last = of that line",
     "[State -1]\nvalue = 200\ntrigger1 = StateType = S || statetype = C\n",
     200, false, "c"},
    {"a tab in the value line hides it from the state type",
     "[State -1]\n\tvalue = 3000\ntrigger1 = statetype = S\ntrigger1 = power "
     ">= 1000\n",
     3000, true, "x"},
    {"a tab inside the requirement is removed",
     "[State -1]\nvalue = 3000\ntrigger1 = power >=\t1000\n", 3000, true, "x"},
    {"the next [ line ends the block",
     "[State -1]\nvalue = 3000\n[State -1]\ntrigger1 = statetype = S\n"
     "trigger1 = power >= 1000\n",
     3000, false, "x"},
    {"a tab before [ still ends the block for the hyper check only",
     "[State -1]\nvalue = 3000\n\t[State -1]\ntrigger1 = statetype = S\n"
     "trigger1 = power >= 1000\n",
     3000, false, "s"},
    {"a blank before [ ends no block",
     "[State -1]\nvalue = 3000\n [State -1]\ntrigger1 = statetype = S\n"
     "trigger1 = power >= 1000\n",
     3000, true, "s"},
    {"a requirement with more after the number",
     "[State -1]\nvalue = 3600\ntriggerAll = power >= 1000 && var(20) <= "
     "60\n",
     3600, true, "x"},
    {"a requirement that is no number",
     "[State -1]\nvalue = 3000\ntrigger1 = power >= var(5)\ntrigger2 = power "
     ">= 1000\n",
     3000, false, "x"},
    {"the last power>= of the line",
     "[State -1]\nvalue = 3000\ntrigger1 = power >= 1000 || power >= 500\n",
     3000, false, "x"},
    {"a negative state", "[State -1]\nvalue = -2\ntrigger1 = power >= 2000\n",
     -2, true, "x"},
    {"no value line for the state", "[State -1]\nvalue = 3000\n", 3100, false,
     "x"},
    {"blanks anywhere in the value line",
     "[State -1]\n V alue=30 00 \ntrigger1=statetype=s\ntrigger1=power>=1000"
     "\n",
     3000, true, "s"},
};

TEST(StateLookupTest, HyperAndStateTypeAsTheLineByLineReading) {
  for (const LineStyle& style : kLineStyles) {
    for (const StateCase& c : kStateCases) {
      StateIndex states(Styled(c.commands, style));
      // Names both the row and the style, since the same row runs once per style.
      SCOPED_TRACE(std::string(c.what) + " / " + style.name);
      EXPECT_EQ(IsHyperState(states, c.n), c.hyper);
      EXPECT_EQ(StateTypeOf(states, c.n), c.type);
    }
  }
}

TEST(StateLookupTest, AbsentOrEmptyCommandFile) {
  EXPECT_FALSE(IsHyperState(StateIndex(), 3000));
  // An empty answer means there is no command file, which a caller can tell from "x"; an index
  // over an empty text counts as absent too.
  EXPECT_EQ(StateTypeOf(StateIndex(), 3000), "");
  EXPECT_EQ(StateTypeOf(StateIndex(""), 3000), "");
  // A file with bytes but no block is present: its state type is "x".
  EXPECT_EQ(StateTypeOf(StateIndex("\xEF\xBB\xBF"), 3000), "x");
  EXPECT_EQ(StateTypeOf(StateIndex("; nothing\r\n"), 3000), "x");
}

TEST(StateLookupTest, LoadTreatsAZeroByteFileAsMissing) {
  testing::TempDir dir;
  dir.Write("empty.cmd", "");
  // No `[` line is needed: the search starts at the value line itself.
  dir.Write("kfm.cmd", "value = 3000\r\ntrigger1 = power >= 1000\r\n");
  FileSystem& fs = FileSystem::Default();
  EXPECT_FALSE(StateIndex::Load(fs, dir.Path("missing.cmd")).present());
  EXPECT_FALSE(StateIndex::Load(fs, dir.Path("empty.cmd")).present());
  StateIndex kfm = StateIndex::Load(fs, dir.Path("kfm.cmd"));
  EXPECT_TRUE(kfm.present());
  EXPECT_TRUE(IsHyperState(kfm, 3000));
}

// lines() gives views, so a move must leave them pointing at living text. A std::string may hold a
// text as short as these 21 characters inside itself, and then moving it puts the bytes at another
// address.
TEST(StateLookupTest, LinesStayValidWhenTheIndexMoves) {
  StateIndex first("value = 1\npower>=1000");
  StateIndex second = std::move(first);
  // The last line counts though no line end follows it; the assertion is fatal because the next
  // line indexes the list.
  ASSERT_EQ(second.lines().size(), 2u);
  EXPECT_EQ(second.lines()[0], "value = 1");
  EXPECT_TRUE(IsHyperState(second, 1));
}

TEST(PowerRequirementTest, TheNumberThatStartsAfterTheLastPowerAtLeast) {
  struct Case {
    const char* line;
    // There are three kinds of answer: 0 when the line has no "power>=" at all, no value when
    // nothing readable follows it, else the number.
    std::optional<int32_t> power;
  };
  // Fractions round to the nearest whole number, and the two halves fit ties going to the even
  // one: 999.5 and 1000.5 both give 1000. 99999999999 is beyond the int32_t maximum of 2147483647,
  // so it gives no value.
  const Case cases[] = {
      {"trigger1 = Power >= 2000", 2000},
      {"trigger1 = ctrl", 0},
      {"", 0},
      {"trigger1 = power > 1000", 0},
      {"triggerAll = power >= 1000 && var(20) <= 60", 1000},
      {"triggerAll = power >= 3000 && !var(20)", 3000},
      {"trigger1 = POWER >= 1000 ; super", 1000},
      {"trigger1 = power >= 1000 || power >= 500", 500},
      {"trigger1 = p o w e r > = 1 0 0 0", 1000},
      {"trigger1 = power >=\t1500", 1500},
      {"trigger1 = power >= +1000", 1000},
      {"trigger1 = power >= -1", -1},
      {"trigger1 = power >= 999.5", 1000},
      {"trigger1 = power >= 1000.5", 1000},
      {"trigger1 = power >= 1000.", 1000},
      {"trigger1 = power >= var(5)", std::nullopt},
      {"trigger1 = power >=", std::nullopt},
      {"trigger1 = power >= -", std::nullopt},
      {"trigger1 = power >= .", std::nullopt},
      {"trigger1 = power >= 99999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PowerRequirement(c.line), c.power) << c.line;
  }
}

}  // namespace
}  // namespace zendri
