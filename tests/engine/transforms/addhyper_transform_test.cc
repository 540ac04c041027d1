/*
 * Checks how the number of a hyper state is found in a command file and written over !token!
 * placeholders. The tests go bottom up: the list of numbers read from short value lines, the count
 * to the wanted hyper within a range, then whole [addhyper] sections. The section tests fill a
 * SectionFixture and run the transform; the new system text comes back in the result, while the
 * statedef blocks and the missing moves change in the context.
 */
#include "engine/transforms/addhyper_transform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/transforms/section_test_fixture.h"
#include "engine/transforms/transform.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::kLineEnds;
using testing::SectionFixture;
using testing::WithLineEnds;

// Short value lines 200, 3000, 3100 and 4500; 3100 and 4500 are hypers.
constexpr std::string_view kCommand =
    "[Statedef -1]\n"
    "[State -1, Punch]\n"
    "type = ChangeState\n"
    "value = 200\n"
    "trigger1 = command = \"x\"\n"
    "[State -1, Special]\n"
    "type = ChangeState\n"
    "value = 3000\n"
    "trigger1 = power >= 500\n"
    "[State -1, Hyper A]\n"
    "type = ChangeState\n"
    "value = 3100\n"
    "trigger1 = power >= 1000\n"
    "[State -1, Hyper B]\n"
    "type = ChangeState\n"
    "value = 4500\n"
    "trigger1 = power >= 2000\n";

// The length limit leaves out tabs and blanks but counts remarks: value=3000 has 10 characters and
// is read, while value=30000 and value=300;x have 11 and are skipped. The short value=3;x has 9,
// so it is read, is no number and ends the list, which loses the 40 after it. A skipped line hides
// nothing; an unreadable short one hides all lines below it.
TEST(CollectStateNumbersTest, ShortValueLinesInFileOrder) {
  struct Case {
    const char* name;
    const char* command;
    int32_t lowest;
    std::vector<int32_t> expected;
  };
  // kCommand.data() can fill a const char* field because the view covers a whole string literal,
  // so a terminating zero follows its last character.
  const Case cases[] = {
      {"the four value lines", kCommand.data(), 0, {200, 3000, 3100, 4500}},
      {"numbers below the lowest are left out",
       kCommand.data(),
       3000,
       {3000, 3100, 4500}},
      {"a five-digit value line is not short",
       "value = 30000\nvalue = 3000\n",
       0,
       {3000}},
      {"tabs and blanks do not count",
       "\tvalue\t=\t3000\n  Value = 3100\n",
       0,
       {3000, 3100}},
      {"a remark makes the line too long",
       "value = 300 ; x\nvalue = 40\n",
       0,
       {40}},
      {"a short line with a remark ends the list",
       "value = 1\nvalue = 3 ; x\nvalue = 40\n",
       0,
       {1}},
      {"each listing counts", "value = 3100\nvalue = 3100\n", 0, {3100, 3100}},
      {"a value that is no number ends the list",
       "value = 1\nvalue = x1\nvalue = 2\n",
       0,
       {1}},
      {"an empty value ends the list",
       "value = 1\nvalue =\nvalue = 2\n",
       0,
       {1}},
  };
  // The expected list is the same for each line end. With CR LF, a carriage return counted into
  // the length would push value=3000 from 10 to 11 characters and drop it.
  for (std::string_view eol : kLineEnds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (eol == "\n" ? " (LF)" : " (CR LF)"));
      StateIndex states(WithLineEnds(c.command, eol));
      EXPECT_EQ(CollectStateNumbers(states, c.lowest), c.expected);
    }
  }
  EXPECT_TRUE(CollectStateNumbers(StateIndex(), 0).empty());
}

