/*
 * Exercises the default file system against real files in a temporary folder, then the path lookup
 * built on top of it. Reads, atomic writes, removals and listings are judged by the status they
 * return and by what is left on disk afterwards, since a failed call must leave the old state
 * whole. Lookup is tested on a tree whose names differ only in case or trailing blanks.
 * FaultyFileSystem serves both to count calls and to make chosen ones fail.
 */
#include "foundation/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using ::zendri::testing::FaultyFileSystem;
using ::zendri::testing::TempDir;

// Sorts the names so that a test can compare them whatever order the listing came in. A failed
// listing is recorded as a test failure and gives an empty list, because ASSERT macros cannot be
// used in a function that returns a value.
std::vector<std::string> Names(FileSystem& fs, const std::string& folder) {
  std::vector<std::string> names;
  Result<std::vector<DirEntry>> listing = fs.ListDirectory(folder);
  EXPECT_TRUE(listing.ok()) << listing.status().ToString();
  if (!listing.ok()) return names;
  for (const DirEntry& entry : *listing) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own temporary folder,
// while the default file system is shared.
class FileSystemTest : public ::testing::Test {
 protected:
  FileSystem& fs_ = FileSystem::Default();
  TempDir dir_;
};

TEST_F(FileSystemTest, ReadsWholeFilesAsBytes) {
  // The explicit length of 7 keeps the bytes after the embedded NUL; built from the bare literal,
  // the string would end after 4. The \r\n pair would show up any text-mode translation.
  const std::string bytes("a\r\nb\0c\xFF", 7);
  dir_.Write("kfm.cmd", bytes);
  Result<std::string> read = fs_.ReadFile(dir_.Path("kfm.cmd"));
  ASSERT_OK(read);
  EXPECT_EQ(*read, bytes);

  dir_.Write("empty.cns", "");
  read = fs_.ReadFile(dir_.Path("empty.cns"));
  ASSERT_OK(read);
  EXPECT_EQ(*read, "");
}

TEST_F(FileSystemTest, ReadsLargeFiles) {
  // The odd 3 bytes past 20 MiB keep the end of the file off a round buffer boundary.
  std::string big(20 * 1024 * 1024 + 3, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  dir_.Write("big.air", big);
  Result<std::string> read = fs_.ReadFile(dir_.Path("big.air"));
  ASSERT_OK(read);
  // Compared as a bool so that a mismatch does not print 20 MiB of bytes.
  EXPECT_TRUE(*read == big);
}

#ifndef _WIN32
// Links, FIFOs, devices, modes and a case-sensitive disk are POSIX things;
// file_system_windows_test.cc covers the Windows file system.
TEST_F(FileSystemTest, ReadRefusesWhatIsNotAFile) {
  Result<std::string> missing = fs_.ReadFile(dir_.Path("none.cns"));
  EXPECT_TRUE(missing.status().IsNotFound()) << missing.status().ToString();
  EXPECT_NE(missing.status().message().find("none.cns"), std::string::npos);

  // none.cns does not exist, so here a parent is missing; that counts as not found too, not as an
  // I/O error.
  Result<std::string> under_file = fs_.ReadFile(dir_.Path("none.cns/x"));
  EXPECT_TRUE(under_file.status().IsNotFound());

  ASSERT_EQ(::mkdir(dir_.Path("folder").c_str(), 0777), 0);
  Result<std::string> folder = fs_.ReadFile(dir_.Path("folder"));
  EXPECT_TRUE(folder.status().IsIOError()) << folder.status().ToString();

  // /dev/zero never reports an end, so a read that went by content alone would not finish.
  Result<std::string> device = fs_.ReadFile("/dev/zero");
  EXPECT_TRUE(device.status().IsIOError());
  EXPECT_NE(device.status().message().find("not a regular file"),
            std::string::npos);
}

TEST_F(FileSystemTest, ReadOfAFifoFailsWithoutWaitingForAWriter) {
  const std::string fifo = dir_.Path("kfm.cmd");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(::symlink(fifo.c_str(), dir_.Path("link.cmd").c_str()), 0);
  for (const std::string& path : {fifo, dir_.Path("link.cmd")}) {
    // The read runs on a thread of its own because opening a FIFO for reading normally waits for a
    // writer, which would hang the whole test run.
    auto read = std::async(std::launch::async,
                           [this, &path] { return fs_.ReadFile(path); });
    // ADD_FAILURE records the problem without leaving the test. Leaving early would not help: the
    // destructor of a future from std::async waits for its thread, so the reader has to be
    // released first.
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "reading " << path << " blocks";
      // Release the blocked reader so the test can end.
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      // Closing the only writer gives the reader an end of file, so get() below can return.
      if (fd >= 0) ::close(fd);
    }
    Result<std::string> result = read.get();
    EXPECT_TRUE(result.status().IsIOError()) << path;
    EXPECT_NE(result.status().message().find("not a regular file"),
              std::string::npos)
        << result.status().ToString();
  }
}

TEST_F(FileSystemTest, StatTellsLinksFromWhatTheyPointAt) {
  dir_.Write("kfm.def", "abc");
  dir_.Write(".hidden", "x");
  // A relative link target is looked up from the folder that holds the link, so this one reaches
  // kfm.def beside it. The next link names a file that is never created.
  ASSERT_EQ(::symlink("kfm.def", dir_.Path("link.def").c_str()), 0);
  ASSERT_EQ(::symlink("gone.def", dir_.Path("dangling.def").c_str()), 0);

  FileInfo file = fs_.Stat(dir_.Path("kfm.def"));
  EXPECT_EQ(file.kind, FileKind::kFile);
  EXPECT_EQ(file.size, 3u);
  EXPECT_FALSE(file.hidden);
  EXPECT_TRUE(fs_.Stat(dir_.Path(".hidden")).hidden);

  // Stat describes the link itself, while StatFollow describes its target, so the size of 3 below
  // is that of the text abc. For a dangling link the two give kSymlink and kMissing.
  EXPECT_EQ(fs_.Stat(dir_.Path("link.def")).kind, FileKind::kSymlink);
  FileInfo followed = fs_.StatFollow(dir_.Path("link.def"));
  EXPECT_EQ(followed.kind, FileKind::kFile);
  EXPECT_EQ(followed.size, 3u);

  EXPECT_EQ(fs_.Stat(dir_.Path("dangling.def")).kind, FileKind::kSymlink);
  EXPECT_EQ(fs_.StatFollow(dir_.Path("dangling.def")).kind, FileKind::kMissing);
  EXPECT_EQ(fs_.Stat(dir_.Path("none")).kind, FileKind::kMissing);
  EXPECT_EQ(fs_.Stat("").kind, FileKind::kMissing);
  EXPECT_EQ(fs_.Stat(dir_.path()).kind, FileKind::kDirectory);
  EXPECT_EQ(fs_.Stat("/dev/null").kind, FileKind::kOther);
}

TEST_F(FileSystemTest, FileExistsOnlyForFilesWithBytes) {
  dir_.Write("empty.st", "");
  dir_.Write("one.st", "x");
  ASSERT_EQ(::symlink("one.st", dir_.Path("link.st").c_str()), 0);
  ASSERT_EQ(::mkdir(dir_.Path("folder").c_str(), 0777), 0);

  // A file of zero bytes counts as absent here, just like a folder or a missing name; a link is
  // judged by its target.
  EXPECT_FALSE(FileExists(fs_, dir_.Path("empty.st")));
  EXPECT_TRUE(FileExists(fs_, dir_.Path("one.st")));
  EXPECT_TRUE(FileExists(fs_, dir_.Path("link.st")));
  EXPECT_FALSE(FileExists(fs_, dir_.Path("folder")));
  EXPECT_FALSE(FileExists(fs_, dir_.Path("none.st")));

  EXPECT_TRUE(DirectoryExists(fs_, dir_.Path("folder")));
  EXPECT_FALSE(DirectoryExists(fs_, dir_.Path("one.st")));
  EXPECT_FALSE(DirectoryExists(fs_, dir_.Path("none")));
}

#endif  // _WIN32

TEST_F(FileSystemTest, AtomicWriteCreatesAndReplacesLeavingNoTemporary) {
  const std::string path = dir_.Path("kfm_tag.def");
  ASSERT_OK(fs_.WriteFileAtomic(path, "old"));
  EXPECT_EQ(dir_.Read("kfm_tag.def"), "old");
  // The writes go from 3 bytes to 9 and then to none, so leftovers of a longer old file would be
  // seen. The length 9 counts the NUL between new and bytes.
  ASSERT_OK(fs_.WriteFileAtomic(path, std::string("new\0bytes", 9)));
  EXPECT_EQ(dir_.Read("kfm_tag.def"), std::string("new\0bytes", 9));
  ASSERT_OK(fs_.WriteFileAtomic(path, ""));
  EXPECT_EQ(dir_.Read("kfm_tag.def"), "");
  EXPECT_EQ(Names(fs_, dir_.path()), std::vector<std::string>{"kfm_tag.def"});
}

#ifndef _WIN32
// Links, FIFOs, devices, modes and a case-sensitive disk are POSIX things;
// file_system_windows_test.cc covers the Windows file system.
TEST_F(FileSystemTest, AtomicWriteKeepsThePermissionsOfTheFileItReplaces) {
  const std::string path = dir_.Path("Config.ini");
  dir_.Write("Config.ini", "old");
  // Set explicitly because the mode of a newly created file depends on the umask. The replacement
  // is a new file put in place by a rename, so it has the old mode only if the writer carries it
  // over.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_OK(fs_.WriteFileAtomic(path, "new"));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileSystemTest, AtomicWriteReplacesALinkNotItsTarget) {
  dir_.Write("outside.txt", "keep");
  ASSERT_EQ(
      ::symlink(dir_.Path("outside.txt").c_str(), dir_.Path("kfm.cmd").c_str()),
      0);
  // The rename swaps the directory entry, which is the link, so the file outside is never written
  // through it.
  ASSERT_OK(fs_.WriteFileAtomic(dir_.Path("kfm.cmd"), "patched"));
  EXPECT_EQ(dir_.Read("outside.txt"), "keep");
  EXPECT_EQ(fs_.Stat(dir_.Path("kfm.cmd")).kind, FileKind::kFile);
  EXPECT_EQ(dir_.Read("kfm.cmd"), "patched");
}

#endif  // _WIN32

TEST_F(FileSystemTest, FailedAtomicWriteLeavesTheOldStateAndNoTemporary) {
  // Renaming over a folder fails on every POSIX system, for root too.
  dir_.Write("kfm_tag.def/inside.txt", "x");
  // The target is a folder with something in it, so the final rename must fail after the new bytes
  // were prepared. The single name in the listing below shows that the temporary file was cleared
  // away.
  Status status = fs_.WriteFileAtomic(dir_.Path("kfm_tag.def"), "new");
  EXPECT_TRUE(status.IsIOError()) << status.ToString();
  EXPECT_EQ(Names(fs_, dir_.path()), std::vector<std::string>{"kfm_tag.def"});
  EXPECT_EQ(dir_.Read("kfm_tag.def/inside.txt"), "x");

  // A missing parent folder is an error and is not created on the way.
  Status no_folder = fs_.WriteFileAtomic(dir_.Path("none/kfm.cmd"), "new");
  EXPECT_TRUE(no_folder.IsIOError());
  EXPECT_FALSE(dir_.Exists("none"));

  // Each message names the file being written, never the temporary one.
  for (const auto& [failure, path] :
       {std::pair{status, dir_.Path("kfm_tag.def")},
        std::pair{no_folder, dir_.Path("none/kfm.cmd")}}) {
    // rfind with position 0 can match only at the very start, so this tests that the message
    // begins with the path.
    EXPECT_EQ(failure.message().rfind(path + ": ", 0), 0u) << failure.message();
    EXPECT_EQ(failure.message().find("zendri-tmp"), std::string::npos)
        << failure.message();
  }
}

#ifndef _WIN32
// Links, FIFOs, devices, modes and a case-sensitive disk are POSIX things;
// file_system_windows_test.cc covers the Windows file system.
TEST_F(FileSystemTest, FailedAtomicWriteInAReadOnlyFolderKeepsOldBytes) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  dir_.Write("ro/kfm.cmd", "old");
  // Without write permission on the folder no name in it can be added or replaced, yet a writable
  // file could still be overwritten in place. The old bytes below show that the writer does not
  // fall back to that.
  ASSERT_EQ(::chmod(dir_.Path("ro").c_str(), 0555), 0);
  Status status = fs_.WriteFileAtomic(dir_.Path("ro/kfm.cmd"), "new");
  EXPECT_TRUE(status.IsIOError());
  EXPECT_EQ(dir_.Read("ro/kfm.cmd"), "old");
  EXPECT_EQ(Names(fs_, dir_.Path("ro")), std::vector<std::string>{"kfm.cmd"});
}

