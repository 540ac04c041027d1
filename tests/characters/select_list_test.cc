/*
 * Tests the marked block of lines kept inside the game's select.def: lines are added for tag
 * definitions and taken out once those are gone, while the rest of the file keeps its bytes.
 * Adding is tried on a table of texts with both LF and CR LF, then against links, permissions,
 * failing writes and a lock held by another thread. Removal uses a fixture with two folders, one
 * for the characters and one for the list, because it decides by looking at the characters' files.
 * Whenever a change is refused, the list must stay as it was.
 */
#include "characters/select_list.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/folder_lock.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "support/faulty_file_system.h"
#include "support/line_ends.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::FaultyFileSystem;
using testing::TempDir;

const std::string kStart(kSelectBlockStart);
const std::string kEnd(kSelectBlockEnd);

using testing::WithLineEnds;

// A select.def shaped like the game's own: remarks above the section, the
// entries, and remark lines that introduce the next section.
constexpr char kSelect[] =
    "; Character and stage selection list\n"
    "[Characters]\n"
    "; Insert your characters below.\n"
    "kfm, stages/kfm.def\n"
    "\n"
    "Ryu\\ryu.def, random, order=2\n"
    "\n"
    ";-------------------------------\n"
    "[ExtraStages]\n"
    "stages/kfm.def\n";

// One row of the table: a text, the lines asked for, and what must come of them in the file and in
// the returned lists.
struct AddCase {
  const char* name;
  std::string before;  // LF line ends; each case runs with LF and CR LF
  // May hold remark lines, which are neither put into the block nor reported in a list.
  std::vector<std::string> lines;
  std::string after;  // "" for: the file is not changed
  // This list and the next carry the spelling of the request with the blanks around it cut:
  // KFM\KFM_tag.def is reported so, though the file has kfm/kfm_tag.def.
  std::vector<std::string> added;
  std::vector<std::string> already_listed;
};

// The block goes below the last entry of the first [Characters] section, or below its header when
// it has no entry. In the first row that is right after Ryu, so the blank line and the remark that
// introduce [ExtraStages] stay with that section. Lines are matched by their character field,
// whatever the letter case, slashes or quotes, and only within that first section: ryu, listed in
// a second one, is still added.
std::vector<AddCase> AddCases() {
  return {
      {"NewBlockAfterTheLastEntry",
       kSelect,
       {";Tag def files...ctrl + c to copy", "kfm/kfm_tag.def",
        "Rook/Rook_tag.def"},
       "; Character and stage selection list\n"
       "[Characters]\n"
       "; Insert your characters below.\n"
       "kfm, stages/kfm.def\n"
       "\n"
       "Ryu\\ryu.def, random, order=2\n" +
           kStart + "\nkfm/kfm_tag.def\nRook/Rook_tag.def\n" + kEnd +
           "\n"
           "\n"
           ";-------------------------------\n"
           "[ExtraStages]\n"
           "stages/kfm.def\n",
       {"kfm/kfm_tag.def", "Rook/Rook_tag.def"},
       {}},
      {"IntoTheExistingBlockNeverTwice",
       "[Characters]\nkfm\n" + kStart + "\nkfm/kfm_tag.def\n" + kEnd +
           "\n; mine\n",
       {"KFM\\KFM_tag.def", "ember/ember_tag.def"},
       "[Characters]\nkfm\n" + kStart +
           "\nkfm/kfm_tag.def\nember/ember_tag.def\n" + kEnd + "\n; mine\n",
       {"ember/ember_tag.def"},
       {"KFM\\KFM_tag.def"}},
      {"ALineAskedForTwiceIsAddedOnce",
       "[Characters]\nkfm\n",
       {"moss/moss_tag.def", " moss/moss_tag.def "},
       "[Characters]\nkfm\n" + kStart + "\nmoss/moss_tag.def\n" + kEnd + "\n",
       {"moss/moss_tag.def"},
       {"moss/moss_tag.def"}},
      {"ALineListedOutsideTheBlockIsNotAdded",
       "[Characters]\n\"Kfm/KFM_Tag.def\", stages/kfm.def ; mine\n",
       {"kfm/kfm_tag.def"},
       "",
       {},
       {"kfm/kfm_tag.def"}},
      {"ASectionWithoutEntriesGetsTheBlockBelowItsHeader",
       "[Options]\nx = 1\n[characters]\n; none yet\n\n[ExtraStages]\n",
       {"kfm/kfm_tag.def"},
       "[Options]\nx = 1\n[characters]\n" + kStart + "\nkfm/kfm_tag.def\n" +
           kEnd + "\n; none yet\n\n[ExtraStages]\n",
       {"kfm/kfm_tag.def"},
       {}},
      {"AFileEndingWithoutALineEndStillEndsWithoutOne",
       "[Characters]\nkfm",
       {"kfm/kfm_tag.def"},
       "[Characters]\nkfm\n" + kStart + "\nkfm/kfm_tag.def\n" + kEnd,
       {"kfm/kfm_tag.def"},
       {}},
      {"AByteOrderMarkBeforeTheHeader",
       "\xEF\xBB\xBF[Characters]\nkfm\n",
       {"kfm/kfm_tag.def"},
       "\xEF\xBB\xBF[Characters]\nkfm\n" + kStart + "\nkfm/kfm_tag.def\n" +
           kEnd + "\n",
       {"kfm/kfm_tag.def"},
       {}},
      {"OnlyTheFirstCharactersSectionCounts",
       "[Characters]\nkfm\n[Characters]\nryu\n",
       {"ryu", "kfm/kfm_tag.def"},
       "[Characters]\nkfm\n" + kStart + "\nryu\nkfm/kfm_tag.def\n" + kEnd +
           "\n[Characters]\nryu\n",
       {"ryu", "kfm/kfm_tag.def"},
       {}},
  };
}

