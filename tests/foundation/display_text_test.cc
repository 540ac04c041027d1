/*
 * Checks how raw bytes become readable text. DisplayText keeps input that is already valid UTF-8,
 * reads bytes as Shift-JIS when they look Japanese enough, and otherwise falls back to
 * Windows-1252. IsValidUtf8 and Utf8OrReplacement are held to strict UTF-8 and guess at no other
 * encoding.
 */
#include "foundation/display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zendri {
namespace {

struct Case {
  std::string bytes;
  std::string shown;
};

TEST(DisplayTextTest, KeepsValidUtf8) {
  for (const std::string text :
       {"Kung Fu Man", "", "Amélie", "テスト", "鬼巫女", "😀"}) {
    EXPECT_EQ(DisplayText(text), text);
  }
}

TEST(DisplayTextTest, ReadsPlainShiftJis) {
  // The second byte of a Shift-JIS pair may lie in the ASCII range: テ is 0x83 0x65, and 0x65 alone
  // is the letter e. In the last case C3 BD C4 count as half-width kana because double-byte text
  // stands beside them.
  const Case cases[] = {
      {"\x83\x65\x83\x58\x83\x67", "テスト"},
      {"\x81\x75\x83\x65\x83\x58\x83\x67\x81\x76", "「テスト」"},
      {"KFM\x83\x65\x83\x58\x83\x67", "KFMテスト"},
      {"\x82\xA0\x82\xA2\x82\xA4", "あいう"},
      {"Ryu (\x83\x8A\x83\x85\x83\x45)", "Ryu (リュウ)"},
      {"\x83\x65\x83\x58\x83\x67 \xC3\xBD\xC4", "テスト ﾃｽﾄ"},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayText(c.bytes), c.shown);
}

TEST(DisplayTextTest, KanjiAreTakenForShiftJis) {
  // 鬼巫女: whether the kanji themselves decode depends on the C library's
  // converter, but they must never be read as Latin letters.
  const std::string shown = DisplayText("\x8B\x53\x9B\xDE\x8F\x97");
  // Windows-1252 maps the first byte, 0x8B, to ‹, so finding it would mean the Latin reading was
  // chosen.
  EXPECT_EQ(shown.find("‹"), std::string::npos) << shown;
}

TEST(DisplayTextTest, ReadsLatinTextAsWindows1252) {
  // Each of these also fits the Shift-JIS byte structure, or nearly.
  const Case cases[] = {
      {"Am\xE9lie", "Amélie"},
      {"\xE9l\xE9ment", "élément"},
      {"Don\x92t", "Don’t"},
      {"cr\xE9\xE9", "créé"},
      {"Caf\xE9", "Café"},
      {"A\xEF"
       "da",
       "Aïda"},
      {"Se\xF1or", "Señor"},
      {"M\xFCller", "Müller"},
      {"\x93Ryu\x94", "“Ryu”"},
      {"\xC6r\xF8", "Ærø"},
      {"\x80 5", "€ 5"},
      {"\xC3\xBD\xC4", "Ã½Ä"},  // half-width kana alone are not enough
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayText(c.bytes), c.shown);
}

TEST(DisplayTextTest, UndefinedWindows1252BytesBecomeReplacements) {
  // Windows-1252 assigns no character to 0x81 or 0x9D. The literal is split because a hex escape
  // takes every hex digit after it, so the b would join the escape.
  EXPECT_EQ(DisplayText("a\x81"
                        "b\x9D"),
            "a\uFFFDb\uFFFD");
}

TEST(Utf8Test, ValidatesStrictly) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"abc", true},
      {"\xC3\xA9", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xFF", false},
      {"\xE9l", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid)
        << ::testing::PrintToString(c.bytes);
  }
}

TEST(Utf8Test, ReplacesEachInvalidByte) {
  EXPECT_EQ(Utf8OrReplacement("ok é"), "ok é");
  EXPECT_EQ(Utf8OrReplacement("a\xFF"
                              "b"),
            "a\uFFFDb");
  // Both bytes belong to one unfinished three-byte sequence, yet each gets its own U+FFFD.
  EXPECT_EQ(Utf8OrReplacement("\xE3\x83"), "\uFFFD\uFFFD");  // cut short
  EXPECT_EQ(Utf8OrReplacement("\xC0\xAF"), "\uFFFD\uFFFD");
  EXPECT_EQ(Utf8OrReplacement("\xE9t\xE9"), "\uFFFDt\uFFFD");
}

}  // namespace
}  // namespace zendri