TEST_F(FileSystemTest, RemovesFilesAndEmptyFoldersOnly) {
  dir_.Write("a.cns", "x");
  dir_.Write("target.cns", "keep");
  ASSERT_EQ(::symlink("target.cns", dir_.Path("link.cns").c_str()), 0);
  dir_.Write("full/x.txt", "x");
  ASSERT_EQ(::mkdir(dir_.Path("empty").c_str(), 0777), 0);

  EXPECT_OK(fs_.RemoveFile(dir_.Path("a.cns")));
  EXPECT_FALSE(dir_.Exists("a.cns"));
  // Removing a name that is already gone reports NotFound, so callers can tell it from a real
  // failure.
  EXPECT_TRUE(fs_.RemoveFile(dir_.Path("a.cns")).IsNotFound());
  EXPECT_OK(fs_.RemoveFile(dir_.Path("link.cns")));
  EXPECT_EQ(dir_.Read("target.cns"), "keep");
  // Each removal refuses the other's work: RemoveFile leaves even an empty folder alone, and
  // RemoveEmptyDirectory does not touch a folder with contents.
  EXPECT_TRUE(fs_.RemoveFile(dir_.Path("empty")).IsIOError());
  EXPECT_TRUE(dir_.Exists("empty"));

  EXPECT_TRUE(fs_.RemoveEmptyDirectory(dir_.Path("full")).IsIOError());
  EXPECT_EQ(dir_.Read("full/x.txt"), "x");
  EXPECT_OK(fs_.RemoveEmptyDirectory(dir_.Path("empty")));
  EXPECT_FALSE(dir_.Exists("empty"));
  EXPECT_TRUE(fs_.RemoveEmptyDirectory(dir_.Path("empty")).IsNotFound());
}

