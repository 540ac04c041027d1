/*
 * Checks the byte-level text helpers: case folding, searching, replacing, splitting into lines,
 * trimming and number parsing. Tables of literals fix the edge cases. The searches and the
 * placeholder replacement are also compared with a slower, simpler reference on generated texts,
 * some of them supplied by LongTexts. The generators have fixed seeds and each test builds its own
 * data, so a failure repeats with the same input.
 */
#include "foundation/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zendri {
namespace {

TEST(CaseTest, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(ToLowerAscii("KFM.Def [Statedef -1] \xC4\xD6"),
            "kfm.def [statedef -1] \xC4\xD6");
  EXPECT_TRUE(EqualsIgnoreCase("Statedef", "STATEDEF"));
  EXPECT_FALSE(EqualsIgnoreCase("\xC4", "\xE4"));  // Latin-1 letters differ
  // A text that merely begins with the other is not equal; the lengths must match too.
  EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
  EXPECT_TRUE(StartsWithIgnoreCase("[StateDef 200]", "[statedef"));
  // A text shorter than the prefix gives false, although all its bytes match the prefix so far.
  EXPECT_FALSE(StartsWithIgnoreCase("[State", "[statedef"));
}

TEST(CaseTest, FindsFirstAndLastIgnoringCase) {
  constexpr auto npos = std::string_view::npos;
  // The result is a byte offset into the unfolded text: "trigger1 = " takes 11 bytes, so the match
  // starts at 11.
  EXPECT_EQ(FindIgnoreCase("trigger1 = Power >= 1000", "power"), 11u);
  EXPECT_EQ(FindIgnoreCase("abc", "abcd"), npos);
  EXPECT_EQ(FindIgnoreCase("abc", ""), 0u);
  // Each of the first two conditions takes 9 bytes with its blank, so the last match starts at 18.
  EXPECT_EQ(RFindIgnoreCase("Power>=1 power>=2 POWER>=3", "power>="), 18u);
  EXPECT_EQ(RFindIgnoreCase("POWER", "power"), 0u);
  EXPECT_EQ(RFindIgnoreCase("abc", "x"), npos);
  EXPECT_TRUE(ContainsIgnoreCase("[Statedef -1]", "STATEDEF -1"));
  EXPECT_FALSE(Contains("[Statedef -1]", "STATEDEF"));
}

TEST(ReplaceTest, ReplacesEveryOccurrenceWithoutRescanning) {
  EXPECT_EQ(ReplaceAll("!var1! + !var1!", "!var1!", "var(12)"),
            "var(12) + var(12)");
  // The inserted text is not searched again.
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  // An empty needle would match at every position, so it counts as nothing to replace; the
  // in-place form below keeps the same rule.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("Abc", "abc", "x"), "Abc");  // case matters

  std::string text = "a-b-c";
  ReplaceAllInPlace(text, "-", "--");
  EXPECT_EQ(text, "a--b--c");
  ReplaceAllInPlace(text, "", "x");
  EXPECT_EQ(text, "a--b--c");

  EXPECT_EQ(RemoveAll("\"kfm\".cmd\"", '"'), "kfm.cmd");
  // Spaces go everywhere, including inside the text, but the tab stays. TrimBlanks differs on both
  // points: it works on the ends only and strips tabs by default.
  EXPECT_EQ(RemoveBlanks(" a b\tc "), "ab\tc");
}

TEST(LinesTest, SplitsAtEveryLineEnd) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A line end closes a line rather than separating two, so "a\r\nb\r\n" has two lines, not three,
  // and an empty text has none. CR followed by LF counts as one end, which is why "\r\n\r\n" gives
  // two empty lines.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\rb", {"a", "", "b"}},  // LF then a lone CR: two line ends
      {"a\r", {"a"}},
      {"\n", {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (std::string_view line : SplitLines(c.text)) got.emplace_back(line);
    EXPECT_EQ(got, c.lines) << "text: " << ::testing::PrintToString(c.text);
  }
}

// Texts long enough for the wide code paths, with line ends, the bytes a
// search's first and last byte are compared against, and bytes above 0x7f
// falling anywhere.
std::vector<std::string> LongTexts() {
  // An array of single characters, not a string literal, so there is no closing null byte and
  // `sizeof` is exactly the number of choices.
  const char alphabet[] = {'!', 'a', 'b', 'A', ' ', '\r', '\n', '\xFF', '='};
  // The standard fixes the output of mt19937, and plain `%` keeps the texts alike with every
  // standard library; the results of its distributions may differ between them.
  std::mt19937 random(20260103);  // fixed, so every run sees the same texts
  std::vector<std::string> texts = {"", "!", "\r\n"};
  for (int i = 0; i < 400; ++i) {
    std::string text(random() % 200, ' ');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    texts.push_back(text);
  }
  return texts;
}

TEST(LinesTest, FindsTheLineEndAsAByteLoopDoes) {
  for (const std::string& text : LongTexts()) {
    // Runs to one past the end on purpose. From there the byte loop does not move and the expected
    // value is cut to text.size(), so FindLineEnd must return the size, not the position it was
    // given.
    for (size_t pos = 0; pos <= text.size() + 1; ++pos) {
      size_t expected = pos;
      while (expected < text.size() && text[expected] != '\r' &&
             text[expected] != '\n') {
        ++expected;
      }
      ASSERT_EQ(FindLineEnd(text, pos), std::min(expected, text.size()))
          << ::testing::PrintToString(text) << " from " << pos;
    }
  }
}

TEST(ReplaceTest, FindTextFindsWhatFindFinds) {
  const std::vector<std::string> texts = LongTexts();
  std::mt19937 random(20260104);
  for (const std::string& text : texts) {
    // Needles cut from the text itself, so that most are found, and from
    // another text, so that many are not.
    for (int i = 0; i < 20; ++i) {
      const std::string& source = i % 2 ? text : texts[random() % texts.size()];
      // An empty source needs its own case, since `% 0` is undefined. Otherwise `from` stays below
      // the size, so substr cannot throw.
      const size_t from = source.empty() ? 0 : random() % source.size();
      // Lengths run from 0 to 11, so empty needles occur too; substr shortens a needle that would
      // pass the end of the source.
      const std::string needle = source.substr(from, random() % 12);
      // Reaches size() + 1, where find returns npos even for an empty needle.
      const size_t start = random() % (text.size() + 2);
      ASSERT_EQ(FindText(text, needle, start),
                std::string_view(text).find(needle, start))
          << ::testing::PrintToString(text) << " needle "
          << ::testing::PrintToString(needle) << " from " << start;
      ASSERT_EQ(RFindText(text, needle), std::string_view(text).rfind(needle))
          << ::testing::PrintToString(text) << " needle "
          << ::testing::PrintToString(needle);
    }
  }
}

// Numbered placeholders give what replacing one after the other gives,
// on texts made of placeholders, their pieces and neighbours: placeholders
// that share a "!", leading zeros, numbers beyond those given, a prefix
// without digits, a placeholder cut off at the end.
TEST(ReplaceTest, NumberedPlaceholdersAsOneAfterTheOther) {
  const char* pieces[] = {"!var",    "!",     "1", "2",      "0",
                          "12",      "x",     "(", "!var1!", "!var2!",
                          "!var10!", "!var3", " "};
  std::mt19937 random(20261231);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    for (int i = random() % 12; i > 0; --i) {
      text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    }
    std::vector<int32_t> numbers;
    for (int i = random() % 12; i > 0; --i) {
      // Values run from -5 to 294, so the inserted text can carry a minus sign and has one to
      // three digits.
      numbers.push_back(static_cast<int32_t>(random() % 300) - 5);
    }
    // The reference replaces in order of number, not of position. With 7 and 8, "!var2!var1!"
    // becomes "!var27": "!var1!" goes first and takes the shared "!" with it. Inserted digits can
    // also complete a later placeholder: with 2 and 9, "!var!var1!!" becomes "!var2!" and then
    // "9". A single pass from left to right must give these same results.
    std::string expected = text;
    for (size_t i = 0; i < numbers.size(); ++i) {
      // Placeholders count from 1, so numbers[0] stands for "!var1!".
      ReplaceAllInPlace(expected, "!var" + std::to_string(i + 1) + "!",
                        std::to_string(numbers[i]));
    }
    std::string replaced = text;
    ReplaceNumberedPlaceholders(replaced, "!var", numbers);
    ASSERT_EQ(replaced, expected) << ::testing::PrintToString(text) << " with "
                                  << numbers.size() << " numbers";
  }
}

