// The compatibility count against a plain rendering of its rules (split the
// whole file into fields, filter them with lower-cased searches, then walk
// the list), on the real characters and on thousands of generated command
// files: the streaming count that stops at [Statedef -1] must find the same
// fields and the same names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "characters/compatibility.h"
#include "foundation/file_system.h"
#include "foundation/values.h"
#include "support/random.h"
#include "support/test_support.h"

namespace zendri {
namespace {

// A fixed seed lets a failing text be met again under the same file number.
constexpr uint32_t kSeed = 20261222;
constexpr int kGenerated = 4000;

// --- The plain rendering ------------------------------------------------

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool Delimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

// Each turn of the loop takes one field: it skips leading blanks, reads a quoted or a plain field,
// filters it and steps past the delimiter. Every turn moves pos forward, also on an empty field,
// so the loop ends.
std::vector<std::string> PlainFields(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> fields;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && Blank(text[pos])) ++pos;
    std::string field;
    // A quote opens a quoted field only as the first byte after the blanks. In name = "a, b" it
    // comes later, so the comma splits the line into name = "a, which is kept, and b", which is
    // too short.
    if (pos < text.size() && text[pos] == '"') {
      const size_t close = text.find('"', pos + 1);
      if (close == std::string_view::npos) {
        field = text.substr(pos + 1);
        pos = text.size();
      } else {
        // The closing quote may lie lines further on, and the commas and line ends before it
        // belong to the field. What follows it up to the next delimiter is thrown away.
        field = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        while (pos < text.size() && !Delimiter(text[pos])) ++pos;
      }
    } else {
      while (pos < text.size() && !Delimiter(text[pos])) field += text[pos++];
      while (!field.empty() && Blank(field.back())) field.pop_back();
    }
    // The searches match anywhere in the field and want exactly one blank: buffer.time = 1 goes
    // because it holds "time =", while command=~D stays. The test for an empty field comes first,
    // since field[0] is read next.
    const bool dropped = field.empty() || field[0] == ';' ||
                         Lower(field).find("command =") != std::string::npos ||
                         Lower(field).find("time =") != std::string::npos ||
                         field.size() <= 5;
    if (!dropped) fields.push_back(field);
    if (pos < text.size()) {
      pos +=
          (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
              ? 2
              : 1;
    }
  }
  return fields;
}

// Works on the filtered fields, so a name is whichever field survives next after the header. The
// index is not moved past it: of two [Command] fields in a row, the first takes the second as its
// name, and the second still opens a block.
std::vector<std::string> PlainNames(std::string_view text) {
  const std::vector<std::string> fields = PlainFields(text);
  std::vector<std::string> names;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (Lower(fields[i]) == "[statedef -1]") break;
    if (Lower(fields[i]) != "[command]") continue;
    const std::string name =
        CleanDefValue(i + 1 < fields.size() ? fields[i + 1] : "");
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      // The 119th name settles the answer, so the walk stops there and the list never grows
      // longer.
      names.push_back(name);
      if (names.size() == 119) break;
    }
  }
  return names;
}

// The ASSERTs leave only this function, so a caller's loop goes on to its next text after a
// failure. Fields come first, so that a wrong split is not reported as a wrong name.
void ExpectSameAsPlain(std::string_view text, const std::string& label) {
  std::vector<std::string> fields;
  for (std::string_view field : CommandFileFields(text)) {
    fields.emplace_back(field);
  }
  ASSERT_EQ(fields, PlainFields(text))
      << label << ": " << ::testing::PrintToString(std::string(text));
  const std::vector<std::string> plain = PlainNames(text);
  ASSERT_EQ(DistinctCommandNames(text), plain)
      << label << ": " << ::testing::PrintToString(std::string(text));
  ASSERT_EQ(SupportsPatching(text), plain.size() < 119) << label;
}

// --- Generated files ------------------------------------------------------

using testing::Random;