TEST(AddToSelectListTest, AddsIntoOneMarkedBlockAndKeepsEveryOtherByte) {
  for (const AddCase& c : AddCases()) {
    for (std::string_view eol : {std::string_view("\n"), kCrLf}) {
      SCOPED_TRACE(std::string(c.name) + (eol == "\n" ? " (LF)" : " (CR LF)"));
      TempDir dir;
      const std::string before = WithLineEnds(c.before, eol);
      dir.Write("select.def", before);
      const std::string path = dir.Path("select.def");

      Result<SelectListChange> change =
          AddToSelectList(FileSystem::Default(), path, c.lines);
      ASSERT_OK(change);
      EXPECT_EQ(change->added, c.added);
      EXPECT_EQ(change->already_listed, c.already_listed);
      EXPECT_TRUE(change->passed_over.empty());
      // A request that adds nothing must not leave a backup either.
      if (c.after.empty()) {
        EXPECT_FALSE(change->changed());
        EXPECT_EQ(dir.Read("select.def"), before);
        EXPECT_FALSE(dir.Exists("select.def.zendri-backup"));
      } else {
        EXPECT_EQ(dir.Read("select.def"), WithLineEnds(c.after, eol));
        EXPECT_EQ(change->backup_path, SelectBackupPath(path));
        EXPECT_EQ(dir.Read("select.def.zendri-backup"), before);
      }
    }
  }
}

TEST(AddToSelectListTest, AFileWithoutLineEndsGetsCrLf) {
  TempDir dir;
  // There is no line end to copy here, so CR LF is used. The text had none at its end, and so the
  // block's last line gets none.
  dir.Write("select.def", "[Characters]");
  ASSERT_OK(AddToSelectList(FileSystem::Default(), dir.Path("select.def"),
                            {"kfm/kfm_tag.def"}));
  EXPECT_EQ(dir.Read("select.def"),
            "[Characters]\r\n" + kStart + "\r\nkfm/kfm_tag.def\r\n" + kEnd);
}

