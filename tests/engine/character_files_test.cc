/*
 * Checks how a character's definition file becomes the set of files it names: which are found, how
 * often each is read and in what order their texts are handed out for scanning. The tests build a
 * small character in a temporary folder, or copy a real one, and load it through a file system
 * that counts reads and can be told to fail. Texts for the state scan come as cns, st, then the
 * numbered st keys; the variable scan puts the command file ahead of them. Absent or empty files
 * drop out of both lists, while a failing read or stat fails the whole load.
 */
#include "engine/character_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/file_system.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

class CharacterFilesTest : public ::testing::Test {
 protected:
  // Every call writes the same kfm.def, so a second call in one test replaces the definition while
  // the other files in the folder stay.
  Result<CharacterFiles> Read(const std::string& def_text) {
    dir_.Write("kfm/kfm.def", def_text);
    return CharacterFiles::Read(fs_, dir_.Path("kfm"),
                                dir_.Path("kfm/kfm.def"));
  }

  testing::TempDir dir_;
  // Read counts and faults live as long as the fixture object, which gtest makes anew for each
  // test, so no test sees another's.
  testing::FaultyFileSystem fs_;
};

// Here kfm.cns is named three times, by cns, st and st2, and must still cost a single read.
TEST_F(CharacterFilesTest, ReadsEachNamedFileOnce) {
  dir_.Write("kfm/kfm.cns", "[Statedef 0]\r\nvar(10)");
  dir_.Write("kfm/kfm.cmd", "[Statedef -1]\r\nvar(11)");
  dir_.Write("kfm/kfm.air", "[Begin Action 0]");
  dir_.Write("kfm/more.st", "[Statedef 200]");
  Result<CharacterFiles> files = Read(
      "[Files]\r\ncmd = kfm.cmd\r\ncns = kfm.cns\r\nst = kfm.cns\r\n"
      "st1 = more.st\r\nst2 = kfm.cns\r\nanim = kfm.air\r\n");
  ASSERT_OK(files);

  for (const std::string& path : fs_.ReadPaths()) {
    EXPECT_EQ(fs_.ReadsOf(path), 1) << path;
  }
  // The loop above would also pass with no paths at all; this count rules that out.
  EXPECT_EQ(fs_.ReadPaths().size(), 5u);  // the definition and four files
  EXPECT_EQ(files->highest_state_file_number(), 2);
  EXPECT_EQ(files->states().value, "kfm.cns");
  EXPECT_TRUE(files->states().exists);
  EXPECT_EQ(files->TextOf(files->states()), "[Statedef 0]\r\nvar(10)");
  EXPECT_EQ(files->TextOf(files->cns()), "[Statedef 0]\r\nvar(10)");
  EXPECT_EQ(files->TextOf(files->command()), "[Statedef -1]\r\nvar(11)");
  EXPECT_EQ(files->TextOf(files->animation()), "[Begin Action 0]");
  EXPECT_TRUE(files->cns_is_states_file());
  // The list follows the keys, not the distinct files: cns, st, st1, st2. A file named by three
  // keys therefore appears three times.
  EXPECT_EQ(files->StateScanTexts(),
            (std::vector<std::string_view>{
                "[Statedef 0]\r\nvar(10)", "[Statedef 0]\r\nvar(10)",
                "[Statedef 200]", "[Statedef 0]\r\nvar(10)"}));
  // One command text and the four state texts above make five.
  EXPECT_EQ(files->VarScanTexts().size(), 5u);
  EXPECT_EQ(files->VarScanTexts().front(), "[Statedef -1]\r\nvar(11)");
}

// Only the lookup on disk ignores letter case and the kind of slash. The stored value keeps the
// definition's spelling, less the quotes, the trailing blanks and the comment after the semicolon.
TEST_F(CharacterFilesTest, FindsFilesWhateverTheSeparatorAndLetterCase) {
  dir_.Write("kfm/States/System.st", "[Statedef 1]");
  dir_.Write("kfm/data/kfm.cmd", "cmd");
  dir_.Write("kfm/kfm.air", "air");
  Result<CharacterFiles> files = Read(
      "[Files]\r\nst = states\\SYSTEM.ST\r\ncmd = \"DATA/Kfm.Cmd\" ;x\r\n"
      "anim = kfm.air \r\n");
  ASSERT_OK(files);
  EXPECT_TRUE(files->states().exists);
  EXPECT_EQ(files->states().value, "states\\SYSTEM.ST");
  EXPECT_EQ(files->TextOf(files->states()), "[Statedef 1]");
  EXPECT_EQ(files->command().value, "DATA/Kfm.Cmd");
  EXPECT_EQ(files->TextOf(files->command()), "cmd");
  EXPECT_EQ(files->TextOf(files->animation()), "air");
  EXPECT_EQ(files->StateScanTexts(),
            std::vector<std::string_view>{"[Statedef 1]"});
  EXPECT_EQ(files->VarScanTexts().front(), "cmd");
}