TEST_F(FileSystemTest, MakesFoldersButNotThroughLinks) {
  EXPECT_OK(fs_.MakeDirectory(dir_.Path("kfm_tag")));
  EXPECT_TRUE(DirectoryExists(fs_, dir_.Path("kfm_tag")));
  // Making a folder that already exists succeeds, so callers need not check first.
  EXPECT_OK(fs_.MakeDirectory(dir_.Path("kfm_tag")));

  dir_.Write("file", "x");
  EXPECT_TRUE(fs_.MakeDirectory(dir_.Path("file")).IsIOError());
  ASSERT_EQ(::symlink(dir_.Path("kfm_tag").c_str(), dir_.Path("link").c_str()),
            0);
  // The link leads to a real folder and is still refused, with a status of its own, because files
  // written below it would land somewhere else. A plain file in the way is an ordinary I/O error.
  EXPECT_TRUE(fs_.MakeDirectory(dir_.Path("link")).IsUnsafe());
  // Only the last folder of a path is made; a missing parent is an error.
  EXPECT_TRUE(fs_.MakeDirectory(dir_.Path("none/sub")).IsIOError());
}

TEST_F(FileSystemTest, ListsNamesWithTheirKinds) {
  dir_.Write("kfm.def", "x");
  dir_.Write(".hidden", "x");
  dir_.Write("sub/x", "x");
  ASSERT_EQ(::symlink("sub", dir_.Path("dirlink").c_str()), 0);
  ASSERT_EQ(::symlink("kfm.def", dir_.Path("filelink").c_str()), 0);

  Result<std::vector<DirEntry>> listing = fs_.ListDirectory(dir_.path());
  ASSERT_OK(listing);
  std::vector<DirEntry> entries = *listing;
  std::sort(
      entries.begin(), entries.end(),
      [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  // Must stop the test on a mismatch, as the loop below uses one index for both lists.
  ASSERT_EQ(entries.size(), 5u);
  struct Expected {
    const char* name;
    FileKind kind;
    bool is_dir;
    bool hidden;
  };
  // Listed in byte order to match the sort, which puts the dot first. The kind describes the entry
  // itself, while is_dir follows links: dirlink is a kSymlink with is_dir true.
  const Expected expected[] = {
      {".hidden", FileKind::kFile, false, true},
      {"dirlink", FileKind::kSymlink, true, false},
      {"filelink", FileKind::kSymlink, false, false},
      {"kfm.def", FileKind::kFile, false, false},
      {"sub", FileKind::kDirectory, true, false},
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].kind, expected[i].kind) << entries[i].name;
    EXPECT_EQ(entries[i].is_dir, expected[i].is_dir) << entries[i].name;
    EXPECT_EQ(entries[i].hidden, expected[i].hidden) << entries[i].name;
  }

  EXPECT_TRUE(fs_.ListDirectory(dir_.Path("none")).status().IsNotFound());
  EXPECT_TRUE(fs_.ListDirectory(dir_.Path("kfm.def")).status().IsIOError());
}