TEST(AddToSelectListTest, LinesTheGameCannotReadArePassedOverWithAReason) {
  TempDir dir;
  dir.Write("select.def", "[Characters]\r\n");
  // Each bad line holds something the game would read otherwise: a comma ends the field, a
  // semicolon starts a remark, a bracket in front opens a section, a CR ends the line. They do not
  // stop the one good line from going in.
  Result<SelectListChange> change =
      AddToSelectList(FileSystem::Default(), dir.Path("select.def"),
                      {"a,b/a,b_tag.def", "c/c;d_tag.def", "[x]/x_tag.def",
                       "ok/ok_tag.def", "e\rf/ef_tag.def"});
  ASSERT_OK(change);
  EXPECT_EQ(change->added, std::vector<std::string>{"ok/ok_tag.def"});
  // The order of the request is kept without the good line, so the fifth request stands at index
  // 3.
  ASSERT_EQ(change->passed_over.size(), 4u);
  EXPECT_EQ(change->passed_over[0].line, "a,b/a,b_tag.def");
  EXPECT_NE(change->passed_over[0].reason.find("comma"), std::string::npos);
  EXPECT_NE(change->passed_over[1].reason.find("remark"), std::string::npos);
  EXPECT_NE(change->passed_over[2].reason.find("section"), std::string::npos);
  EXPECT_NE(change->passed_over[3].reason.find("line break"),
            std::string::npos);
}

TEST(AddToSelectTextTest, MixedLineEndsComeBackAsTheyWere) {
  // The file's first line end is a lone CR, and an LF follows the place of
  // the block: the block must not end in a CR that joins that LF.
  const std::string before = "[Characters]\rkfm\n\n[ExtraStages]\n";
  // The block's lines end in CR like the file's first line, but its last one ends in CR LF. After
  // a bare CR there, the LF of the blank line would be read as part of the same line end, and the
  // blank line would be lost.
  Result<SelectEdit> added =
      AddToSelectText("select.def", before, {"kfm/kfm_tag.def"});
  ASSERT_OK(added);
  ASSERT_TRUE(added->bytes.has_value());
  EXPECT_EQ(*added->bytes, "[Characters]\rkfm\n" + kStart +
                               "\rkfm/kfm_tag.def\r" + kEnd +
                               "\r\n\n[ExtraStages]\n");
  // The predicate gives up every line. The emptied block must go together with its markers and
  // their line ends, which leaves the first text byte for byte.
  Result<SelectEdit> removed = RemoveFromSelectText(
      "select.def", *added->bytes, [](std::string_view) { return true; });
  ASSERT_OK(removed);
  EXPECT_EQ(removed->bytes, std::optional<std::string>(before));
}

