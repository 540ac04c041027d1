/*
 * Checks how a character's definition is turned into its tag definition, and how the files and
 * folder made for it are named and recognised later. TagCopyName reduces a value of the definition
 * to a bare file name and TagSystemKey picks a states key that is still free; MakeTagDefinition
 * takes such names and such a key and points the [Files] section into the tag folder.
 * IsTagDefinitionText recognises the result by its tag_system.cns entry. CheckTagFolderIsZendris
 * decides from the tag definition and the folder's contents whether the folder may be taken as
 * Zendri's own. The last test builds the text that lists the tag definitions.
 */
#include "engine/tag_definition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "characters/tag_names.h"
#include "foundation/ini.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

TEST(TagCopyNameTest, TakesTheNameAfterTheLastSeparator) {
  struct Case {
    const char* value;
    const char* name;
  };
  // Both kinds of slash separate folders. Blanks and dots at the end are dropped, as Windows drops
  // them from file names, but a leading blank is part of the name and stays.
  const Case cases[] = {
      {"kfm.cmd", "kfm.cmd"},       {"data/kfm.cmd", "kfm.cmd"},
      {"data\\kfm.cmd", "kfm.cmd"}, {"a/b\\c/kfm.cmd", "kfm.cmd"},
      {"kfm.cmd  ", "kfm.cmd"},     {"kfm.cmd. .", "kfm.cmd"},
      {"Kai EX.cmd", "Kai EX.cmd"}, {" kfm.cmd", " kfm.cmd"},
  };
  for (const Case& c : cases) {
    Result<std::string> name = TagCopyName("/c/k.def", "cmd", c.value);
    ASSERT_OK(name);
    EXPECT_EQ(*name, c.name) << c.value;
  }
}

TEST(TagCopyNameTest, RefusesNamesThatLeaveTheTagFolder) {
  // Once the folders and the trailing dots and blanks are gone, nothing is left of any of these
  // values, so there is no name for a file inside the tag folder.
  for (const char* value :
       {"", ".", "..", "data/", "data\\..", "  ", "a/. ."}) {
    Result<std::string> name = TagCopyName("/c/k.def", "st", value);
    ASSERT_FALSE(name.ok()) << "'" << value << "'";
    EXPECT_TRUE(name.status().IsUnsafe());
    EXPECT_NE(name.status().message().find("/c/k.def"), std::string::npos);
    EXPECT_NE(name.status().message().find("st value"), std::string::npos);
  }
}

TEST(MakeTagDefinitionTest, PointsTheFilesSectionIntoTheTagFolder) {
  const std::string def =
      "[Info]\r\nname = Kai\r\n[Files]\r\ncmd = kai.cmd\r\ncns = kai.cns\r\n"
      "st = kai.cns\r\nanim = kai.air\r\n";
  // Here cns and st name the same file and the flag is true, so both must point to its copy; with
  // false, cns is left as it is. Keys already present are rewritten in their place, and the
  // missing st9 is added at the end of the section.
  Result<std::string> tag = MakeTagDefinition(
      "/c/Kai EX.def", def, "Kai_EX_tag", "kai.cmd", "kai.cns", true, "st9");
  ASSERT_OK(tag);
  EXPECT_EQ(*tag,
            "[Info]\r\nname = Kai\r\n[Files]\r\ncmd=Kai_EX_tag/kai.cmd\r\n"
            "cns=Kai_EX_tag/kai.cns\r\nst=Kai_EX_tag/kai.cns\r\n"
            "anim = kai.air\r\nst9=Kai_EX_tag/tag_system.cns\r\n\r\n");
}