class ResolveTest : public FileSystemTest {
 protected:
  // The tree holds names that clash once case is ignored: the folder data beside the file Data,
  // and Dup.txt beside dup.TXT. It therefore needs a case-sensitive disk.
  void SetUp() override {
    dir_.Write("kfm/kfm.st", "x");
    dir_.Write("kfm/KFM.CMD", "x");
    dir_.Write("kfm/States/common.cns", "x");
    dir_.Write("kfm/States/kfm.st", "x");
    dir_.Write("kfm/data/Sub/a.air", "x");
    dir_.Write("kfm/Data", "a file, never a folder in the middle");
    dir_.Write("kfm/Dup.txt", "x");
    dir_.Write("kfm/dup.TXT", "x");
    dir_.Write("kfm/odd.cns ", "x");  // a name left with a blank on disk
    base_ = dir_.Path("kfm");
  }
  std::string base_;
};

TEST_F(ResolveTest, FindsNamesTheWayWindowsWould) {
  struct Case {
    const char* relative;
    const char* resolved;  // relative to base_, '/' separated
  };
  // An exact name wins; otherwise case and trailing blanks and dots are ignored, one path
  // component at a time. For DATA/SUB/A.AIR the file Data comes first in byte order, D being 0x44
  // and d 0x64, but only a folder can stand in the middle, so data is taken. What cannot be found
  // keeps its written case, with trailing blanks and dots dropped and backslashes turned into
  // slashes.
  const Case cases[] = {
      {"kfm.st", "kfm.st"},
      {"kfm.st ", "kfm.st"},
      {"kfm.st. ", "kfm.st"},
      {"KFM.ST", "kfm.st"},
      {"kfm.cmd", "KFM.CMD"},
      {"STATES/KFM.ST", "States/kfm.st"},
      {"states/COMMON.CNS", "States/common.cns"},
      {"STATES\\common.cns ", "States/common.cns"},
      {"DATA/SUB/A.AIR ", "data/Sub/a.air"},
      {"data", "data"},
      {"STATES", "States"},
      {"DUP.txt", "Dup.txt"},   // no exact name: the first in byte order
      {"dup.TXT", "dup.TXT"},   // an exact name wins
      {"ODD.CNS", "odd.cns "},  // trailing blanks ignored on both sides
      {"../kfm/KFM.ST", "../kfm/kfm.st"},
      {"missing.cns ", "missing.cns"},
      {"States/missing.cns.", "States/missing.cns"},
      {"nofolder/kfm.st", "nofolder/kfm.st"},
      {"kfm.st/x", "kfm.st/x"},  // a file is no folder
      // A separator at the end names a folder, never the file of the name.
      {"kfm.st/", "kfm.st/"},
      {"KFM.ST\\", "KFM.ST/"},
      {"STATES/", "States/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveCaseInsensitive(fs_, base_, c.relative),
              JoinCharacterPath(base_, c.resolved))
        << "relative: \"" << c.relative << "\"";
  }
}