TEST(AddToSelectListTest, RefusalsNameTheFileAndChangeNothing) {
  struct Case {
    const char* name;
    std::string bytes;  // "" for: no file
    Status::Code code;
    const char* words;
  };
  // Without exactly one pair of markers in the right order it is unclear where the block lies, so
  // the change is refused before a backup is made.
  const std::vector<Case> cases = {
      {"NoFile", "", Status::Code::kNotFound, "no such file"},
      {"NoCharactersSection", "[Options]\r\n[ExtraStages]\r\n",
       Status::Code::kMalformed, "no [Characters] section"},
      {"BlockWithoutItsLastLine",
       "[Characters]\r\n" + kStart + "\r\nkfm/kfm_tag.def\r\n",
       Status::Code::kMalformed, "has no last line"},
      {"BlockWithoutItsFirstLine",
       "[Characters]\r\nkfm/kfm_tag.def\r\n" + kEnd + "\r\n",
       Status::Code::kMalformed, "no first line"},
      {"BlockTwice",
       "[Characters]\r\n" + kStart + "\r\n" + kEnd + "\r\n" + kStart + "\r\n" +
           kEnd + "\r\n",
       Status::Code::kMalformed, "twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.bytes.empty()) dir.Write("select.def", c.bytes);
    const std::string path = dir.Path("select.def");
    Result<SelectListChange> change =
        AddToSelectList(FileSystem::Default(), path, {"ember/ember_tag.def"});
    ASSERT_FALSE(change.ok());
    EXPECT_EQ(change.status().code(), c.code);
    EXPECT_NE(change.status().message().find(path), std::string::npos)
        << change.status().message();
    EXPECT_NE(change.status().message().find(c.words), std::string::npos)
        << change.status().message();
    if (!c.bytes.empty()) {
      EXPECT_EQ(dir.Read("select.def"), c.bytes);
    }
    EXPECT_FALSE(dir.Exists("select.def.zendri-backup"));
  }
}

TEST(AddToSelectListTest, AFailedWriteLeavesTheFileAsItWas) {
  // A change writes the backup and the list, and each of the two fails in one round. Either way
  // the list keeps its old bytes, and the message names the file that could not be written.
  for (const char* failing : {"select.def.zendri-backup", "select.def"}) {
    SCOPED_TRACE(failing);
    TempDir dir;
    dir.Write("select.def", kSelect);
    const std::string path = dir.Path("select.def");
    const std::string target = dir.Path(failing);
    FaultyFileSystem fs;
    fs.FailWritesWhere([&](const std::string& p) { return p == target; });
    Result<SelectListChange> change =
        AddToSelectList(fs, path, {"kfm/kfm_tag.def"});
    ASSERT_FALSE(change.ok());
    EXPECT_TRUE(change.status().IsIOError());
    EXPECT_NE(change.status().message().find(target), std::string::npos);
    EXPECT_EQ(dir.Read("select.def"), kSelect);
  }
}

// What a killed change left beside select.def (its temporary files and
// its backup's) goes with the next change; other files stay. While another
// run changes it, a change is refused and touches nothing.
TEST(AddToSelectListTest, LeftoversGoAndAChangeUnderWayRefusesAnother) {
  TempDir dir;
  dir.Write("select.def", kSelect);
  const std::string path = dir.Path("select.def");
  // The names come from the function that makes temporary paths, so the test follows a change of
  // their pattern.
  const std::vector<std::string> leftovers = {
      FileNameOfPath(TemporaryPathFor(path)),
      FileNameOfPath(TemporaryPathFor(SelectBackupPath(path)))};
  for (const std::string& name : leftovers) dir.Write(name, "half");
  // Looks like a temporary file but belongs to another list, so cleaning up must go by the list's
  // name and not just by the pattern.
  dir.Write(".other.def.zendri-tmp-1-1", "not select.def's");

  {
    // The first promise tells this thread that the lock attempt is done; the second keeps the
    // other thread, and with it the lock, alive until the refused change has returned.
    std::promise<void> locked, release;
    std::thread other([&] {
      Result<FolderLock> lock = LockFolder(dir.path(), LockWait::kRefuseAtOnce);
      locked.set_value();
      release.get_future().wait();
    });
    locked.get_future().wait();
    Result<SelectListChange> refused =
        AddToSelectList(FileSystem::Default(), path, {"kfm/kfm_tag.def"});
    // Released and joined before the first ASSERT: leaving the block while the thread is still
    // joinable would end the whole program.
    release.set_value();
    other.join();
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.status().message().ends_with(kFolderBusyText));
    EXPECT_EQ(dir.Read("select.def"), kSelect);
    // A refused run must not clean up, as these files may belong to the run that holds the lock.
    for (const std::string& name : leftovers) EXPECT_TRUE(dir.Exists(name));
  }

  ASSERT_OK(AddToSelectList(FileSystem::Default(), path, {"kfm/kfm_tag.def"}));
  for (const std::string& name : leftovers) EXPECT_FALSE(dir.Exists(name));
  EXPECT_TRUE(dir.Exists(".other.def.zendri-tmp-1-1"));
}

TEST(AddToSelectListTest, TheBackupKeepsTheFileAsItWasBeforeTheFirstChange) {
  TempDir dir;
  dir.Write("select.def", kSelect);
  const std::string path = dir.Path("select.def");
  ASSERT_OK(AddToSelectList(FileSystem::Default(), path, {"kfm/kfm_tag.def"}));
  // By now the list already holds the block. A new backup would save that state and lose the file
  // from before the first change, so the old one stays and its path is reported again.
  Result<SelectListChange> second =
      AddToSelectList(FileSystem::Default(), path, {"moss/moss_tag.def"});
  ASSERT_OK(second);
  EXPECT_EQ(second->backup_path, SelectBackupPath(path));
  EXPECT_NE(dir.Read("select.def").find("moss/moss_tag.def"),
            std::string::npos);
  EXPECT_EQ(dir.Read("select.def.zendri-backup"), kSelect);
}

