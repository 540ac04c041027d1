/*
 * Holds the fast byte helpers to simple references: line splitting, blank removal with
 * lower-casing, case-blind search and line-start search each have to agree with a plain helper or
 * a byte loop. The texts are hand-written edge cases and random strings from fixed seeds, drawn
 * from small alphabets so that awkward bytes often meet. The strict decimal reader is checked
 * against parsing a key and writing it back. On a mismatch the text is printed with its control
 * bytes visible.
 */
#include "engine/lookup/byte_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "foundation/text.h"

namespace zendri::lookup_internal {
namespace {

// The word-at-a-time code must give what the plain helpers give, whatever
// falls on an eight-byte boundary: line ends, CR LF pairs cut in two, the
// bytes next to A and Z, bytes above 0x7f.
std::vector<std::string> Samples() {
  // In "1234567\r\n" the CR is byte 7 and the LF byte 8, so the pair is split between two
  // eight-byte words; with one digit more the pair opens the second word.
  std::vector<std::string> samples = {
      "",
      "\r",
      "\n",
      "\r\n",
      "\n\r",
      "\r\r\n\n",
      "abc",
      "abc\r\n",
      "abcdefg\r\nhijklmn\rop\n",
      "1234567\r\n",
      "12345678\r\n",
      "\xEF\xBB\xBF[Begin Action 0]\r\n",
      "@AZ[`az{ \x80\xC1\xDA\xFF\x7F",
  };
  // "@" and "[" stand next to A and Z, "`" and "{" next to a and z. 0xC1 and 0xDA are "A" and "Z"
  // with the top bit set, which folding must leave alone. The blank is listed twice to come up
  // more often.
  const char alphabet[] = {'a',    'Z',    'A',    '@',   '[',  '`',
                           '{',    ' ',    ' ',    '\t',  '\r', '\n',
                           '\x80', '\xC1', '\xDA', '\xFF'};
  std::mt19937 random(20240601);  // fixed, so every run sees the same texts
  for (int i = 0; i < 2000; ++i) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    samples.push_back(text);
  }
  return samples;
}

TEST(ByteLinesTest, SplitsAsSplitLines) {
  for (const std::string& text : Samples()) {
    EXPECT_EQ(SplitByteLines(text), SplitLines(text))
        << ::testing::PrintToString(text);
  }
}

TEST(ByteLinesTest, FlatLinesLoseTheirBlanksAndCase) {
  for (const std::string& text : Samples()) {
    // One byte more than the text, filled with "#" as a guard. Flattening can only shorten, so the
    // text's own length is enough room; bytes between the written part and the guard are not
    // checked.
    std::string out(text.size() + 1, '#');
    size_t written = WriteFlat(text, out.data());
    EXPECT_EQ(out.substr(0, written), ToLowerAscii(RemoveBlanks(text)))
        << ::testing::PrintToString(text);
    EXPECT_EQ(out.substr(text.size()), "#");  // nothing written beyond
  }
}

// Longer texts, so that the wide code paths and their ends are reached.
std::vector<std::string> LongSamples() {
  const char alphabet[] = {'a', 'A', 'k',  'K',  'z',  'Z',    '@',    '[', '`',
                           '{', ' ', '\t', '\r', '\n', '\x80', '\xC1', ';'};
  std::mt19937 random(20240602);
  std::vector<std::string> samples;
  for (int i = 0; i < 300; ++i) {
    std::string text(random() % 300, ' ');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    samples.push_back(text);
  }
  return samples;
}

// The needle is already in lower case and the text is not, as FindFolded gets them here.
TEST(ByteLinesTest, FindsFoldedAsLowerCasedFind) {
  std::mt19937 random(20240603);
  std::vector<std::string> samples = Samples();
  for (const std::string& text : LongSamples()) samples.push_back(text);
  for (const std::string& text : samples) {
    const std::string lower = ToLowerAscii(text);
    for (int i = 0; i < 8; ++i) {
      // Cut from the text, so that the needle is found, or made up.
      std::string needle = lower.empty() ? ""
                                         : lower.substr(random() % lower.size(),
                                                        1 + random() % 6);
      // Two rounds of eight add a "k", which often turns a sure hit into a miss or a near match.
      if (i % 4 == 3) needle += "k";
      // Reaches up to one past the text's length, where even an empty needle has to give npos.
      const size_t from = random() % (text.size() + 2);
      ASSERT_EQ(FindFolded(text, needle, from), lower.find(needle, from))
          << ::testing::PrintToString(text) << " needle "
          << ::testing::PrintToString(needle) << " from " << from;
    }
  }
}

TEST(ByteLinesTest, FindsTheLineStartAsAByteLoopDoes) {
  for (const std::string& text : LongSamples()) {
    for (size_t pos = 0; pos <= text.size(); ++pos) {
      size_t expected = pos;
      // Stops behind the nearest CR or LF. On the LF of a CR LF pair it stops at once, because the
      // byte before is the CR, so that position is its own line start.
      while (expected > 0 && text[expected - 1] != '\r' &&
             text[expected - 1] != '\n') {
        --expected;
      }
      ASSERT_EQ(LineStartOf(text, pos), expected)
          << ::testing::PrintToString(text) << " at " << pos;
    }
  }
}

// A key counts only if writing its number gives back the same bytes. "0200" and "-0" fail because
// to_string writes no leading zero and no negative zero, and "2147483648" fails because it does
// not fit int32_t.
TEST(ByteLinesTest, DecimalTextIsWhatToStringWrites) {
  const char* const keys[] = {
      "0",           "7",           "200",        "-1",         "-0",
      "0200",        "+5",          "",           "-",          "3000;",
      " 1",          "1 ",          "2147483647", "2147483648", "-2147483648",
      "-2147483649", "99999999999", "1.0"};
  for (const char* key : keys) {
    std::optional<int32_t> expected;
    const std::optional<int32_t> parsed = ParseWholeNumber(key);
    if (parsed && std::to_string(*parsed) == key) expected = parsed;
    EXPECT_EQ(DecimalTextOf(key), expected) << key;
  }
}

}  // namespace
}  // namespace zendri::lookup_internal