// The result is text, and "0" stands for nothing found. In 3000 to 4999 the state 3000 is no
// hyper, 3100 is the first and 4500 the second, so wanted 3 runs out. With fallback the last
// number met is then given, hyper or not, which is how 3000 to 3099 yields 3000. If the range
// holds no number, fallback has nothing to give and the result stays "0".
TEST(FindNthHyperStateTest, Cases) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    const char* command;
    int32_t lowest;
    int32_t highest;
    // As wide as the move key, which takes -32768 to 32767. No count of hypers equals a negative
    // value, so -1 runs to the end of the range.
    int16_t wanted;
    bool fallback;
    const char* expected;
  };
  // A state is judged by its number, not by the block that lists it: the second 3100 block tests
  // no power and still counts as the second hyper.
  const Case cases[] = {
      {"first hyper", kCommand.data(), 3000, 4999, 1, false, "3100"},
      {"second hyper", kCommand.data(), 3000, 4999, 2, false, "4500"},
      {"no third hyper", kCommand.data(), 3000, 4999, 3, false, "0"},
      {"no third hyper, fallback to the last met", kCommand.data(), 3000, 4999,
       3, true, "4500"},
      {"move 0 takes the lowest listed number", kCommand.data(), 3000, 4999, 0,
       false, "3000"},
      {"fallback can give a state that is no hyper", kCommand.data(), 3000,
       3099, 1, true, "3000"},
      {"the range ends at highest", kCommand.data(), 3000, 4499, 2, false, "0"},
      {"lowest above highest", kCommand.data(), 4999, 3000, 1, true, "0"},
      {"a negative move never matches", kCommand.data(), 0, 4999, -1, true,
       "4500"},
      {"a range of the whole 32-bit line", kCommand.data(), kMin, kMax, 2,
       false, "4500"},
      {"a state listed twice counts twice",
       "[State -1, A]\nvalue = 3100\ntrigger1 = power >= 1000\n"
       "[State -1, B]\nvalue = 3100\ntrigger1 = command = \"y\"\n",
       3000, 4999, 2, false, "3100"},
      // While counting 3101 the walk drops the 3100 listed after it and
      // starts over, so the 3101 before it is counted again.
      {"a state listed before the one below it is met again",
       "[State -1, A]\nvalue = 3101\ntrigger1 = power >= 1000\n"
       "[State -1, B]\nvalue = 3100\ntrigger1 = power >= 1000\n"
       "[State -1, C]\nvalue = 3200\ntrigger1 = power >= 1000\n",
       3000, 4999, 3, false, "3101"},
      {"the same states in increasing order",
       "[State -1, B]\nvalue = 3100\ntrigger1 = power >= 1000\n"
       "[State -1, A]\nvalue = 3101\ntrigger1 = power >= 1000\n"
       "[State -1, C]\nvalue = 3200\ntrigger1 = power >= 1000\n",
       3000, 4999, 3, false, "3200"},
      {"no command file", "", 0, 4999, 0, true, "0"},
  };
  for (std::string_view eol : kLineEnds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (eol == "\n" ? " (LF)" : " (CR LF)"));
      StateIndex states(WithLineEnds(c.command, eol));
      EXPECT_EQ(
          FindNthHyperState(states, c.lowest, c.highest, c.wanted, c.fallback),
          c.expected);
    }
  }
}

// One entry with token `token` and the given option keys.
std::string Patch(std::string_view token, std::string_view keys) {
  return "[addhyper]\nt = 1\n1 = " + std::string(token) + "\n" +
         std::string(keys);
}

// The range takes in 3000, 3100 and 4500 from kCommand. With the fallback off, move 3 finds
// nothing, which is how the cases below reach the default.
constexpr std::string_view kRange =
    "1num = 3000\n1numend = 4999\n1fallback = 0\n";

