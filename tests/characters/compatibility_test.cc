/*
 * Checks the compatibility count step by step: how a command file is cut into fields, which names
 * are counted out of them, and the yes or no that follows, first on texts and then on files on
 * disk. Further tests look up the command file that a definition names and refuse states written
 * in script. Texts for the limit come from CommandFile, fed by Numbered, so that a test sets the
 * number of distinct names directly. The last test holds the rules against hand-counted totals of
 * real characters.
 */
#include "characters/compatibility.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "characters/character_scan.h"
#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using Fields = std::vector<std::string>;

// CommandFileFields yields views, which are copied here to be compared with a list of strings.
Fields FieldsOf(std::string_view bytes) {
  Fields out;
  for (std::string_view field : CommandFileFields(bytes)) {
    out.emplace_back(field);
  }
  return out;
}

TEST(CompatibilityTest, FieldsAreSplitAndFiltered) {
  // In command = ~D, DF, F, x the commas cut four pieces: the first holds "command =" and goes,
  // the others are shorter than six bytes and go too. command=~D has no blank before the sign and
  // is ten bytes long, so it stays.
  const struct {
    const char* label;
    std::string bytes;
    Fields expected;
  } kCases[] = {
      {"block header and name line",
       "[Command]\r\nname = \"QCF_x\" ;remark\r\n",
       {"[Command]", "name = \"QCF_x\" ;remark"}},
      {"blanks and tabs around fields are dropped",
       "  \t[Command] \t\r\n\tname = \"a\"\t \r\n",
       {"[Command]", "name = \"a\""}},
      {"command = line falls apart into short pieces",
       "command = ~D, DF, F, x\r\n",
       {}},
      {"command= without the blank keeps its first piece",
       "command=~D,DF,F,x\r\n",
       {"command=~D"}},
      {"time lines in any case", "time = 15\r\nTime = 20\r\nTIME =30\r\n", {}},
      {"remark lines, but a comma in one starts a new field",
       "; first remark\r\n;second, then more words\r\n",
       {"then more words"}},
      {"five bytes or fewer go, six stay", "abcde\r\nabcdef\r\n", {"abcdef"}},
      {"quoted field holds commas and line ends",
       "\"one, two\r\nthree\" dropped tail, afterwards\r\n",
       {"one, two\r\nthree", "afterwards"}},
      {"quoted field keeps inner blanks", "\"  padded  \"\r\n", {"  padded  "}},
      {"unterminated quote runs to the end",
       "\"open quote, never closed\r\n",
       {"open quote, never closed\r\n"}},
      {"lone CR and lone LF end lines",
       "[Command]\rname=aaaa\n[Statedef -1]",
       {"[Command]", "name=aaaa", "[Statedef -1]"}},
      {"byte order mark is skipped",
       "\xEF\xBB\xBF[Command]\r\n",
       {"[Command]"}},
      {"empty text", "", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FieldsOf(c.bytes), c.expected);
  }
}

// A command file with one block per name, then [Statedef -1].
std::string CommandFile(const std::vector<std::string>& names,
                        std::string_view tail = "[Statedef -1]\r\n") {
  // The leading semicolon makes this line a remark, so it adds no field.
  std::string text = ";-| Commands |-\r\n";
  for (const std::string& name : names) {
    // Only the header and the name line of a block outlast the filter, so every distinct name adds
    // exactly one to the count.
    text += "[Command]\r\nname = \"" + name +
            "\"\r\ncommand = ~D, DF, F, x\r\ntime = 15\r\n\r\n";
  }
  text += tail;
  return text;
}

// Counts from 1, so a list of 117 holds move_1 and move_2, which the test of distinct names
// repeats on purpose.
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("move_" + std::to_string(i));
  return names;
}

TEST(CompatibilityTest, LimitIsOneHundredEighteenNames) {
  EXPECT_TRUE(SupportsPatching(CommandFile(Numbered(118))));
  EXPECT_EQ(DistinctCommandNames(CommandFile(Numbered(118))).size(), 118u);
  EXPECT_FALSE(SupportsPatching(CommandFile(Numbered(119))));
  EXPECT_FALSE(SupportsPatching(CommandFile(Numbered(400))));
  // Counting stops at the limit.
  EXPECT_EQ(DistinctCommandNames(CommandFile(Numbered(400))).size(), 119u);
  EXPECT_TRUE(SupportsPatching(""));
}

