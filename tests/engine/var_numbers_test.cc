/*
 * Checks how variable numbers already taken in a character's texts are found, how free ones are
 * picked, and how they are put into placeholders. UsedVars scans a list of texts for the literal
 * form `var(N)`, and FindVarNumbers takes that result and returns the requested count of numbers
 * it does not report as used. NumberVarPlaceholders then writes such a list into texts in place.
 * Each step is tested separately, with tables of small inputs.
 */
#include "engine/var_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace zendri {
namespace {

struct UsesCase {
  const char* text;
  int32_t n;
  bool used;
};

TEST(UsedVarsTest, MatchesTheVariableTextIgnoringCase) {
  const UsesCase cases[] = {
      {"trigger1 = var(10) = 1", 10, true},
      {"VAR(10)", 10, true},
      {"Var(10)", 10, true},
      {"fvar(11) := 2.5", 11, true},  // float variables share the text
      {"sysvar(12)", 12, true},
      {"; var(15) is free now", 15, true},  // remarks count
      {"var(5)", 5, true},
      {"var(0)", 0, true},
      {"var(99)", 99, true},
      {"\xEF\xBB\xBFvar(20)", 20, true},
      {"var(var(21))", 21, true},
      {"var( 13)", 13, false},
      {"var(13 )", 13, false},
      {"var(014)", 14, false},
      {"var(05)", 5, false},
      {"var(100)", 10, false},
      {"var(1\n6)", 16, false},
      {"var[16]", 16, false},
      {"va r(16)", 16, false},
      {"var(10", 10, false},
      {"", 10, false},
  };
  for (const UsesCase& c : cases) {
    UsedVars used({c.text});
    EXPECT_EQ(used.Uses(c.n), c.used) << "text '" << c.text << "' n " << c.n;
    // The same anywhere in a longer text, where the wide scan judges many
    // places at once and a match may straddle two of its blocks.
    for (size_t before = 0; before < 40; ++before) {
      // The padding totals 40 bytes, so only the offset of the match changes from round to round,
      // not the length of the text.
      const std::string longer =
          std::string(before, 'x') + c.text + std::string(40 - before, 'x');
      EXPECT_EQ(UsedVars({longer}).Uses(c.n), c.used)
          << "text '" << c.text << "' after " << before << " bytes";
    }
  }
}

TEST(UsedVarsTest, GathersEveryFile) {
  UsedVars used({"var(10)", "", "fvar(12)"});
  EXPECT_TRUE(used.Uses(10));
  EXPECT_FALSE(used.Uses(11));
  EXPECT_TRUE(used.Uses(12));
}

// Both ends are included, and numbers get no leading zero, since `var(05)` would not count as a
// use of 5.
std::string Mentioning(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) text += "var(" + std::to_string(n) + ")\n";
  return text;
}

TEST(FindVarNumbersTest, TakesCandidatesTenToNinetyNineFirst) {
  struct Case {
    const char* name;
    std::string text;
    int32_t count;
    std::vector<int32_t> numbers;
  };
  // Candidates run 10 to 99, then 0 to 9. With 10 and 12 used, two requests give 11 and 13; with
  // only 50 free among the high numbers, the second request falls through to 0.
  const Case cases[] = {
      {"nothing used", "", 2, {10, 11}},
      {"gaps are filled in order", "var(10) var(12)", 2, {11, 13}},
      {"low numbers used by the character", Mentioning(0, 9), 3, {10, 11, 12}},
      {"every high number used", Mentioning(10, 99), 2, {0, 1}},
      {"high and zero used", Mentioning(10, 99) + "var(0)", 2, {1, 2}},
      {"one high number left",
       Mentioning(10, 49) + Mentioning(51, 99),
       2,
       {50, 0}},
      {"the last candidate", Mentioning(0, 8) + Mentioning(10, 99), 1, {9}},
      {"no placeholders", "", 0, {}},
      {"all hundred", "", 100, {}},
  };
  for (const Case& c : cases) {
    Result<std::vector<int32_t>> numbers =
        FindVarNumbers(UsedVars({c.text}), c.count, "/c/k.def");
    ASSERT_OK(numbers);
    if (c.count == 100) {
      // Must stop the test on a wrong size, because front() and back() are undefined on an empty
      // vector.
      ASSERT_EQ(numbers->size(), 100u);
      EXPECT_EQ(numbers->front(), 10);
      EXPECT_EQ(numbers->back(), 9);
    } else {
      EXPECT_EQ(*numbers, c.numbers) << c.name;
    }
  }
}

TEST(FindVarNumbersTest, RunningOutOfNumbersIsAFailure) {
  struct Case {
    std::string text;
    int32_t count;
  };
  // One more than can be met each time: none of 100 free, only 99 free for two requests, and 101
  // requests for 100 candidates.
  const Case cases[] = {
      {Mentioning(0, 99), 1},
      {Mentioning(0, 98), 2},
      {"", 101},
  };
  for (const Case& c : cases) {
    Result<std::vector<int32_t>> numbers =
        FindVarNumbers(UsedVars({c.text}), c.count, "/c/k.def");
    ASSERT_FALSE(numbers.ok()) << c.count;
    EXPECT_TRUE(numbers.status().IsNotFound());
    EXPECT_NE(numbers.status().message().find("/c/k.def"), std::string::npos);
  }
}

TEST(NumberVarPlaceholdersTest, ReplacesExactPlaceholdersInEveryText) {
  std::vector<int32_t> numbers;
  std::string text;
  for (int i = 1; i <= 10; ++i) {
    // Placeholder i takes element i - 1, so `!var1!` becomes 11 and `!var10!` becomes 20.
    numbers.push_back(10 + i);
    text += "!var" + std::to_string(i) + "! ";
  }
  // None of these may change: wrong case, no closing mark, and an index past the ten numbers
  // given.
  text += "!VAR1! !var1 !var11!";
  std::string first = text;
  std::string second = "x=!var10!;y=!var1!";
  NumberVarPlaceholders(numbers, {&first, &second});
  EXPECT_EQ(first, "11 12 13 14 15 16 17 18 19 20 !VAR1! !var1 !var11!");
  EXPECT_EQ(second, "x=20;y=11");
}

}  // namespace
}  // namespace zendri