// The default is used when the search finds nothing and also when it gives a state that is no
// hyper, as move 0 does with 3000. It is copied as text, so "0 ; none" goes in with its remark.
// Hyper is reported missing only if the token is hype1 in either letter case, no hyper was found
// and the default is 0; a default of 5 keeps the list empty.
TEST(ApplyAddHyperSectionTest, Entries) {
  struct Case {
    const char* name;
    const char* token;
    std::string keys;
    const char* command;
    const char* expected;
    std::vector<std::string> missing;
  };
  const std::string range(kRange);
  const Case cases[] = {
      {"first hyper goes in",
       "hyp",
       range + "1move = 1\n1default = 9\n",
       kCommand.data(),
       "3100",
       {}},
      {"a state that is no hyper takes the default as written",
       "hyp",
       range + "1move = 0\n1default = 0 ; none\n",
       kCommand.data(),
       "0 ; none",
       {}},
      {"no hyper takes the default",
       "hyp",
       range + "1move = 3\n1default = 9\n",
       kCommand.data(),
       "9",
       {}},
      {"an empty default puts nothing",
       "hyp",
       range + "1move = 3\n",
       kCommand.data(),
       "",
       {}},
      {"fallback on puts the last hyper met",
       "hyp",
       "1num = 3000\n1numend = 4999\n1fallback = 1\n1move = 3\n1default = 9\n",
       kCommand.data(),
       "4500",
       {}},
      {"hype1 without a hyper and default 0 is reported",
       "hype1",
       range + "1move = 3\n1default = 0\n",
       kCommand.data(),
       "0",
       {"Hyper"}},
      {"HYPE1 is the reporting token too",
       "HYPE1",
       range + "1move = 3\n1default = 0\n",
       kCommand.data(),
       "0",
       {"Hyper"}},
      {"hype1 with a default above 0 is not reported",
       "hype1",
       range + "1move = 3\n1default = 5\n",
       kCommand.data(),
       "5",
       {}},
      {"hype1 found is not reported",
       "hype1",
       range + "1move = 1\n1default = 0\n",
       kCommand.data(),
       "3100",
       {}},
      {"no command file takes the default",
       "hype1",
       range + "1move = 1\n1default = 0\n",
       "",
       "0",
       {"Hyper"}},
  };
  for (std::string_view eol : kLineEnds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (eol == "\n" ? " (LF)" : " (CR LF)"));
      SectionFixture f(Patch(c.token, c.keys), c.command, "", eol);
      const std::string placeholder = "!" + std::string(c.token) + "!";
      f.SetTexts("a=" + placeholder + " b=" + placeholder, "c=" + placeholder,
                 "d=" + placeholder);
      Result<std::string> r = ApplyAddHyperSection(f.ctx, 1);
      ASSERT_OK(r);
      const std::string put = c.expected;
      EXPECT_EQ(*r, "a=" + put + " b=" + put);
      EXPECT_EQ(f.ctx.statedef2_block, "c=" + put);
      EXPECT_EQ(f.ctx.statedef3_block, "d=" + put);
      // Four placeholders are replaced, yet Hyper is listed once: the report is made per entry,
      // not per replacement.
      EXPECT_EQ(f.ctx.missing_moves, c.missing);
    }
  }
}

// An entry without a fallback key takes over the setting left by an earlier entry, so the order of
// entries matters. There are only two hypers, so move 3 of entry 2 finds none: it gives 4500 with
// the setting left on by entry 1, and its default 9 without.
TEST(ApplyAddHyperSectionTest, FallbackStaysOnForLaterEntries) {
  const char* kEntryTwo =
      "2 = second\n2num = 3000\n2numend = 4999\n2move = 3\n"
      "2default = 9\n";
  {
    SectionFixture f(std::string("[addhyper]\nt = 2\n1 = first\n1num = 3000\n"
                                 "1numend = 4999\n1move = 1\n1fallback = 1\n") +
                         kEntryTwo,
                     kCommand, "");
    f.SetTexts("!first! !second!");
    Result<std::string> r = ApplyAddHyperSection(f.ctx, 2);
    ASSERT_OK(r);
    EXPECT_EQ(*r, "3100 4500");
  }
  {
    // The same second entry on its own searches without the fallback.
    SectionFixture f(std::string("[addhyper]\nt = 2\n") + kEntryTwo, kCommand,
                     "");
    f.SetTexts("!second!");
    // The count is 2 but the patch has no token for entry 1; that entry is passed over and the run
    // still succeeds.
    Result<std::string> r = ApplyAddHyperSection(f.ctx, 2);
    ASSERT_OK(r);
    EXPECT_EQ(*r, "9");
  }
}

