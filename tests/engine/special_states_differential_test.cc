// The states copy and the command copy against a plain rendering of their
// rules (lower-case the whole text, search it backwards, replace every
// occurrence and build a new string each time), on the real characters and
// on thousands of generated files: the one-pass versions must give the same
// bytes, whatever the headers' letter case, remarks, line ends, quotes or
// blocks that hold headers themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/patch_character.h"
#include "engine/special_states.h"
#include "foundation/file_system.h"
#include "support/random.h"
#include "support/test_support.h"

namespace zendri {
namespace {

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

std::string Replaced(std::string_view text, std::string_view from,
                     std::string_view to) {
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out += text.substr(pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out += text.substr(pos);
  return out;
}

void InsertUnder(std::string& text, const std::string& lower_header,
                 const std::string& fresh_header, std::string_view block) {
  const size_t p = Lower(text).rfind(lower_header);
  if (p == std::string::npos || (p > 0 && text[p - 1] == ';')) {
    text += "\r\n" + fresh_header + "\r\n" + std::string(block);
    return;
  }
  const std::string header = text.substr(p, lower_header.size());
  text = Replaced(text, header, header + "\r\n\r\n" + std::string(block));
}

std::string PlainStatesCopy(std::string_view states, std::string_view block2,
                            std::string_view block3) {
  std::string text(states);
  InsertUnder(text, "[statedef -2]", "[Statedef -2]", block2);
  InsertUnder(text, "[statedef -3]", "[Statedef -3]", block3);
  return text + "\r\n";
}

std::vector<std::string> PlainLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2
                                                                           : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

CommandCopy PlainCommandCopy(std::string_view command, std::string_view block) {
  CommandCopy copy;
  for (const std::string& line : PlainLines(command)) {
    const size_t p = Lower(line).rfind("[statedef -1]");
    if (p == std::string::npos || (p > 0 && line[p - 1] == ';')) {
      copy.text += line;
    } else {
      copy.text += Replaced(line, line.substr(p, 13), block);
      copy.header_replaced = true;
    }
    copy.text += "\r\n";
  }
  return copy;
}

// --- Generated files ------------------------------------------------------

using testing::Random;

const std::vector<std::string> kHeaders = {
    "[Statedef -1]", "[Statedef -2]", "[Statedef -3]", "[Statedef 200]",
    "[State -2, x]", "[Statedef -",   "[statedef",     "Statedef -3]"};
const std::vector<std::string> kPieces = {
    ";",   "; ",    " ",        "\t",        "\r\n",        "\n", "\r",
    "\"",  ",",     "]",        "[",         "type = S",    "x",  "var(1)",
    "-2]", "\r\n;", "\r\n\r\n", "[Command]", "\xEF\xBB\xBF"};

std::string Text(Random& random, size_t pieces) {
  std::string text;
  if (random.OneIn(8)) text = "\xEF\xBB\xBF";
  for (size_t i = 0; i < pieces; ++i) {
    text += random.OneIn(3) ? random.AnyCase(random.Pick(kHeaders))
                            : random.Pick(kPieces);
  }
  return text;
}

// A block as a patch writes it, now and then holding a header or the start
// or end of one, which the later search must also see.
std::string Block(Random& random) {
  if (random.OneIn(6)) return "";
  return Text(random, random.Below(6));
}

TEST(SpecialStatesDifferentialTest, GeneratedFiles) {
  Random random(kSeed);
  for (int i = 0; i < kGenerated; ++i) {
    const std::string text = Text(random, random.Below(40));
    const std::string block2 = Block(random);
    const std::string block3 = Block(random);
    const std::string block1 = Block(random);
    ASSERT_EQ(InsertSpecialStates(text, block2, block3),
              PlainStatesCopy(text, block2, block3))
        << "file " << i << ": " << ::testing::PrintToString(text) << "\nblocks "
        << ::testing::PrintToString(block2) << " and "
        << ::testing::PrintToString(block3);
    const CommandCopy copy = MakeCommandCopy(text, block1);
    const CommandCopy plain = PlainCommandCopy(text, block1);
    ASSERT_EQ(copy.text, plain.text)
        << "file " << i << ": " << ::testing::PrintToString(text) << "\nblock "
        << ::testing::PrintToString(block1);
    ASSERT_EQ(copy.header_replaced, plain.header_replaced) << "file " << i;
  }
}

// Every file of the real characters, as it is and with its line ends made
// LF or CR, with the bundled patch's blocks and with blocks that hold the
// headers themselves.
TEST(SpecialStatesDifferentialTest, RealCharacters) {
  ZENDRI_REQUIRE_SHARED_DATA();
  testing::TempDir dir;
  ASSERT_TRUE(testing::CopySharedCharacters(dir.path()));
  FileSystem& fs = FileSystem::Default();
  Result<LoadedPatch> patch =
      LoadPatch(fs, testing::SourceDir() + "/examples/patches/zendri_tag.ini");
  ASSERT_OK(patch);
  const struct {
    std::string one, two, three;
  } kBlocks[] = {
      {patch->blocks.cmd_statedef, patch->blocks.statedef2,
       patch->blocks.statedef3},
      {"[Statedef -1]\r\n", "x\r\n[Statedef -3]\r\ny", "[StateDef -2]"},
  };
  int files = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    Result<std::string> bytes = fs.ReadFile(entry.path().string());
    ASSERT_OK(bytes);
    ++files;
    const std::string lf = Replaced(*bytes, "\r\n", "\n");
    const std::string cr = Replaced(lf, "\n", "\r");
    for (const std::string& text : {*bytes, lf, cr}) {
      for (const auto& blocks : kBlocks) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(InsertSpecialStates(text, blocks.two, blocks.three),
                  PlainStatesCopy(text, blocks.two, blocks.three));
        const CommandCopy copy = MakeCommandCopy(text, blocks.one);
        const CommandCopy plain = PlainCommandCopy(text, blocks.one);
        EXPECT_EQ(copy.text, plain.text);
        EXPECT_EQ(copy.header_replaced, plain.header_replaced);
      }
    }
  }
  EXPECT_GT(files, 20);
}

}  // namespace
}  // namespace zendri