// The comma makes two picks share one line.
const std::vector<std::string> kLineEnds = {"\r\n", "\n", "\r", ","};
// Several of these differ from a neighbour by one detail: abcde and abcdef lie on the two sides of
// the length limit, time = 15 and the tab in its near twin on the two sides of the search. A lone
// quote swallows the picks after it up to the next quote.
const std::vector<std::string> kLines = {"[Command]",
                                         "[Statedef -1]",
                                         "name = \"QCF_x\"",
                                         "name = \"QCF_x\" ;x",
                                         "name=QCF_x",
                                         "name = \"a, b\"",
                                         "name = \"",
                                         "command = ~D, DF, F, x",
                                         "command=~D,DF,F,x",
                                         "time = 15",
                                         "Time =30",
                                         "buffer.time = 1",
                                         "; remark, with comma",
                                         ";[Command]",
                                         "[Command] ; hidden",
                                         "\"quoted field\" tail",
                                         "\"",
                                         "abcde",
                                         "abcdef",
                                         "\t[Command]\t",
                                         "  name = \"b\"  ",
                                         "[State -1, x]",
                                         "type = ChangeState",
                                         "triggerall = command = \"x\"",
                                         "name = \"m\"\t;\t",
                                         "time\t= 5",
                                         "time  = 5",
                                         "command\t= x, y",
                                         "xcommand = yyyy",
                                         "Time = 1, 2",
                                         "name = \"t=\"",
                                         "",
                                         "\xEF\xBB\xBF"};

std::string CommandFileText(Random& random) {
  std::string text;
  if (random.OneIn(8)) text = "\xEF\xBB\xBF";
  const uint32_t lines = random.Below(60);
  for (uint32_t i = 0; i < lines; ++i) {
    std::string line = random.AnyCase(random.Pick(kLines));
    if (random.OneIn(5)) line = random.Pick({" ", "\t", "  \t"}) + line;
    text += line + random.Pick(kLineEnds);
  }
  return text;
}

// Files with many blocks, so that the limit of 119 names and repeated names
// are met too.
std::string ManyBlocks(Random& random) {
  std::string text;
  const uint32_t blocks = 100 + random.Below(60);
  for (uint32_t i = 0; i < blocks; ++i) {
    // A block leaves two fields, its header and its name line, since the filter drops every piece
    // of the command and time lines.
    text += random.AnyCase("[Command]") + "\r\n";
    text += "name = \"move_" + std::to_string(random.Below(140)) + "\"\r\n";
    text += "command = ~D, F, x\r\ntime = 10\r\n";
  }
  // The late block adds a name only if the count runs on past [Statedef -1].
  if (random.OneIn(2)) text += "[Statedef -1]\r\n[Command]\r\nname=late\r\n";
  return text;
}

TEST(CompatibilityDifferentialTest, GeneratedFiles) {
  // One generator serves all the texts, so a text can't be built from its number alone: the loop
  // must run up to it.
  Random random(kSeed);
  for (int i = 0; i < kGenerated; ++i) {
    const std::string text =
        random.OneIn(10) ? ManyBlocks(random) : CommandFileText(random);
    ExpectSameAsPlain(text, "file " + std::to_string(i));
  }
}

// Every file of the real characters, as it is and with its line ends made
// LF or CR.
TEST(CompatibilityDifferentialTest, RealCharacters) {
  ZENDRI_REQUIRE_SHARED_DATA();
  testing::TempDir dir;
  ASSERT_TRUE(testing::CopySharedCharacters(dir.path()));
  FileSystem& fs = FileSystem::Default();
  int files = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(dir.path())) {
    // All regular files are taken, not just command files, so both sides also meet other content.
    if (!entry.is_regular_file()) continue;
    Result<std::string> bytes = fs.ReadFile(entry.path().string());
    ASSERT_OK(bytes);
    ++files;
    std::string lf;
    // Drops a CR only where an LF follows: CR CR LF becomes CR LF, and a lone CR stays.
    for (size_t i = 0; i < bytes->size(); ++i) {
      if ((*bytes)[i] == '\r' && i + 1 < bytes->size() &&
          (*bytes)[i + 1] == '\n') {
        continue;
      }
      lf += (*bytes)[i];
    }
    std::string cr = lf;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    for (const std::string& text : {*bytes, lf, cr}) {
      ExpectSameAsPlain(text, entry.path().string());
    }
  }
  // An empty copy would pass the loop without a single comparison.
  EXPECT_GT(files, 20);
}

}  // namespace
}  // namespace zendri