#ifndef _WIN32
TEST(AddToSelectListTest, ABackupOfAPrivateFileIsPrivate) {
  TempDir dir;
  dir.Write("select.def", kSelect);
  const std::string path = dir.Path("select.def");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_OK(AddToSelectList(FileSystem::Default(), path, {"kfm/kfm_tag.def"}));
  struct stat backup, list;
  ASSERT_EQ(::stat(SelectBackupPath(path).c_str(), &backup), 0);
  ASSERT_EQ(::stat(path.c_str(), &list), 0);
  // The mask strips the file type from st_mode. Both files are checked, since a file written anew
  // would otherwise get the process's default mode.
  EXPECT_EQ(backup.st_mode & 07777, 0600u);
  EXPECT_EQ(list.st_mode & 07777, 0600u);
}
#endif

TEST(AddToSelectListTest, ALinkIsWrittenThroughAndStays) {
  // The game's select.def kept elsewhere (a shared copy, a dotfiles
  // folder): the file the link names changes in its own folder.
  TempDir dir;
  dir.Write("kept/select.def", kSelect);
  dir.Write("game/data/readme.txt", "x");
  const std::string path = dir.Path("game/data/select.def");
  // Making a link can need a right that the user lacks, as on Windows.
  if (!testing::MakeSymlink(dir.Path("kept/select.def"), path)) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  ASSERT_OK(AddToSelectList(FileSystem::Default(), path, {"kfm/kfm_tag.def"}));
  // is_symlink looks at the link itself: a rename over this path would have left a plain file
  // here.
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_NE(dir.Read("kept/select.def").find("kfm/kfm_tag.def"),
            std::string::npos);
  EXPECT_EQ(dir.Read("game/data/select.def.zendri-backup"), kSelect);
  // Nothing else appears in either folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("kept")),
                          std::filesystem::directory_iterator()),
            1);
  // The three are readme.txt, the link and the backup, which lies beside the link; no temporary
  // file is left over.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir.Path("game/data")),
                    std::filesystem::directory_iterator()),
      3);
}