TEST(MakeTagDefinitionTest, KeepsTheOtherValues) {
  const std::string def =
      "; remark\n[Info]\nname = \"Kfm\"\n[Files]\nCMD = data/kfm.cmd ;x\n"
      "cns = own.cns\nst = states\\kfm.st\nst1 = more.st\nst9 = old.st\n"
      "anim = kfm.air\n[Arcade]\nintro = x\n";
  Result<std::string> tag = MakeTagDefinition(
      "/c/kfm.def", def, "kfm_tag", "kfm.cmd", "kfm.st", false, "st9");
  ASSERT_OK(tag);
  IniFile ini(*tag);
  EXPECT_EQ(ini.Value("files", "cmd"), "kfm_tag/kfm.cmd");
  // The old.st under st9 is overwritten: MakeTagDefinition writes to the key it is given, and
  // finding one that names no file is the work of TagSystemKey.
  EXPECT_EQ(ini.Value("files", "st9"), "kfm_tag/tag_system.cns");
  EXPECT_EQ(ini.Value("files", "st"), "kfm_tag/kfm.st");
  EXPECT_EQ(ini.Value("files", "cns"), "own.cns");
  EXPECT_EQ(ini.Value("files", "st1"), "more.st");
  EXPECT_EQ(ini.Value("files", "anim"), "kfm.air");
  EXPECT_EQ(ini.Value("info", "name"), "Kfm");
  EXPECT_EQ(ini.Value("arcade", "intro"), "x");
  // The first 37 bytes run through the line "[Files]", so the remark, the quotes and the bare LF
  // line ends before the first changed key must come through untouched.
  EXPECT_EQ(tag->substr(0, 37), def.substr(0, 37));
  EXPECT_NE(tag->find("CMD=kfm_tag/kfm.cmd"), std::string::npos);
}

TEST(TagSystemKeyTest, TakesTheLastStatesKeyThatNamesNoFile) {
  struct Case {
    const char* files;  // the [Files] section
    std::optional<std::string> key;
  };
  // The keys are tried from st9 down to st0, and one with an empty value or just a remark counts
  // as free. With st9 and st7 in use the answer is st8, not st6; with all ten in use there is no
  // key.
  const Case cases[] = {
      {"", "st9"},
      {"st = kfm.cns\r\nst1 = a.st\r\n", "st9"},
      {"st9 =\r\n", "st9"},
      {"st9 = ; nothing here\r\n", "st9"},
      {"st9 = ai.cns\r\n", "st8"},
      {"ST9 = \"ai.cns\" ; AI\r\n", "st8"},
      {"st9 = ai.cns\r\nst8 = b.st\r\n", "st7"},
      {"st9 = ai.cns\r\nst7 = b.st\r\n", "st8"},
      {"st9 = a\r\nst8 = a\r\nst7 = a\r\nst6 = a\r\nst5 = a\r\n"
       "st4 = a\r\nst3 = a\r\nst2 = a\r\nst1 = a\r\n",
       "st0"},
      {"st9 = a\r\nst8 = a\r\nst7 = a\r\nst6 = a\r\nst5 = a\r\n"
       "st4 = a\r\nst3 = a\r\nst2 = a\r\nst1 = a\r\nst0 = a\r\n",
       std::nullopt},
  };
  for (const Case& c : cases) {
    // The st9 under [Info] must not count, or the cases where [Files] leaves st9 free would give
    // st8.
    const IniFile definition(
        std::string("[Info]\r\nst9 = x.st\r\n[Files]\r\n") + c.files);
    EXPECT_EQ(TagSystemKey(definition), c.key) << c.files;
  }
}

TEST(MakeTagDefinitionTest, KeepsTheCharactersOwnStatesFileUnderTheKey) {
  const std::string def =
      "[Files]\r\ncmd = kfm.cmd\r\nst = kfm.cns\r\nst9 = ai.cns\r\n";
  Result<std::string> tag = MakeTagDefinition(
      "/c/kfm.def", def, "kfm_tag", "kfm.cmd", "kfm.cns", false, "st8");
  ASSERT_OK(tag);
  IniFile ini(*tag);
  EXPECT_EQ(ini.Value("files", "st9"), "ai.cns");
  EXPECT_EQ(ini.Value("files", "st8"), "kfm_tag/tag_system.cns");
}

