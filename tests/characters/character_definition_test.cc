/*
 * Checks how a character definition is read: whether it counts as a character, which name it
 * shows, and how many numbered state files it has. Tables of small definitions go through the
 * functions that take an IniFile, then one real file goes through those that take a path. The
 * extension helper is tested on plain strings at the end.
 */
#include "characters/character_definition.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "support/test_support.h"

namespace zendri {
namespace {

struct DefinitionCase {
  const char* label;
  const char* bytes;
  bool is_character;
  // The raw name has lost only quotes that enclose the whole value. With a remark after them, as
  // in "K.F.M." ;shown, quotes and remark both stay until the clean name is made.
  const char* raw_display_name;
  const char* clean_display_name;
};

TEST(CharacterDefinitionTest, NameDecidesAndDisplayNameFallsBackToIt) {
  const DefinitionCase kCases[] = {
      {"plain name", "[Info]\r\nname = Kung Fu Man\r\n", true, "Kung Fu Man",
       "Kung Fu Man"},
      {"quoted name", "[Info]\r\nname = \"Kung Fu Man\"\r\n", true,
       "Kung Fu Man", "Kung Fu Man"},
      {"displayname wins", "[Info]\r\nname=kfm\r\ndisplayname=K.F.M.\r\n", true,
       "K.F.M.", "K.F.M."},
      {"quoted displayname with remark",
       "[Info]\r\nname=kfm\r\ndisplayname = \"K.F.M.\" ;shown\r\n", true,
       "\"K.F.M.\" ;shown", "K.F.M."},
      {"cut before the last semicolon",
       "[Info]\r\nname=kfm\r\ndisplayname=A;B;C\r\n", true, "A;B;C", "A;B"},
      {"displayname only a remark is still taken",
       "[Info]\r\nname=kfm\r\ndisplayname=;nothing here\r\n", true,
       ";nothing here", ""},
      {"empty displayname falls back", "[Info]\r\nname=kfm\r\ndisplayname=\r\n",
       true, "kfm", "kfm"},
      {"displayname without name", "[Info]\r\ndisplayname=K.F.M.\r\n", false,
       "K.F.M.", "K.F.M."},
      {"empty name", "[Info]\r\nname =\r\n", false, "", ""},
      {"name in another section", "[Data]\r\nname=kfm\r\n", false, "", ""},
      {"a stage that names itself counts",
       "[Info]\r\nname=Temple\r\n[Camera]\r\nstartx=0\r\n[BG 1]\r\n", true,
       "Temple", "Temple"},
      {"keys in any case", "[INFO]\r\nNAME=kfm\r\nDisplayName=Kfm\r\n", true,
       "Kfm", "Kfm"},
      {"name with tabs and quotes", "[Info]\r\nname=\t\"Iori\tYagami\"\r\n",
       true, "Iori\tYagami", "IoriYagami"},
  };
  for (const DefinitionCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const IniFile definition{std::string(c.bytes)};
    EXPECT_EQ(IsCharacterDefinition(definition), c.is_character);
    EXPECT_EQ(ReadDisplayName(definition), c.raw_display_name);
    EXPECT_EQ(CleanDisplayName(definition), c.clean_display_name);
  }
}

TEST(CharacterDefinitionTest, HighestStateFileNumber) {
  const struct {
    const char* files;
    int expected;
  } kCases[] = {
      {"st1=a.st\r\nst2=b.st\r\nst3=c.st\r\n", 3},
      {"st13=m.st\r\n", 13},
      {"st=a.st\r\nst14=n.st\r\n", 0},
      {"st1=a.st\r\nst4=d.st\r\n", 4},
      {"st1=a.st\r\nst5=\r\n", 1},
      {"ST7=g.st\r\n", 7},
      {"", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.files);
    const IniFile definition("[Info]\r\nname=x\r\n[Files]\r\n" +
                             std::string(c.files));
    EXPECT_EQ(HighestStateFileNumber(definition), c.expected);
  }
}

TEST(CharacterDefinitionTest, FilesOnDisk) {
  testing::TempDir dir;
  // Only st2 is set, so the expected 2 is the number in the key and not a count of state files,
  // which would be 1.
  dir.Write("kfm/kfm.def",
            "[Info]\r\nname=\"Kung Fu Man\"\r\n[Files]\r\nst2=x.st\r\n");
  FileSystem& fs = FileSystem::Default();
  EXPECT_TRUE(IsCharacterDefinition(fs, dir.Path("kfm/kfm.def")));
  EXPECT_EQ(ReadDisplayName(fs, dir.Path("kfm/kfm.def")), "Kung Fu Man");
  EXPECT_EQ(HighestStateFileNumber(fs, dir.Path("kfm/kfm.def")), 2);

  // A definition that cannot be read has no keys.
  for (const std::string& path :
       {dir.Path("kfm/missing.def"), dir.Path("kfm")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(IsCharacterDefinition(fs, path));
    EXPECT_EQ(ReadDisplayName(fs, path), "");
    EXPECT_EQ(HighestStateFileNumber(fs, path), 0);
  }
}

TEST(CharacterDefinitionTest, FileExtension) {
  const struct {
    const char* path;
    const char* expected;
  } kCases[] = {
      {"C:\\a\\b.def", "def"},
      {"/chars/kfm/KFM.DEF", "DEF"},
      {"x.y.cns", "cns"},
      {"kfm.st1", "st1"},
      {"a.b", "b"},
      {"anim.abcd", "abcd"},
      {"readme", "Unknown"},
      {"movie.mpeg4", "Unknown"},
      {"kfm.def.", "def."},  // the last character is never taken for the dot
      {"", "Unknown"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FileExtension(c.path), c.expected) << c.path;
  }
}

}  // namespace
}  // namespace zendri