TEST(LinesTest, ForEachLineStopsWhenAsked) {
  std::vector<std::string> seen;
  ForEachLine("a\r\nstop\r\nc", [&seen](std::string_view line) {
    seen.emplace_back(line);
    // Returning false ends the walk, but only after the line has been delivered, so "stop" is seen
    // and "c" is not.
    return line != "stop";
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "stop"}));
}

TEST(BomTest, SkipsOnlyALeadingMark) {
  EXPECT_EQ(SkipBom("\xEF\xBB\xBF[Info]"), "[Info]");
  EXPECT_EQ(SkipBom("[Info]\xEF\xBB\xBF"), "[Info]\xEF\xBB\xBF");
  // Two of the mark's three bytes are ordinary text and stay.
  EXPECT_EQ(SkipBom("\xEF\xBB"), "\xEF\xBB");
}

TEST(TrimTest, TrimsOnlyTheGivenBytesAtTheEnds) {
  struct Case {
    std::string_view text;
    std::string_view blanks;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {" \tkfm/kfm.def \t", " \t", "kfm/kfm.def"},
      {"a  b", " \t", "a  b"},  // blanks inside stay
      {" \t \t", " \t", ""},
      {"", " \t", ""},
      {"\vname\r", " \t", "\vname\r"},  // only blanks and tabs unless told
      {"\vname\r", " \t\n\v\f\r", "name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimBlanks(c.text, c.blanks), c.trimmed) << c.text;
  }
  EXPECT_EQ(TrimBlanks("\t x \t"), "x");
}

TEST(NumberTest, ParsesWholeNumbersWithBankersRounding) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  // The range is checked after rounding. "2147483647.5" lies between 2147483647 and 2147483648;
  // the even one does not fit, so there is no value. "-2147483648.5" goes to the even -2147483648,
  // which does. The lowest value is written as a subtraction because 2147483648 alone does not fit
  // an int32_t. A sign must touch its number, and at least one digit is required, before or after
  // the point.
  const Case cases[] = {
      {"0", 0},
      {"12", 12},
      {" 12 ", 12},
      {"\t-7\t", -7},
      {"+5", 5},
      {"007", 7},
      {"3.5", 4},
      {"2.5", 2},
      {"-2.5", -2},
      {"-3.5", -4},
      {"2.50001", 3},
      {"3.4999999999999999999", 3},  // decided on the digits, not a double
      {"0.5", 0},
      {"1.5", 2},
      {"5.", 5},
      {".5", 0},
      {"-.6", -1},
      {"2147483647", 2147483647},
      {"2147483647.4", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-2147483648.5", -2147483647 - 1},  // the even neighbour is in range
      {"2147483647.5", std::nullopt},      // rounds to 2^31
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999", std::nullopt},
      {"99999999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"- 5", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1,5", std::nullopt},
      {"12 ;remark", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseWholeNumber(c.text), c.value)
        << "text: \"" << c.text << "\"";
  }
}

TEST(NumberTest, ParsesDecimalsOfAnySize) {
  // These values are exact in a double, so comparing with EXPECT_EQ is sound.
  EXPECT_EQ(ParseDecimal(" 4500 "), 4500.0);
  EXPECT_EQ(ParseDecimal("-2.25"), -2.25);
  EXPECT_EQ(ParseDecimal("99999999999"), 99999999999.0);
  EXPECT_EQ(ParseDecimal(".5"), 0.5);
  EXPECT_EQ(ParseDecimal("5."), 5.0);
  EXPECT_EQ(ParseDecimal("1e3"), std::nullopt);
  EXPECT_EQ(ParseDecimal("abc"), std::nullopt);
  EXPECT_EQ(ParseDecimal(""), std::nullopt);
  // About 1e400, beyond the largest double (about 1.8e308): the result is no value rather than
  // infinity.
  EXPECT_EQ(ParseDecimal(std::string(400, '9')), std::nullopt);
}

TEST(NumberTest, RoundsHalvesToEven) {
  // Halves such as 0.5 and 2.5 are exact in a double, so these are true ties. The sign does not
  // change the rule: 2.5 gives 2 and -2.5 gives -2, while 2.6 and -2.4 simply go to the nearest
  // whole number.
  EXPECT_EQ(RoundHalfEven(0.5), 0.0);
  EXPECT_EQ(RoundHalfEven(1.5), 2.0);
  EXPECT_EQ(RoundHalfEven(2.5), 2.0);
  EXPECT_EQ(RoundHalfEven(-2.5), -2.0);
  EXPECT_EQ(RoundHalfEven(-3.5), -4.0);
  EXPECT_EQ(RoundHalfEven(2.6), 3.0);
  EXPECT_EQ(RoundHalfEven(-2.4), -2.0);
  EXPECT_EQ(RoundHalfEven(4500.0), 4500.0);
}

}  // namespace
}  // namespace zendri
