/*
 * Checks how the state numbers a character already uses are gathered and how free ones are handed
 * out to a patch. DefinedStates reads the [Statedef N] headers of the texts it gets; both searches
 * then look upwards from just above statescan and stop at 4999. FindSharedStateBlock wants one
 * unbroken run, while FindStateNumbers may step over taken numbers. AssignStateNumbers hands
 * numbers out in the second way and writes them into the four texts of a PatchContext in place of
 * the !StateNumN! marks.
 */
#include "engine/state_numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zendri {
namespace {

struct DefinesCase {
  const char* text;
  int32_t n;
  bool defined;
};

// A number counts when one blank stands before it, it has no leading zero and the closing bracket
// follows at once; letter case and the text around the header do not matter. The whole number is
// compared, so "[Statedef 4500]" defines neither 450 nor 500, and a number of eleven nines, too
// big for int32_t, must not be cut down to the nine nines asked for.
TEST(DefinedStatesTest, MatchesTheHeaderTextExactly) {
  const DefinesCase cases[] = {
      {"[Statedef 4500]\r\n", 4500, true},
      {"[STATEDEF 4500]", 4500, true},
      {"; old: [statedef 4500] gone\n", 4500, true},  // a remark counts
      {"x[Statedef 12][Statedef 13]y", 12, true},
      {"x[Statedef 12][Statedef 13]y", 13, true},
      {"[Statedef [Statedef 77]", 77, true},
      {"\xEF\xBB\xBF[Statedef 5]", 5, true},
      {"[Statedef 0]", 0, true},
      {"[Statedef 2147483647]", 2147483647, true},
      {"[Statedef 4500]", 450, false},
      {"[Statedef 4500]", 500, false},
      {"[Statedef 0450]", 450, false},  // leading zero
      {"[Statedef  450]", 450, false},  // two blanks
      {"[Statedef 450 ]", 450, false},  // blank before the bracket
      {"[Statedef -450]", 450, false},
      {"[Statedef 450, 451]", 450, false},
      {"[Statedef 45\r\n0]", 450, false},  // split over two lines
      {"[Statedef 45\n0]", 45, false},
      {"[Statedef450]", 450, false},
      {"[Statedef 99999999999]", 999999999, false},
      {"[Statedef 4500", 4500, false},
      {"", 0, false},
  };
  for (const DefinesCase& c : cases) {
    DefinedStates defined({c.text});
    EXPECT_EQ(defined.Defines(c.n), c.defined)
        << "text '" << c.text << "' n " << c.n;
  }
}

TEST(DefinedStatesTest, GathersEveryFile) {
  DefinedStates defined({"[Statedef 4501]", "", "[statedef 4503]"});
  EXPECT_TRUE(defined.Defines(4501));
  EXPECT_FALSE(defined.Defines(4502));
  EXPECT_TRUE(defined.Defines(4503));
}

TEST(DefinedStatesTest, AddsAndLooksUpRanges) {
  DefinedStates defined({"[Statedef 4503]"});
  // 4503 is in both sets and the next call adds an empty one; neither may disturb what is already
  // there.
  defined.Add(DefinedStates({"[Statedef 4501]\n[Statedef 4503]"}));
  defined.Add(DefinedStates());
  EXPECT_TRUE(defined.Defines(4501));
  EXPECT_TRUE(defined.Defines(4503));
  // The upper end belongs to the range: 4503 is found in 4502 to 4503, while 4504 to 4999 misses
  // it by one.
  EXPECT_FALSE(defined.DefinesAnyIn(4504, 4999));
  EXPECT_FALSE(defined.DefinesAnyIn(4502, 4502));
  EXPECT_TRUE(defined.DefinesAnyIn(4502, 4503));
  EXPECT_TRUE(defined.DefinesAnyIn(0, 4501));
}

// Every seventh number from `first` to 4999 defined: no seven numbers in a
// row are free above it, though single ones are.
std::string EverySeventhFrom(int32_t first) {
  std::string text;
  for (int32_t n = first; n <= 4999; n += 7) {
    text += "[Statedef " + std::to_string(n) + "]\n";
  }
  return text;
}

TEST(FindSharedStateBlockTest, TheLowestBlockFreeInEveryCharacter) {
  // The first taken number, 4507, leaves 4501 to 4506 free: enough for a block of six, one short
  // for a block of seven.
  const std::string crowded = EverySeventhFrom(4507);
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    double statescan;
    int32_t replace;
    std::optional<int32_t> first;
  };
  // The block must lie wholly above statescan and end at 4999 at the latest. With 4993 taken, six
  // numbers still fit as 4994 to 4999; with 4994 taken, only five are left above it and three
  // below, so there is no block.
  const Case cases[] = {
      {"all free", {"[Statedef 4500]", ""}, 4500, 7, 4501},
      {"one character's number moves the block past it",
       {"", "[Statedef 4504]"},
       4500,
       7,
       4505},
      {"numbers of two characters",
       {"[Statedef 4501]", "[Statedef 4508]"},
       4500,
       7,
       4509},
      {"numbers below the block do not count",
       {"[Statedef 4400]"},
       4400,
       3,
       4401},
      {"statescan rounded half to even", {""}, 4500.5, 2, 4501},
      {"no statescan starts above 4500", {""}, 0, 2, 4501},
      {"the block may end at 4999", {"[Statedef 4993]"}, 4990, 6, 4994},
      {"no block fits below 5000", {"[Statedef 4994]"}, 4990, 6, std::nullopt},
      {"no seven free in a row", {crowded}, 4500, 7, std::nullopt},
      {"six in a row are", {crowded}, 4500, 6, 4501},
  };
  for (const Case& c : cases) {
    DefinedStates all;
    for (const std::string& text : c.texts) all.Add(DefinedStates({text}));
    EXPECT_EQ(FindSharedStateBlock(all, c.statescan, c.replace), c.first)
        << c.name;
  }
}