TEST_F(ResolveTest, AbsoluteValuesResolveFromTheirRoot) {
  const std::string absolute = JoinPath(base_, "STATES/KFM.ST");
  // An absolute value ignores the base folder, so /elsewhere need not exist.
  EXPECT_EQ(ResolveCaseInsensitive(fs_, "/elsewhere", absolute),
            JoinPath(base_, "States/kfm.st"));
  EXPECT_EQ(ResolveCaseInsensitive(fs_, base_, "/nowhere/x.st"),
            "/nowhere/x.st");
}

TEST_F(ResolveTest, PathThatExistsAsWrittenCostsNoListing) {
  // Used with no faults set, only to count the calls that reach the disk. One StatFollow on the
  // joined path settles the common case; listing folders is left for names that do not match as
  // written.
  FaultyFileSystem counting;
  EXPECT_EQ(ResolveCaseInsensitive(counting, base_, "States/kfm.st"),
            JoinPath(JoinPath(base_, "States"), "kfm.st"));
  EXPECT_EQ(counting.calls().list_directory, 0);
  EXPECT_EQ(counting.calls().stat_follow, 1);
}

#endif  // _WIN32

TEST_F(FileSystemTest, FaultyFileSystemFailsChosenWritesAndCounts) {
  FaultyFileSystem fs;
  const std::string a = dir_.Path("a.cns");
  const std::string b = dir_.Path("b.def");
  dir_.Write("a.cns", "old");
  // The two write faults act side by side: the count stops the second write whatever its path, and
  // the predicate stops the third because it ends in .def.
  fs.FailNthWrite(2);
  fs.FailWritesWhere([](const std::string& path) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".def") == 0;
  });
  fs.FailNthRemove(1);

  EXPECT_OK(fs.WriteFileAtomic(a, "new"));
  EXPECT_TRUE(fs.WriteFileAtomic(a, "newer").IsIOError());  // the second
  EXPECT_TRUE(fs.WriteFileAtomic(b, "x").IsIOError());      // a .def
  // The refused second write left the bytes of the first in place.
  EXPECT_EQ(dir_.Read("a.cns"), "new");
  EXPECT_FALSE(dir_.Exists("b.def"));
  EXPECT_TRUE(fs.RemoveFile(a).IsIOError());
  EXPECT_TRUE(dir_.Exists("a.cns"));

  ASSERT_OK(fs.ReadFile(a));
  ASSERT_OK(fs.ReadFile(a));
  EXPECT_EQ(fs.ReadsOf(a), 2);
  // Two reads of the 3 bytes in new make 6.
  EXPECT_EQ(fs.BytesReadOf(a), 6u);
  // Refused calls are counted as well: three writes were asked for, and two refused writes plus
  // one refused removal make three injected failures. The path lists hold successes only, so a
  // appears once although it was written to twice.
  EXPECT_EQ(fs.calls().write_file_atomic, 3);
  EXPECT_EQ(fs.injected_failures(), 3);
  EXPECT_EQ(fs.written_paths(), std::vector<std::string>{a});

  fs.ClearFaults();
  EXPECT_OK(fs.RemoveFile(a));
  // The earlier refused removal of the same path is not listed.
  EXPECT_EQ(fs.removed_paths(), std::vector<std::string>{a});
}

}  // namespace
}  // namespace zendri