TEST(AddToSelectListTest, AReadOnlyFileIsRefusedNotReplaced) {
  // Also when the test runs as root, who could replace it.
  TempDir dir;
  dir.Write("select.def", kSelect);
  const std::string path = dir.Path("select.def");
  // Root may write whatever the bits say, so the refusal has to come from looking at the bits and
  // not from a failed write.
  std::filesystem::permissions(path,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  Result<SelectListChange> change =
      AddToSelectList(FileSystem::Default(), path, {"kfm/kfm_tag.def"});
  // Given back before the first ASSERT, which may leave the test early, so that the temporary
  // folder holds no read-only file when the test ends.
  std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  ASSERT_FALSE(change.ok());
  EXPECT_NE(change.status().message().find(path + ": is read-only"),
            std::string::npos)
      << change.status().message();
  EXPECT_EQ(dir.Read("select.def"), kSelect);
  EXPECT_FALSE(dir.Exists("select.def.zendri-backup"));
}

// A chars folder with three patched characters; tag definitions are
// removed to stand for un-patching.
class RemoveFromSelectListTest : public ::testing::Test {
 protected:
  // Also called by hand at the end of each round in the first test, to put the definitions back
  // for the next text.
  void SetUp() override {
    for (const char* line :
         {"kfm/kfm_tag.def", "ember/ember_tag.def", "Rook/Rook_tag.def"}) {
      // The content matters only in not being empty, as an empty definition counts as gone.
      chars_.Write(line, "[Files]\r\n");
    }
  }
  std::string Chars() const { return chars_.path(); }

  TempDir chars_;
  TempDir data_;
};

TEST_F(RemoveFromSelectListTest, UnpatchingEverythingGivesBackTheOldFile) {
  // These end with or without a line end and hold entries, a bare header, or a header and a
  // remark, so the block lands in a different place and has to be undone in a different way.
  const std::vector<std::string> originals = {
      WithLineEnds(kSelect, "\n"), WithLineEnds(kSelect, kCrLf),
      "[Characters]\r\nkfm", "[Characters]", "[Characters]\n; only\n"};
  for (const std::string& original : originals) {
    SCOPED_TRACE(original);
    data_.Write("select.def", original);
    const std::string path = data_.Path("select.def");
    ASSERT_OK(AddToSelectList(FileSystem::Default(), path,
                              {"kfm/kfm_tag.def", "ember/ember_tag.def"}));
    // An add that did nothing would make the byte comparison below worthless.
    ASSERT_NE(data_.Read("select.def"), original);

    chars_.Write("kfm/kfm_tag.def", "");  // empty counts as gone
    std::filesystem::remove(chars_.Path("ember/ember_tag.def"));
    Result<SelectListChange> change =
        RemoveUnpatchedFromSelectList(FileSystem::Default(), path, Chars());
    ASSERT_OK(change);
    EXPECT_EQ(change->removed, (std::vector<std::string>{
                                   "kfm/kfm_tag.def", "ember/ember_tag.def"}));
    EXPECT_EQ(data_.Read("select.def"), original);
    SetUp();
  }
}

TEST_F(RemoveFromSelectListTest, TakesOutOnlyTheUnpatchedLinesOfTheBlock) {
  const std::string before =
      "[Characters]\r\n"
      "ember/ember_tag.def ; listed by hand\r\n" +
      kStart +
      "\r\n"
      "kfm/kfm_tag.def\r\n"
      "\"EMBER\\ember_tag.def\", stages/x.def\r\n"
      "rook/rook_tag.def\r\n" +
      kEnd + "\r\n[ExtraStages]\r\n";
  data_.Write("select.def", before);
  // Ember is listed both outside and inside the block. Only the inner line may go, and it must be
  // matched despite its capitals, backslash, quotes and the stage behind it; it is then reported
  // as it stood in the file.
  std::filesystem::remove(chars_.Path("ember/ember_tag.def"));
  Result<SelectListChange> change = RemoveUnpatchedFromSelectList(
      FileSystem::Default(), data_.Path("select.def"), Chars());
  ASSERT_OK(change);
  EXPECT_EQ(change->removed,
            std::vector<std::string>{"\"EMBER\\ember_tag.def\", stages/x.def"});
  // The hand-written line outside the block stays; so does Rook, whose
  // name is written in other letter case than the folder.
  EXPECT_EQ(data_.Read("select.def"),
            "[Characters]\r\n"
            "ember/ember_tag.def ; listed by hand\r\n" +
                kStart +
                "\r\n"
                "kfm/kfm_tag.def\r\n"
                "rook/rook_tag.def\r\n" +
                kEnd + "\r\n[ExtraStages]\r\n");
  EXPECT_EQ(data_.Read("select.def.zendri-backup"), before);
}

TEST_F(RemoveFromSelectListTest, ALineWhoseFolderIsMissingIsKept) {
  const std::string before =
      "[Characters]\r\n" + kStart + "\r\ngone/gone_tag.def\r\n" + kEnd + "\r\n";
  data_.Write("select.def", before);
  // SetUp makes no folder called gone. A missing folder does not show that the character was
  // un-patched, so the line stays and is reported as passed over.
  Result<SelectListChange> change = RemoveUnpatchedFromSelectList(
      FileSystem::Default(), data_.Path("select.def"), Chars());
  ASSERT_OK(change);
  EXPECT_TRUE(change->removed.empty());
  ASSERT_EQ(change->passed_over.size(), 1u);
  EXPECT_EQ(change->passed_over[0].line, "gone/gone_tag.def");
  EXPECT_FALSE(change->changed());
  EXPECT_EQ(data_.Read("select.def"), before);
}

TEST_F(RemoveFromSelectListTest, NothingToDoTouchesNothing) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // In the first text zzz has no folder, but its line stands outside a block and so is not looked
  // at.
  const std::vector<Case> cases = {
      {"NoBlock", "[Characters]\r\nkfm\r\nzzz/zzz_tag.def\r\n"},
      {"EveryLineStillPatched",
       "[Characters]\r\n" + kStart + "\r\nkfm/kfm_tag.def\r\n" + kEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_.Write("select.def", c.bytes);
    // No failure is set up; this file system serves to count calls. data_.Write does not go
    // through it, so only the change itself can raise the count.
    FaultyFileSystem fs;
    Result<SelectListChange> change =
        RemoveUnpatchedFromSelectList(fs, data_.Path("select.def"), Chars());
    ASSERT_OK(change);
    EXPECT_FALSE(change->changed());
    EXPECT_EQ(fs.calls().write_file_atomic, 0);
  }
}

TEST_F(RemoveFromSelectListTest, AMissingCharsFolderIsRefusedBeforeReading) {
  data_.Write("select.def", "[Characters]\r\n" + kStart +
                                "\r\nkfm/kfm_tag.def\r\n" + kEnd + "\r\n");
  const std::string missing = chars_.Path("nowhere");
  FaultyFileSystem fs;
  Result<SelectListChange> change =
      RemoveUnpatchedFromSelectList(fs, data_.Path("select.def"), missing);
  ASSERT_FALSE(change.ok());
  EXPECT_TRUE(change.status().IsNotFound());
  EXPECT_NE(change.status().message().find(missing), std::string::npos);
  // Zero reads show that the folder is checked before the list is opened.
  EXPECT_EQ(fs.calls().read_file, 0);
  EXPECT_EQ(fs.calls().write_file_atomic, 0);
}

TEST(SelectEntryKeyTest, ComparesTheCharacterFieldOnly) {
  struct Case {
    const char* line;
    const char* key;
  };
  // The key is the first field in lower case with forward slashes, without the quotes and blanks
  // around it; in the second case the stage and the remark fall away. A remark or blank line has
  // the empty key and so stands for no character.
  const Case cases[] = {
      {"kfm/kfm_tag.def", "kfm/kfm_tag.def"},
      {"  KFM\\Kfm_Tag.def , stages/x.def ; remark", "kfm/kfm_tag.def"},
      {"\"B. B. Hood/B. B. Hood_tag.def\"", "b. b. hood/b. b. hood_tag.def"},
      {"; kfm/kfm_tag.def", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectEntryKey(c.line), c.key) << c.line;
  }
}

TEST(FindTagDefinitionLinesTest, ListsEachFoldersTagDefinitionsInListOrder) {
  TempDir chars;
  // Only files exactly one folder down count, if their names end in _tag.def in any letter case.
  // That leaves out top_tag.def, which lies too high, deep_tag.def, which lies too deep, and
  // kfm_tag, which is a folder.
  chars.Write("zed/zed_tag.def", "x");
  chars.Write("Kfm/kfm.def", "x");
  chars.Write("Kfm/kfm_tag.def", "x");
  chars.Write("Kfm/KFM2_TAG.DEF", "x");
  chars.Write("Kfm/kfm_tag/tag_system.cns", "x");
  chars.Write("ember/deeper/deep_tag.def", "x");
  chars.Write("top_tag.def", "x");
  Result<std::vector<std::string>> lines =
      FindTagDefinitionLines(FileSystem::Default(), chars.path());
  ASSERT_OK(lines);
  // The order is sorted, not the order of writing: KFM2_TAG.DEF comes before kfm_tag.def, as the
  // digit 2 sorts before the underscore, and zed comes last though it was written first.
  EXPECT_EQ(*lines,
            (std::vector<std::string>{"Kfm/KFM2_TAG.DEF", "Kfm/kfm_tag.def",
                                      "zed/zed_tag.def"}));

  // A missing folder must give an error, so that it can't be taken for one without tag
  // definitions.
  Result<std::vector<std::string>> missing =
      FindTagDefinitionLines(FileSystem::Default(), chars.Path("none"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.status().IsNotFound());
}

}  // namespace
}  // namespace zendri