struct NumberingCase {
  const char* name;
  std::vector<const char*> texts;
  double statescan;
  int32_t replace;
  std::vector<int32_t> numbers;
  std::optional<int32_t> reported;  // the number in the mismatch line
};

TEST(FindStateNumbersTest, SkipsEveryDefinedNumber) {
  // statescan is rounded half to even and numbering starts one above it: 4500.5 becomes 4500 and
  // gives 4501, 4501.5 becomes 4502 and gives 4503. Zero and negative values count as 4500, but
  // this is judged before rounding, so 0.3 becomes 0 and gives 1.
  const NumberingCase cases[] = {
      {"free range",
       {"[Statedef 0]\r\n[Statedef 4499]"},
       4500,
       2,
       {4501, 4502},
       std::nullopt},
      // The character's own 4500 lies below the first number handed out.
      {"statescan itself defined",
       {"[Statedef 4500]"},
       4500,
       2,
       {4501, 4502},
       std::nullopt},
      {"clash moves the numbers up",
       {"[Statedef 4501]"},
       4500,
       2,
       {4502, 4503},
       4503},
      {"clash in the middle",
       {"[Statedef 4502]\n[Statedef 4503]"},
       4500,
       3,
       {4501, 4504, 4505},
       4505},
      {"clash in a later file",
       {"", ";[statedef 4501]"},
       4500,
       1,
       {4502},
       4502},
      {"statescan 0 starts at 4500", {""}, 0, 1, {4501}, 4501},
      {"negative statescan starts at 4500", {""}, -3, 1, {4501}, 4501},
      {"half goes to the even neighbour", {""}, 4500.5, 1, {4501}, 4501},
      {"half goes up to the even neighbour", {""}, 4501.5, 1, {4503}, 4503},
      {"small fraction above 0", {""}, 0.3, 1, {1}, 1},
      {"the last free number", {""}, 4998, 1, {4999}, std::nullopt},
      {"nothing to number", {""}, 4500, 0, {}, std::nullopt},
  };
  for (const NumberingCase& c : cases) {
    std::vector<std::string_view> texts(c.texts.begin(), c.texts.end());
    Result<StateNumbering> numbering = FindStateNumbers(
        DefinedStates(texts), c.statescan, c.replace, "/chars/kfm/kfm.def");
    ASSERT_OK(numbering);
    EXPECT_EQ(numbering->numbers, c.numbers) << c.name;
    // A line is expected where the last number differs from the unrounded statescan plus the
    // count: 4503 against 4500 + 2 after a clash, 4501 against 4500.5 + 1, but not 4999 against
    // 4998 + 1.
    if (c.reported) {
      EXPECT_EQ(numbering->mismatch_line,
                "(/chars/kfm/kfm.def) Highest State #(" +
                    std::to_string(*c.reported) + ")")
          << c.name;
    } else {
      EXPECT_EQ(numbering->mismatch_line, std::nullopt) << c.name;
    }
  }
}