// Only the system text decides whether an entry runs. Had this one run, the missing 1num would
// have made it fail, so success shows that its keys were not needed. The placeholder in the
// statedef block stays.
TEST(ApplyAddHyperSectionTest, EntryWithoutPlaceholderNeedsNoKeys) {
  SectionFixture f("[addhyper]\nt = 1\n1 = hype1\n", kCommand, "");
  f.SetTexts("none here", "!hype1!");
  Result<std::string> r = ApplyAddHyperSection(f.ctx, 1);
  ASSERT_OK(r);
  EXPECT_EQ(*r, "none here");
  EXPECT_EQ(f.ctx.statedef2_block, "!hype1!");
  EXPECT_TRUE(f.ctx.missing_moves.empty());
}

TEST(ApplyAddHyperSectionTest, BrokenEntryLeavesEverythingAsItWas) {
  struct Case {
    const char* keys;  // entry 2's keys
    const char* message;
  };
  // A fallback key may be absent, so its message speaks only of a value that is no number. 40000
  // is a number but does not fit 16 bits. The default "none" fails because entry 2 has the
  // reporting token, whose default must be a number; the token hyp above accepts "0 ; none".
  const Case cases[] = {
      {"2numend = 4999\n2fallback = 0\n2move = 1\n",
       "[addhyper] entry 2: 2num is missing or not a number"},
      {"2num = 3000\n2numend = end\n2fallback = 0\n2move = 1\n",
       "[addhyper] entry 2: 2numend is missing or not a number"},
      {"2num = 3000\n2numend = 4999\n2move = 1\n2fallback = on\n",
       "[addhyper] entry 2: 2fallback is not a number"},
      {"2num = 3000\n2numend = 4999\n2fallback = 0\n",
       "[addhyper] entry 2: 2move is missing or not a whole number from "
       "-32768 to 32767"},
      {"2num = 3000\n2numend = 4999\n2fallback = 0\n2move = 40000\n",
       "[addhyper] entry 2: 2move is missing or not a whole number from "
       "-32768 to 32767"},
      {"2num = 3000\n2numend = 4999\n2fallback = 0\n2move = 3\n"
       "2default = none\n",
       "[addhyper] entry 2: 2default is missing or not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Entry 1 reports a missing hyper and edits all three texts before
    // entry 2 fails.
    SectionFixture f(std::string("[addhyper]\nt = 2\n1 = hype1\n") +
                         std::string(kRange) +
                         "1move = 3\n1default = 0\n2 = HYPE1\n" + c.keys,
                     kCommand, "");
    f.SetTexts("!hype1! !HYPE1!", "!hype1!", "!hype1!");
    // A name from before the call shows that the list gets its earlier content back and is not
    // just emptied.
    f.ctx.missing_moves = {"Assist"};
    Result<std::string> r = ApplyAddHyperSection(f.ctx, 2);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.status().IsMalformed());
    EXPECT_EQ(r.status().message(),
              std::string("/mugen/zendri/tag.ini: ") + c.message);
    EXPECT_EQ(f.ctx.system_text, "!hype1! !HYPE1!");
    EXPECT_EQ(f.ctx.statedef2_block, "!hype1!");
    EXPECT_EQ(f.ctx.statedef3_block, "!hype1!");
    EXPECT_EQ(f.ctx.missing_moves, std::vector<std::string>{"Assist"});
  }
}

}  // namespace
}  // namespace zendri