// A byte order mark directly before [Files] must not hide the section, or neither file would be
// found.
TEST_F(CharacterFilesTest, DefinitionWithByteOrderMarkAndLfLineEnds) {
  dir_.Write("kfm/kfm.cns", "\xEF\xBB\xBF[Statedef 7]\n");
  dir_.Write("kfm/kfm.cmd", "c");
  Result<CharacterFiles> files =
      Read("\xEF\xBB\xBF[Files]\nst = kfm.cns\ncmd = kfm.cmd\n");
  ASSERT_OK(files);
  EXPECT_EQ(files->states().value, "kfm.cns");
  // The text is handed out byte for byte, so the mark and the bare line feed are still there.
  EXPECT_EQ(files->TextOf(files->states()), "\xEF\xBB\xBF[Statedef 7]\n");
  EXPECT_EQ(files->TextOf(files->command()), "c");
}

TEST_F(CharacterFilesTest, ScansFilesTheFileNameCutWouldMiss) {
  dir_.Write("kfm/add004basic.reb1", "[Statedef 4501]");
  dir_.Write("kfm/kfm.st", "[Statedef 4502]");
  dir_.Write("kfm/common1.cns", "[Statedef 4503]");
  dir_.Write("kfm/kfm.cmdx", "var(10)");
  // The definition names st before cns, yet the cns text comes first below: the order comes from
  // the keys, not from the lines.
  Result<CharacterFiles> files = Read(
      "[Files]\r\nst = \"kfm.st\" ; states\r\ncns = common1.cnsx\r\n"
      "st1 = add004basic.reb1\r\ncmd = kfm.cmdx\r\n");
  ASSERT_OK(files);
  // common1.cnsx is cut to common1.cns, which exists; kfm.cmdx keeps its x
  // only through the states cleaning.
  EXPECT_EQ(files->StateScanTexts(),
            (std::vector<std::string_view>{"[Statedef 4503]", "[Statedef 4502]",
                                           "[Statedef 4501]"}));
  EXPECT_EQ(files->VarScanTexts().front(), "var(10)");
  EXPECT_EQ(files->states().value, "kfm.st");
  EXPECT_TRUE(files->states().exists);
}

TEST_F(CharacterFilesTest, MissingAndEmptyFilesContributeNothing) {
  dir_.Write("kfm/empty.st", "");
  dir_.Write("kfm/st3.st", "[Statedef 3]");
  dir_.Write("kfm/st14.st", "[Statedef 14]");
  dir_.Write("kfm/kfm.air", "");
  Result<CharacterFiles> files = Read(
      "[Files]\r\nst = empty.st\r\ncns = gone.cns\r\nst1 = gone.st\r\n"
      "st3 = st3.st\r\nst14 = st14.st\r\nanim = kfm.air\r\n");
  ASSERT_OK(files);
  // The missing st1 and the unnamed st2 do not end the search, so st3 still counts; st14 exists
  // but is not taken as a state file, so the highest number stays 3.
  EXPECT_EQ(files->highest_state_file_number(), 3);
  EXPECT_FALSE(files->states().exists);
  EXPECT_FALSE(files->animation().exists);
  EXPECT_FALSE(files->command().exists);
  EXPECT_EQ(files->command().path, "");
  EXPECT_EQ(files->TextOf(files->command()), "");
  EXPECT_EQ(files->StateScanTexts(),
            std::vector<std::string_view>{"[Statedef 3]"});
  // With no cmd line and only st3 having text, a single entry is left, without an empty
  // placeholder for the command.
  EXPECT_EQ(files->VarScanTexts().size(), 1u);
  // The empty file is ruled out without a read, not read and then dropped.
  EXPECT_EQ(fs_.ReadsOf(dir_.Path("kfm/empty.st")), 0);
}

