#include "scrambler/scrambled_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "scrambler/scrambler.h"

namespace zendri {
namespace {

// The plain wording and key of every stored text. The tests check that the
// stored bytes decode to exactly these; when they do not (after a wording
// changes here), the failure shows the bytes to paste into
// scrambled_texts.cc.
struct PlainText {
  const char* name;
  int32_t key;
  std::string plain;
};

const std::vector<PlainText>& PlainTexts() {
  static const std::vector<PlainText> texts = {
      {"kCaption", 4817, "Zendri - tag-team patcher"},
      {"kFirstRun", 20231,
       "Welcome to Zendri!\n\n"
       "To get started:\n"
       "1. Click \"Character Directory\" and choose the folder that holds "
       "your character folders.\n"
       "2. Select the characters you want to patch and choose a patch under "
       "\"Available Patches\".\n"
       "3. Click \"Patch Characters\".\n\n"
       "Zendri never changes a character's own files: it writes the patched "
       "variant beside each one, and \"Un-Patch Characters\" removes it "
       "again."},
      {"kAboutName", 7351, "Zendri version"},
      {"kAboutDescription", 9127,
       "Adds a tag-team system to MUGEN characters, beside the originals "
       "and never in place of them."},
      {"kAboutCredit", 1312, "Made by the Zendri team"},
  };
  return texts;
}

const std::string& Plain(const char* name) {
  for (const PlainText& t : PlainTexts()) {
    if (std::string(t.name) == name) return t.plain;
  }
  static const std::string kNone;
  ADD_FAILURE() << "no text " << name;
  return kNone;
}

// The stored form of text `name` as scrambled_texts.cc holds it, to paste
// there after its wording changed.
std::string StoredBytes(const char* name) {
  for (const PlainText& t : PlainTexts()) {
    if (std::string(t.name) != name) continue;
    const std::string scrambled = ScrambleText(t.plain, t.key);
    std::ostringstream out;
    out << "\nconstexpr unsigned char " << t.name << "[] = {";
    for (size_t i = 0; i < scrambled.size(); ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%s0x%02x", i ? ", " : "",
                    static_cast<unsigned char>(scrambled[i]));
      out << hex;
    }
    out << "};";
    return out.str();
  }
  return {};
}

// Readable: printable ASCII and line breaks only, so a wrong key or a
// mistyped byte shows up as a failure here.
bool Readable(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

TEST(ScrambledTextsTest, CaptionDecodes) {
  EXPECT_EQ(MainWindowCaption(), "Zendri - tag-team patcher")
      << StoredBytes("kCaption");
}

TEST(ScrambledTextsTest, FirstRunTextDecodesAndSaysWhatToDoFirst) {
  std::string text = FirstRunText();
  EXPECT_EQ(text, Plain("kFirstRun")) << StoredBytes("kFirstRun");
  EXPECT_TRUE(Readable(text)) << text;
  // The names of the controls it points the user to.
  for (const char* control :
       {"\"Character Directory\"", "\"Available Patches\"",
        "\"Patch Characters\""}) {
    EXPECT_NE(text.find(control), std::string::npos) << control;
  }
}

TEST(ScrambledTextsTest, AboutTextIsNameAndVersionDescriptionAndCredit) {
  const std::string text = AboutText("1.2.3");
  EXPECT_TRUE(Readable(text)) << text;
  EXPECT_EQ(text, "Zendri version 1.2.3\n" + Plain("kAboutDescription") +
                      "\n\nMade by the Zendri team")
      << StoredBytes("kAboutName") << StoredBytes("kAboutDescription")
      << StoredBytes("kAboutCredit");
}

}  // namespace
}  // namespace zendri