TEST(CompatibilityTest, WhatCountsAsADistinctName) {
  // 117 names and two repeats still make 117.
  std::vector<std::string> twice = Numbered(117);
  twice.push_back("move_1");  // the same name again counts once
  twice.push_back("move_2");
  EXPECT_TRUE(SupportsPatching(CommandFile(twice)));

  // Both extra names are needed: 117 + 2 = 119 reaches the limit, while one alone would give 118
  // and still be supported.
  std::vector<std::string> cased = Numbered(117);
  cased.push_back("MOVE_1");  // another letter case is another name
  cased.push_back("Move_1");
  EXPECT_FALSE(SupportsPatching(CommandFile(cased)));

  // The whole cleaned field is the name, key and equals sign included.
  EXPECT_EQ(DistinctCommandNames("[Command]\r\nname = \"QCF_x\" ; fireball\r\n"
                                 "[Command]\r\nname=QCF_x\r\n"
                                 "[Command]\r\nname = QCF_x\r\n"),
            (std::vector<std::string>{"name = QCF_x", "name=QCF_x"}));
}

TEST(CompatibilityTest, WhereCountingStartsAndEnds) {
  // A header counts only when it is the entire field, in any letter case, and its name is the next
  // field that the filter keeps. That is why a remark behind a header hides it, why a dropped
  // command line is passed on the way to the name line, and why command=~D is taken in place of
  // the name.
  const struct {
    const char* label;
    std::string bytes;
    std::vector<std::string> expected;
  } kCases[] = {
      {"blocks after [Statedef -1] do not count",
       "[Command]\r\nname=first\r\n[statedef -1]\r\n[Command]\r\nname=late\r\n",
       {"name=first"}},
      {"a remark on the [Statedef -1] line hides the end",
       "[Command]\r\nname=first\r\n[Statedef -1] ; AI\r\n[Command]\r\n"
       "name=late\r\n",
       {"name=first", "name=late"}},
      {"a remark on the [Command] line hides the block",
       "[Command] ; hidden\r\nname=lost\r\n[Command]\r\nname=kept\r\n",
       {"name=kept"}},
      {"a name line after the command line is still found",
       "[Command]\r\ncommand = ~D, DF, F, x\r\ntime = 10\r\nname = \"QCF\"\r\n",
       {"name = QCF"}},
      {"command= without the blank is taken as the name",
       "[Command]\r\ncommand=~D,DF,F,x\r\nname = \"QCF\"\r\n",
       {"command=~D"}},
      {"header in other letter case",
       "[COMMAND]\r\nname=upper\r\n",
       {"name=upper"}},
      {"a header as the last field has an empty name", "[Command]\r\n", {""}},
      {"no [Statedef -1]: counted to the end",
       "[Command]\r\nname=one\r\n[Command]\r\nname=two\r\n",
       {"name=one", "name=two"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(DistinctCommandNames(c.bytes), c.expected);
  }
}

TEST(CompatibilityTest, CommandFileOnDisk) {
  testing::TempDir dir;
  dir.Write("full.cmd", CommandFile(Numbered(119)));
  dir.Write("small.cmd", CommandFile(Numbered(3)));
  dir.Write("empty.cmd", "");
  FileSystem& fs = FileSystem::Default();
  // A path with no file behind it counts as zero names and so as supported. The read error below
  // is kept apart from this.
  const struct {
    std::string path;
    bool supported;
  } kCases[] = {
      {dir.Path("full.cmd"), false},
      {dir.Path("small.cmd"), true},
      {dir.Path("empty.cmd"), true},    // no commands of its own
      {dir.Path("missing.cmd"), true},  // likewise
      {dir.path(), true},               // a folder is no command file
      {"", true},                       // the definition names none
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    Result<bool> result = CheckCompatibility(fs, c.path);
    ASSERT_OK(result);
    EXPECT_EQ(*result, c.supported);
  }

  testing::FaultyFileSystem failing;
  // The file exists but can't be read, so its names are unknown: the answer must be an error that
  // names the path, not a yes.
  failing.FailReadsOf(dir.Path("small.cmd"));
  Result<bool> unreadable = CheckCompatibility(failing, dir.Path("small.cmd"));
  ASSERT_FALSE(unreadable.ok());
  EXPECT_TRUE(unreadable.status().IsIOError());
  EXPECT_NE(unreadable.status().message().find(dir.Path("small.cmd")),
            std::string::npos);
}

TEST(CompatibilityTest, CommandFileOfADefinition) {
  testing::TempDir dir;
  dir.Write("kfm/kfm.cmd", "[Command]\r\n");
  dir.Write("kfm/Data/Moves.CMD", "[Command]\r\n");
  FileSystem& fs = FileSystem::Default();
  // No kfm.def is written. The path tells which folder the names are relative to, and the entries
  // come from the parsed definition passed beside it.
  const std::string def = dir.Path("kfm/kfm.def");
  const struct {
    const char* files;
    std::string expected;
  } kCases[] = {
      {"cmd = kfm.cmd ;Command set", dir.Path("kfm/kfm.cmd")},
      {"cmd = \"KFM.CMD\"\t; any case", dir.Path("kfm/kfm.cmd")},
      {"cmd = data\\moves.cmd", dir.Path("kfm/Data/Moves.CMD")},
      {"cmd = data/MOVES.cmd", dir.Path("kfm/Data/Moves.CMD")},
      {"cmd = kfm.cmd.", dir.Path("kfm/kfm.cmd")},
      {"cmd = other.cmd", dir.Path("kfm/other.cmd")},
      {"cmd = ; none", ""},
      {"anim = kfm.air", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.files);
    const IniFile definition("[Info]\r\nname=kfm\r\n[Files]\r\n" +
                             std::string(c.files) + "\r\n");
    const std::string found = CommandFileOf(fs, def, definition);
#ifdef _WIN32
    // Windows matches the names itself, so the path keeps the definition's
    // spelling: it must name the same file.
    EXPECT_TRUE(EqualsIgnoreCase(StripTrailingBlanksAndDots(found), c.expected))
        << found;
#else
    EXPECT_EQ(found, c.expected);
#endif
  }
}

// A states file in an engine's script language cannot take the tag code,
// however much room the command file has; the reason names the file.
TEST(CompatibilityTest, StatesWrittenInScriptAreUnsupported) {
  testing::TempDir dir;
  // One name is far below the limit, so only the st entry can turn the answer to unsupported.
  dir.Write("kfm/kfm.cmd", "[Command]\r\nname = x\r\n[Statedef -1]\r\n");
  dir.Write("kfm/kfm.zss", "[StateDef 0;]\r\n");
  dir.Write("kfm/kfm.cns", "[Statedef 0]\r\n");
  FileSystem& fs = FileSystem::Default();
  const std::string def = dir.Path("kfm/kfm.def");
  // Only the last ending counts, in any letter case and with a trailing dot ignored: kfm.zss.cns
  // is accepted, and so is zss, which has no ending at all.
  const struct {
    const char* st;
    const char* named;  // the file the reason names; null when supported
  } kCases[] = {
      {"kfm.zss", "kfm/kfm.zss"},
      {"\"KFM.ZSS\" ;states", "kfm/kfm.zss"},
      {"kfm.zss.", "kfm/kfm.zss"},
      // The name decides, as it does for the engine, whether or not the
      // file is there yet.
      {"gone.Zss", "kfm/gone.Zss"},
      {"kfm.cns", nullptr},
      {"kfm.zss.cns", nullptr},
      {"zss", nullptr},
      {"", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.st);
    const IniFile definition(
        "[Info]\r\nname=kfm\r\n[Files]\r\ncmd = kfm.cmd\r\nst = " +
        std::string(c.st) + "\r\n");
    Result<CharacterCompatibility> answer =
        CheckCharacterCompatibility(fs, def, definition);
    ASSERT_OK(answer);
    EXPECT_EQ(answer->supported, c.named == nullptr);
    if (c.named == nullptr) {
      EXPECT_EQ(answer->reason, "");
    } else {
#ifndef _WIN32
      // rfind with position 0 tests that the reason starts with the path.
      EXPECT_EQ(answer->reason.rfind(dir.Path(c.named) + ": ", 0), 0u)
          << answer->reason;
#endif
      EXPECT_NE(answer->reason.find("ZSS"), std::string::npos);
    }
  }
}

TEST(CompatibilityTest, RealCharacters) {
  ZENDRI_REQUIRE_SHARED_DATA();
  testing::TempDir dir;
  ASSERT_TRUE(testing::CopySharedCharacters(dir.path()));
  FileSystem& fs = FileSystem::Default();
  Result<std::vector<CharacterEntry>> found =
      FindCharacters(fs, dir.path(), NameDisplayOption::kByDisplayName);
  ASSERT_OK(found);
  // Iori's three definitions and one each from the other two folders make five.
  ASSERT_EQ(found->size(), 5u);
  // Distinct names before [Statedef -1], counted by hand from the files;
  // Iori's three definitions share one command file.
  const std::map<std::string, size_t> kNames = {
      {"B. B. Hood", 66}, {"Iori Orochi", 70}, {"kfm", 34}};
  for (const CharacterEntry& entry : *found) {
    SCOPED_TRACE(entry.def_path);
    const std::string cmd = CommandFileOf(fs, entry.def_path);
    EXPECT_TRUE(FileExists(fs, cmd)) << cmd;
    Result<bool> supported = CheckCompatibility(fs, cmd);
    ASSERT_OK(supported);
    EXPECT_TRUE(*supported);
    // CheckCompatibility tells only yes or no, so the file is read again to count its names.
    Result<std::string> bytes = fs.ReadFile(cmd);
    ASSERT_OK(bytes);
    // at() throws for a folder that the table lacks, so a new character can't pass uncounted.
    EXPECT_EQ(DistinctCommandNames(*bytes).size(),
              kNames.at(ParentFolderName(entry.def_path)));
  }
  // Names stay in file order, so the front one belongs to the first block.
  EXPECT_EQ(DistinctCommandNames(*fs.ReadFile(dir.Path("kfm/kfm.cmd"))).front(),
            "name = TripleKFPalm");
}

}  // namespace
}  // namespace zendri