TEST(IsTagDefinitionTextTest, FindsTheTagSystemFileUnderAnyStatesKey) {
  struct Case {
    const char* text;
    bool is_tag_definition;
  };
  // The entry counts under st0 to st9, with either slash and in any letter case, but not under
  // plain st or st10, not for another tag folder and not outside [Files]. An empty text also
  // counts as a tag definition.
  const Case cases[] = {
      {"", true},
      {"[Files]\r\nst9 = kfm_tag/tag_system.cns\r\n", true},
      {"[Files]\r\nst9 = ai.cns\r\nst8 = kfm_tag\\TAG_SYSTEM.cns\r\n", true},
      {"[Files]\r\nst0 = \"kfm_tag/tag_system.cns\" ; tag\r\n", true},
      {"[Files]\r\nst9 = ai.cns\r\nst = kfm_tag/tag_system.cns\r\n", false},
      {"[Files]\r\nst10 = kfm_tag/tag_system.cns\r\n", false},
      {"[Files]\r\nst8 = other_tag/tag_system.cns\r\n", false},
      {"[Info]\r\nst8 = kfm_tag/tag_system.cns\r\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTagDefinitionText(c.text, "kfm_tag"), c.is_tag_definition)
        << c.text;
  }
}

TEST(MakeTagDefinitionTest, UnreadableDefinitionGetsAFilesSection) {
  // Without a [Files] section one is made. No cns line is written here, since the flag is false.
  Result<std::string> tag = MakeTagDefinition("/c/k.def", "", "k_tag", "k.cmd",
                                              "k.cns", false, "st9");
  ASSERT_OK(tag);
  EXPECT_EQ(*tag,
            "\r\n[files]\r\ncmd=k_tag/k.cmd\r\nst9=k_tag/tag_system.cns\r\n"
            "st=k_tag/k.cns\r\n");
}

TEST(MakeTagDefinitionTest, RefusesValuesWithLineBreaks) {
  // Written out, the line break in the folder name would end the value early and start a new line
  // in the definition.
  Result<std::string> tag = MakeTagDefinition(
      "/c/a\nb.def", "[Files]\r\n", "a\nb_tag", "k.cmd", "k.cns", false, "st9");
  ASSERT_FALSE(tag.ok());
  EXPECT_TRUE(tag.status().IsMalformed());
}

TEST(MakeTagDefinitionTest, RefusesValuesThatWouldReadOtherwise) {
  // Each would make the game load files other than the copies: the first
  // two the copies of another character's tag folder.
  struct Case {
    std::string tag_folder;
    std::string command_copy;
  };
  // The tab at the start and the vertical tab at the end would be lost as blanks when the value is
  // read back. In the second case the two quotes meet only in the joined value, 'kfm_tag/kfm.cmd',
  // and would be taken off as a pair, so the check has to look at the whole value. The last value
  // is 768 characters long.
  const Case cases[] = {
      {"\tkfm_tag", "kfm.cmd"},
      {"'kfm_tag", "kfm.cmd'"},
      {"kfm_tag", "kfm.cmd\v"},
      {"kfm_tag", std::string(760, 'c')},
  };
  for (const Case& c : cases) {
    Result<std::string> tag =
        MakeTagDefinition("/c/k.def", "[Files]\r\n", c.tag_folder,
                          c.command_copy, "k.st", false, "st9");
    ASSERT_FALSE(tag.ok()) << c.tag_folder << "/" << c.command_copy;
    EXPECT_TRUE(tag.status().IsMalformed());
    EXPECT_NE(tag.status().message().find("/c/k.def: the tag definition's "),
              std::string::npos)
        << tag.status().message();
  }
}

// Whose a folder named like the tag folder is: Zendri's when the tag
// definition beside it is, or, with none, when it holds the tag system
// file, a temporary file of Zendri's or nothing; the user's otherwise. A
// look that fails is an error, never "not there".
TEST(TagFolderOwnerTest, ZendrisOnlyWhenItsTagDefinitionOrContentsSaySo) {
  const std::string ours =
      "[Files]\r\ncmd = kfm_tag/kfm.cmd\r\nst9 = kfm_tag/tag_system.cns\r\n";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // in kfm/
    const char* problem;  // "" for ok, else a part of the refusal
  };
  // A tag definition, where there is one, decides before the contents do: the user's own is
  // refused even with tag_system.cns in the folder. Without one, tag_system.cns is enough although
  // the user's notes lie beside it.
  const Case cases[] = {
      {"no tag folder", {}, ""},
      {"an empty tag folder", {{"kfm_tag/", ""}}, ""},
      {"a tag definition of Zendri's",
       {{"kfm_tag.def", ours}, {"kfm_tag/kfm.cmd", "x"}},
       ""},
      {"the tag system file alone",
       {{"kfm_tag/tag_system.cns", "x"}, {"kfm_tag/notes.txt", "mine"}},
       ""},
      {"a temporary file of Zendri's",
       {{"kfm_tag/.kfm.cmd.zendri-tmp-4194305-1", "half"},
        {"kfm_tag/kfm.cmd", "x"}},
       ""},
      {"the user's own files",
       {{"kfm_tag/kfm.cmd", "mine"}, {"kfm_tag/kfm.air", "mine"}},
       "kfm_tag: is a folder Zendri did not make"},
      {"a tag definition of the user's",
       {{"kfm_tag.def", "[Files]\r\ncmd = kfm.cmd\r\n"},
        {"kfm_tag/tag_system.cns", "x"}},
       "kfm_tag.def: is not a tag definition Zendri wrote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    dir.Write("kfm/kfm.def", "[Info]\r\nname = kfm\r\n");
    for (const auto& [path, bytes] : c.files) {
      if (path.ends_with("/")) {
        std::filesystem::create_directories(dir.Path("kfm/" + path));
      } else {
        dir.Write("kfm/" + path, bytes);
      }
    }
    const TagFiles names =
        TagFileNames(dir.Path("kfm"), dir.Path("kfm/kfm.def"));
    const Status status = CheckTagFolderIsZendris(FileSystem::Default(), names);
    if (std::string(c.problem).empty()) {
      EXPECT_OK(status);
    } else {
      EXPECT_TRUE(status.IsUnsafe()) << status.message();
      EXPECT_NE(testing::Slashed(status.message()).find(c.problem),
                std::string::npos)
          << status.message();
    }
  }

  // Looks that fail, at each place in turn.
  testing::TempDir dir;
  dir.Write("kfm/kfm.def", "[Info]\r\nname = kfm\r\n");
  // With no tag definition and no tag system file here, the check has to make each of the looks
  // that fail below. If they all worked, the folder would be refused as unsafe, so an IO error
  // shows that the failed look itself was reported.
  dir.Write("kfm/kfm_tag/kfm.cmd", "mine");
  const TagFiles names = TagFileNames(dir.Path("kfm"), dir.Path("kfm/kfm.def"));
  for (const std::string& failing :
       {names.tag_definition, names.tag_folder, names.tag_system_file}) {
    SCOPED_TRACE(failing);
    testing::FaultyFileSystem fs;
    fs.FailStatsWhere([&](const std::string& path) { return path == failing; });
    const Status status = CheckTagFolderIsZendris(fs, names);
    EXPECT_TRUE(status.IsIOError()) << status.message();
  }
  testing::FaultyFileSystem unlistable;
  // The listing is what tells an empty folder or a leftover temporary file from the user's files,
  // so without it the owner cannot be decided.
  unlistable.FailListingsWhere(
      [&](const std::string& path) { return path == names.tag_folder; });
  EXPECT_TRUE(CheckTagFolderIsZendris(unlistable, names).IsIOError());
}

TEST(TagDefFilesTest, HeadingThenOneLinePerCharacter) {
  std::string text;
  // The heading is written while the text is still empty, and each entry puts its line break
  // before itself, so the text ends without one.
  AddTagDefEntry(text, TagDefEntry("kai", "kai"));
  AddTagDefEntry(text, TagDefEntry("kai", "kai2"));
  AddTagDefEntry(text, TagDefEntry("kai2", "Kai EX"));
  EXPECT_EQ(text,
            ";Tag def files...ctrl + c to copy\r\nkai/kai_tag.def\r\n"
            "kai/kai2_tag.def\r\nkai2/Kai EX_tag.def");
}

}  // namespace
}  // namespace zendri
