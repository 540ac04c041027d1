#include "engine/lookup/byte_lines.h"

#include <gtest/gtest.h>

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

TEST(ByteLinesTest, LowerCasesAsToLowerAscii) {
  for (const std::string& text : Samples()) {
    EXPECT_EQ(LowerBytes(text), ToLowerAscii(text))
        << ::testing::PrintToString(text);
  }
}

TEST(ByteLinesTest, FlatLinesLoseTheirBlanksAndCase) {
  for (const std::string& text : Samples()) {
    std::string out(text.size() + 1, '#');
    size_t written = WriteFlat(text, out.data());
    EXPECT_EQ(out.substr(0, written), ToLowerAscii(RemoveBlanks(text)))
        << ::testing::PrintToString(text);
    EXPECT_EQ(out.substr(text.size()), "#");  // nothing written beyond
  }
}

}  // namespace
}  // namespace zendri::lookup_internal