TEST_F(CharacterFilesTest, ReadsMayFollowRelativePathsOutOfTheFolder) {
  dir_.Write("common/shared.cns", "[Statedef 4501]");
  Result<CharacterFiles> files =
      Read("[Files]\r\ncns = ../common/shared.cns\r\n");
  ASSERT_OK(files);
  EXPECT_EQ(files->StateScanTexts(),
            std::vector<std::string_view>{"[Statedef 4501]"});
}

TEST_F(CharacterFilesTest, CnsDifferingOnlyInLetterCaseIsTheStatesFile) {
  dir_.Write("kfm/kfm.cns", "x");
  Result<CharacterFiles> same =
      Read("[Files]\r\ncns = KFM.cns\r\nst = kfm.CNS\r\n");
  ASSERT_OK(same);
  EXPECT_TRUE(same->cns_is_states_file());
  // The file name is the same but the folder differs, so the two values name different files.
  Result<CharacterFiles> other =
      Read("[Files]\r\ncns = kfm.cns\r\nst = data/kfm.cns\r\n");
  ASSERT_OK(other);
  EXPECT_FALSE(other->cns_is_states_file());
}

TEST_F(CharacterFilesTest, ReadFailuresNameTheFile) {
  dir_.Write("kfm/kfm.cns", "x");
  fs_.FailReadsOf(dir_.Path("kfm/kfm.cns"));
  Result<CharacterFiles> files = Read("[Files]\r\nst = kfm.cns\r\n");
  ASSERT_FALSE(files.ok());
  EXPECT_TRUE(files.status().IsIOError());
  EXPECT_NE(files.status().message().find(dir_.Path("kfm/kfm.cns")),
            std::string::npos);

  fs_.FailReadsOf(dir_.Path("kfm/kfm.def"));
  // This definition names no files, so the error can only come from reading the definition itself.
  files = Read("[Files]\r\n");
  ASSERT_FALSE(files.ok());
  EXPECT_TRUE(files.status().IsIOError());

  // An absent definition is reported as not found, distinct from one that exists but cannot be
  // read.
  Result<CharacterFiles> missing =
      CharacterFiles::Read(fs_, dir_.Path("kfm"), dir_.Path("kfm/none.def"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.status().IsNotFound());

  // A named file the system cannot be asked about is an error, not a
  // missing file that would skip the character as "missing".
  fs_.ClearFaults();
  // The file really is there, so the error expected below comes from the failing stat alone.
  dir_.Write("kfm/kfm.cmd", "[Statedef -1]");
  fs_.FailStatsWhere(
      [](const std::string& path) { return path.ends_with("kfm.cmd"); });
  files = Read("[Files]\r\nst = kfm.cns\r\ncmd = kfm.cmd\r\n");
  ASSERT_FALSE(files.ok());
  EXPECT_TRUE(files.status().IsIOError());
  // Both sides are brought to one kind of slash, since the path in the message may be joined
  // differently from the test's.
  EXPECT_NE(testing::Slashed(files.status().message())
                .find(testing::Slashed(dir_.Path("kfm/kfm.cmd"))),
            std::string::npos)
      << files.status().message();
}

TEST_F(CharacterFilesTest, RealCharacterWithStatesInASubfolder) {
  ZENDRI_REQUIRE_SHARED_DATA();
  ASSERT_TRUE(testing::CopySharedCharacters(dir_.path(), "Iori Orochi"));
  const std::string folder = dir_.Path("Iori Orochi");
  Result<CharacterFiles> files =
      CharacterFiles::Read(fs_, folder, folder + "/Iori Orochi.def");
  ASSERT_OK(files);
  // The same number as the st1 to st6 counted below.
  EXPECT_EQ(files->highest_state_file_number(), 6);
  EXPECT_TRUE(files->states().exists);
  EXPECT_TRUE(files->command().exists);
  EXPECT_TRUE(files->animation().exists);
  // cns, st and st1..st6 all exist.
  EXPECT_EQ(files->StateScanPaths().size(), 8u);
  for (const std::string& path : fs_.ReadPaths()) {
    EXPECT_EQ(fs_.ReadsOf(path), 1) << path;
  }
}

}  // namespace
}  // namespace zendri