TEST(FindStateNumbersTest, RunningOutOfNumbersIsAFailure) {
  struct Case {
    const char* text;
    double statescan;
    int32_t replace;
  };
  // Too few numbers is a failure, not a shorter list: 4998 with two wanted has just 4999, and 4997
  // with 4999 taken has just 4998.
  const Case cases[] = {
      {"", 4998, 2},
      {"", 4999, 1},
      {"", 6000, 1},
      {"[Statedef 4999]", 4997, 2},
      {"[Statedef 4998]\n[Statedef 4999]", 4997, 1},
  };
  for (const Case& c : cases) {
    Result<StateNumbering> numbering = FindStateNumbers(
        DefinedStates({c.text}), c.statescan, c.replace, "/chars/a/a.def");
    ASSERT_FALSE(numbering.ok()) << c.statescan << " " << c.replace;
    EXPECT_TRUE(numbering.status().IsNotFound());
    EXPECT_NE(numbering.status().message().find("/chars/a/a.def"),
              std::string::npos);
  }
}

// The same text goes into all four fields, so one that is left out of the replacement shows
// against the single expected string.
PatchContext ContextWith(const std::string& text) {
  PatchContext context;
  context.system_text = text;
  context.command_block = text;
  context.statedef2_block = text;
  context.statedef3_block = text;
  return context;
}

TEST(AssignStateNumbersTest, NumbersEveryTextAndOnlyExactPlaceholders) {
  std::vector<std::string> placeholders;
  for (int i = 1; i <= 10; ++i) {
    placeholders.push_back("!StateNum" + std::to_string(i) + "!");
  }
  std::string text;
  for (const std::string& p : placeholders) text += p + " ";
  // None of these may change: the wrong letter case, a missing closing mark, and an eleventh
  // number when ten are asked for.
  text += "!statenum1! !StateNum1 !StateNum11!";
  PatchContext context = ContextWith(text);

  Result<StateNumbering> numbering = AssignStateNumbers(
      DefinedStates({"[Statedef 4505]"}), 4500, 10, "/c/k.def", context);
  ASSERT_OK(numbering);
  const std::string expected =
      "4501 4502 4503 4504 4506 4507 4508 4509 4510 4511 "
      "!statenum1! !StateNum1 !StateNum11!";
  EXPECT_EQ(context.system_text, expected);
  EXPECT_EQ(context.command_block, expected);
  EXPECT_EQ(context.statedef2_block, expected);
  EXPECT_EQ(context.statedef3_block, expected);
}

TEST(AssignStateNumbersTest, FailureLeavesTheTextsAsTheyWere) {
  // Above 4998 there is one number for two marks. The first mark must not be filled in before the
  // second has a number too, or a half-numbered patch would be left behind.
  PatchContext context = ContextWith("!StateNum1! !StateNum2!");
  Result<StateNumbering> numbering =
      AssignStateNumbers(DefinedStates({""}), 4998, 2, "/c/k.def", context);
  ASSERT_FALSE(numbering.ok());
  EXPECT_EQ(context.system_text, "!StateNum1! !StateNum2!");
  EXPECT_EQ(context.statedef3_block, "!StateNum1! !StateNum2!");
}

}  // namespace
}  // namespace zendri
