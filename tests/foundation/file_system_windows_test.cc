// The Windows file layer: names in UTF-8 and in the code page, both
// separators, long paths, hidden files, devices, links and the failures each
// call reports. (The POSIX one has file_system_test.cc and
// file_system_posix_test.cc.)
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/paths.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using ::zendri::testing::TempDir;

// Asks the system itself, by the UTF-16 name, whether the file is there.
bool ExistsAsWide(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Converts in two calls: the first, with no output buffer, returns the length in UTF-16 units, the
// second fills a string of that size. The source length is passed explicitly, so no terminator is
// counted, and empty input gives length 0 and an empty string.
std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      out.data(), n);
  return out;
}

// Sorted because a listing's order is not part of what the tests compare. A failed listing is
// recorded as a test failure and gives an empty list; ASSERT_OK would not do here, since gtest's
// fatal checks need a function returning void.
std::vector<std::string> Names(FileSystem& fs, const std::string& folder) {
  std::vector<std::string> names;
  Result<std::vector<DirEntry>> listing = fs.ListDirectory(folder);
  EXPECT_TRUE(listing.ok()) << listing.status().ToString();
  if (!listing.ok()) return names;
  for (const DirEntry& entry : *listing) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

class WindowsFileSystemTest : public ::testing::Test {
 protected:
  std::string In(const std::string& name) const {
    return dir_.path() + "\\" + name;
  }

  // Shared by the whole process, unlike dir_: gtest builds a new fixture for each test, so the
  // files of one test do not show up in the listings of another.
  FileSystem& fs_ = FileSystem::Default();
  TempDir dir_;
};

TEST_F(WindowsFileSystemTest, UnicodeNamesRoundTripAsUtf8) {
  const std::string folder = "Zo\xC3\xA9 \xE2\x98\x85";  // Zoé ★
  ASSERT_OK(fs_.MakeDirectory(In(folder)));
  ASSERT_OK(fs_.WriteFileAtomic(In(folder + "\\kfm.def"), "[Info]"));
  // Asked through UTF-16, because a layer that garbled the name the same way on writing and on
  // reading would still pass a plain round trip.
  EXPECT_TRUE(ExistsAsWide(Wide(In(folder + "\\kfm.def"))));
  EXPECT_EQ(Names(fs_, dir_.path()), std::vector<std::string>{folder});
  Result<std::string> read = fs_.ReadFile(In(folder + "\\kfm.def"));
  ASSERT_OK(read);
  EXPECT_EQ(*read, "[Info]");
}

TEST_F(WindowsFileSystemTest, CodePageNamesOpenBesideUtf8Folders) {
  // Which letter the byte \xCD stands for depends on the active code page, so the expected UTF-8
  // name holds for 1252.
  if (GetACP() != 1252) GTEST_SKIP() << "the names are Windows-1252 bytes";
  // A folder Zendri listed (UTF-8) and a file name from a character's
  // definition in its maker's code page (\xCD is Í there, and no UTF-8).
  const std::string folder = "Zo\xC3\xA9";
  ASSERT_OK(fs_.MakeDirectory(In(folder)));
  // The path mixes two encodings. \xCD followed by `n` is not valid UTF-8, so the path as a whole
  // cannot be decoded that way, and decoding all of it as 1252 would turn the folder's \xC3\xA9
  // into two letters. Passing takes a decision made separately for the parts of the path.
  ASSERT_OK(fs_.WriteFileAtomic(In(folder + "\\\xCDndice.cmd"), "cmd"));

  EXPECT_TRUE(ExistsAsWide(Wide(In("Zo\xC3\xA9\\\xC3\x8Dndice.cmd"))));
  // Listings give UTF-8, even for a file that was created by its code-page name.
  EXPECT_EQ(Names(fs_, In(folder)),
            std::vector<std::string>{"\xC3\x8Dndice.cmd"});
  // Either spelling names the one file.
  for (const std::string& name :
       {std::string("\xCDndice.cmd"), std::string("\xC3\x8Dndice.cmd")}) {
    Result<std::string> read = fs_.ReadFile(In(folder + "\\" + name));
    ASSERT_OK(read);
    EXPECT_EQ(*read, "cmd");
  }
  // Letter case, a forward slash and the code-page byte are all combined in one lookup.
  EXPECT_TRUE(FileExists(fs_, In("zo\xC3\xA9/\xCDNDICE.CMD")));
}

TEST_F(WindowsFileSystemTest, BothSeparatorsAndLongPaths) {
  dir_.Write("kfm/data/kfm.cmd", "x");
  Result<std::string> read = fs_.ReadFile(dir_.path() + "/kfm\\data/kfm.cmd");
  ASSERT_OK(read);
  EXPECT_EQ(*read, "x");

  // Deeper than the 260 characters the plain calls take.
  std::string deep = dir_.path();
  // Each pass adds 26 characters, so a shorter starting path ends between 400 and 425. The folders
  // are made one level at a time because MakeDirectory does not create missing parents.
  while (deep.size() < 400) {
    deep += "\\a folder with a long name";
    ASSERT_OK(fs_.MakeDirectory(deep));
  }
  const std::string file = deep + "\\kfm.def";
  ASSERT_OK(fs_.WriteFileAtomic(file, "deep"));
  EXPECT_EQ(fs_.Stat(file).kind, FileKind::kFile);
  EXPECT_EQ(fs_.StatFollow(file).size, 4u);
  read = fs_.ReadFile(file);
  ASSERT_OK(read);
  EXPECT_EQ(*read, "deep");
  EXPECT_EQ(Names(fs_, deep), std::vector<std::string>{"kfm.def"});
  // The file has to go first: RemoveEmptyDirectory refuses a folder that still holds something.
  EXPECT_OK(fs_.RemoveFile(file));
  EXPECT_OK(fs_.RemoveEmptyDirectory(deep));
}

TEST_F(WindowsFileSystemTest, HiddenAndSystemFilesAreHidden) {
  dir_.Write("hidden.def", "x");
  dir_.Write("system.def", "x");
  dir_.Write("plain.def", "x");
  ASSERT_TRUE(SetFileAttributesW(Wide(In("hidden.def")).c_str(),
                                 FILE_ATTRIBUTE_HIDDEN));
  // This call replaces the whole attribute set, so the file is marked system but not hidden, and
  // its `hidden` result below comes from the system mark alone.
  ASSERT_TRUE(SetFileAttributesW(Wide(In("system.def")).c_str(),
                                 FILE_ATTRIBUTE_SYSTEM));
  EXPECT_TRUE(fs_.Stat(In("hidden.def")).hidden);
  EXPECT_TRUE(fs_.StatFollow(In("system.def")).hidden);
  EXPECT_FALSE(fs_.Stat(In("plain.def")).hidden);
  Result<std::vector<DirEntry>> listing = fs_.ListDirectory(dir_.path());
  ASSERT_OK(listing);
  for (const DirEntry& entry : *listing) {
    EXPECT_EQ(entry.hidden, entry.name != "plain.def") << entry.name;
    EXPECT_EQ(entry.kind, FileKind::kFile);
  }

  // A file written over keeps its mark.
  ASSERT_OK(fs_.WriteFileAtomic(In("hidden.def"), "new"));
  // Matters when a write swaps in a new file: the new one would carry its own attributes unless
  // the old mark is passed on.
  EXPECT_TRUE(fs_.Stat(In("hidden.def")).hidden);
  EXPECT_EQ(dir_.Read("hidden.def"), "new");
}

TEST_F(WindowsFileSystemTest, DevicesAreNeverRead) {
  // Names that Windows turns into devices in every folder.
  for (const char* device : {"NUL", "nul.cmd", "CON"}) {
    SCOPED_TRACE(device);
    Result<std::string> read = fs_.ReadFile(In(device));
    // Opened plainly, NUL reads as an empty file without error and CON waits for console input, so
    // an error is the result to insist on.
    EXPECT_FALSE(read.ok());
    EXPECT_FALSE(FileExists(fs_, In(device)));
  }
  EXPECT_EQ(fs_.StatFollow(In("NUL")).kind, FileKind::kOther);
}

TEST_F(WindowsFileSystemTest, ReadsAndWritesReportWhatWentWrong) {
  Result<std::string> missing = fs_.ReadFile(In("none.cns"));
  EXPECT_TRUE(missing.status().IsNotFound()) << missing.status().ToString();
  // A missing parent folder is reported like a missing file, although Windows has separate error
  // codes for the two.
  EXPECT_TRUE(fs_.ReadFile(In("none\\x.cns")).status().IsNotFound());
  ASSERT_OK(fs_.MakeDirectory(In("folder")));
  EXPECT_TRUE(fs_.ReadFile(In("folder")).status().IsIOError());

  // A write over a folder fails and leaves no temporary file.
  dir_.Write("kfm_tag.def/inside.txt", "x");
  Status over_folder = fs_.WriteFileAtomic(In("kfm_tag.def"), "new");
  EXPECT_TRUE(over_folder.IsIOError()) << over_folder.ToString();
  EXPECT_NE(over_folder.message().find(In("kfm_tag.def")), std::string::npos);
  // The exact listing is what would reveal a leftover temporary file.
  EXPECT_EQ(Names(fs_, dir_.path()),
            (std::vector<std::string>{"folder", "kfm_tag.def"}));
  // Writing creates no parent folders, and a missing one is an I/O error here, while reading
  // reports it as not found.
  EXPECT_TRUE(fs_.WriteFileAtomic(In("none\\kfm.cmd"), "new").IsIOError());

  // A read-only file is not replaced.
  dir_.Write("Config.ini", "old");
  ASSERT_TRUE(SetFileAttributesW(Wide(In("Config.ini")).c_str(),
                                 FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(fs_.WriteFileAtomic(In("Config.ini"), "new").IsIOError());
  EXPECT_EQ(dir_.Read("Config.ini"), "old");
  // Windows refuses a plain delete of a read-only file, so the mark is cleared once its check is
  // done.
  SetFileAttributesW(Wide(In("Config.ini")).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Names(fs_, dir_.path()),
            (std::vector<std::string>{"Config.ini", "folder", "kfm_tag.def"}));
}

TEST_F(WindowsFileSystemTest, RemovesMakesAndListsOnlyWhatTheyShould) {
  dir_.Write("a.cns", "x");
  dir_.Write("full/x.txt", "x");
  ASSERT_OK(fs_.MakeDirectory(In("empty")));
  EXPECT_OK(fs_.MakeDirectory(In("empty")));  // already there

  // Each remove call keeps to its own kind: RemoveFile refuses a folder, and RemoveEmptyDirectory
  // refuses one with contents.
  EXPECT_TRUE(fs_.RemoveFile(In("full")).IsIOError());
  EXPECT_TRUE(fs_.RemoveEmptyDirectory(In("full")).IsIOError());
  EXPECT_EQ(dir_.Read("full/x.txt"), "x");
  EXPECT_TRUE(fs_.MakeDirectory(In("a.cns")).IsIOError());
  EXPECT_TRUE(fs_.MakeDirectory(In("none\\sub")).IsIOError());

  EXPECT_OK(fs_.RemoveFile(In("a.cns")));
  EXPECT_TRUE(fs_.RemoveFile(In("a.cns")).IsNotFound());
  EXPECT_OK(fs_.RemoveEmptyDirectory(In("empty")));
  EXPECT_TRUE(fs_.RemoveEmptyDirectory(In("empty")).IsNotFound());

  EXPECT_TRUE(fs_.ListDirectory(In("none")).status().IsNotFound());
  EXPECT_TRUE(fs_.ListDirectory(In("full\\x.txt")).status().IsIOError());
  Result<std::vector<DirEntry>> listing = fs_.ListDirectory(dir_.path());
  ASSERT_OK(listing);
  // `a.cns` and `empty` were removed above, so one entry remains; it also shows that the refused
  // calls created nothing.
  ASSERT_EQ(listing->size(), 1u);
  EXPECT_EQ((*listing)[0].name, "full");
  EXPECT_EQ((*listing)[0].kind, FileKind::kDirectory);
  EXPECT_TRUE((*listing)[0].is_dir);
}

TEST_F(WindowsFileSystemTest, LinksAreSeenAndNeverFollowedForWrites) {
  dir_.Write("target/kfm.cmd", "keep");
  // Creating links can need a privilege or developer mode, so a refusal skips the test instead of
  // failing it.
  if (!testing::MakeSymlink(In("target"), In("link"), /*to_folder=*/true) ||
      !testing::MakeSymlink(In("target\\kfm.cmd"), In("file.cmd"))) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  EXPECT_EQ(fs_.Stat(In("link")).kind, FileKind::kSymlink);
  EXPECT_EQ(fs_.StatFollow(In("link")).kind, FileKind::kDirectory);
  EXPECT_EQ(fs_.Stat(In("file.cmd")).kind, FileKind::kSymlink);
  // An existing real folder counts as success for MakeDirectory, but a link to a folder does not,
  // since later writes beneath it would land in the link's target.
  EXPECT_TRUE(fs_.MakeDirectory(In("link")).IsUnsafe());
  EXPECT_TRUE(fs_.RemoveEmptyDirectory(In("link")).IsIOError());

  // The write replaces the link itself: `file.cmd` becomes a regular file holding the new text,
  // and the target keeps "keep".
  ASSERT_OK(fs_.WriteFileAtomic(In("file.cmd"), "patched"));
  EXPECT_EQ(fs_.Stat(In("file.cmd")).kind, FileKind::kFile);
  EXPECT_EQ(dir_.Read("target/kfm.cmd"), "keep");
  // RemoveFile takes a link even when it points to a folder; the link goes and the folder's
  // contents stay.
  EXPECT_OK(fs_.RemoveFile(In("link")));
  EXPECT_EQ(dir_.Read("target/kfm.cmd"), "keep");
}

TEST_F(WindowsFileSystemTest, NamesMatchAsTheFileSystemMatchesThem) {
  dir_.Write("kfm/Data/Moves.CMD", "x");
  const std::string base = In("kfm");
  // Found as written: the file system itself ignores the letter case and
  // the trailing blanks and dots.
  for (const char* value :
       {"data\\moves.cmd", "DATA/MOVES.CMD ", "Data/Moves.CMD."}) {
    SCOPED_TRACE(value);
    const std::string path = ResolveCaseInsensitive(fs_, base, value);
    // The result keeps the spelling of `value`, not the one on disk: "DATA/MOVES.CMD " comes back
    // with its capitals and trailing blank.
    EXPECT_EQ(path, JoinCharacterPath(base, value));
    // The file layer must therefore accept such a spelling too, which is not a given: paths with
    // the `\\?\` prefix skip Windows' trimming of trailing blanks and dots.
    EXPECT_TRUE(FileExists(fs_, path));
  }
}

}  // namespace
}  // namespace zendri

#endif  // _WIN32
