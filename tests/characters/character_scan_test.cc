/*
 * Checks how a character directory is scanned: which definition files count, what name and order
 * they get, what is said of folders and files that cannot be read, and when Config.ini remembers
 * the directory. The tests lay out a temporary directory, scan it through the default file system
 * or one that records calls, and compare the entries as short text lines. Later tests build random
 * directories from fixed seeds and hold the scan against ScanPlainly, a slow reference. The last
 * groups use the single-threaded result as the measure for scans on several threads, with too few
 * threads, and with a thread that throws.
 */
#include "characters/character_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/program_folder.h"
#include "foundation/text.h"
#include "foundation/values.h"
#include "support/real_disk_file_system.h"
#include "support/test_support.h"
#include "support/thread_starts.h"

namespace zendri {
namespace {

// The real disk, except that chosen folders cannot be listed, and every
// file read is counted.
class WatchedFileSystem : public testing::RealDiskFileSystem {
 public:
  Result<std::string> ReadFile(const std::string& path) override {
    // Counted before the read, so a failed read counts too, and a path missing from the map was
    // never asked for. The counters are changed without a lock, so calls on one object must not
    // overlap; ThreadNotingFileSystem is the variant for several threads.
    ++reads[path];
    return RealDiskFileSystem::ReadFile(path);
  }
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    // Counts attempts, not successes: a test that expects 0 here shows that no write was even
    // tried.
    ++writes;
    return RealDiskFileSystem::WriteFileAtomic(path, data);
  }
  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    // The match is on the exact string, so a test must insert the path as the scan will spell it.
    // The check comes before the disk is asked, so a path that does not exist still answers with
    // an I/O error instead of not found.
    if (unlistable.count(path) > 0) {
      return Status::IOError(path, "permission denied");
    }
    return RealDiskFileSystem::ListDirectory(path);
  }

  std::map<std::string, int> reads;
  std::set<std::string> unlistable;
  int writes = 0;
};

// The text has no displayname line, so the shown name by display name comes from `name`, without
// its quotes.
std::string Character(std::string_view name) {
  return "[Info]\r\nname = \"" + std::string(name) + "\"\r\n";
}

// The entries as "shown name|path relative to the directory" lines.
std::vector<std::string> Listed(const std::vector<CharacterEntry>& entries,
                                const std::string& directory) {
  std::vector<std::string> lines;
  for (const CharacterEntry& entry : entries) {
    // A scan must hand out its entries unselected; checking it here covers each test that goes
    // through Listed.
    EXPECT_FALSE(entry.selected);
    std::string relative = entry.def_path;
    // The prefix is cut only at a folder boundary: with directory `/t/a`, `/t/a/kfm/kfm.def`
    // becomes `kfm/kfm.def`, while `/t/ab/x.def` stays whole and so fails the comparison visibly.
    // The size test must come first, because it keeps the index of the third test inside the
    // string.
    if (relative.size() > directory.size() &&
        relative.rfind(directory, 0) == 0 &&
        IsPathSeparator(relative[directory.size()])) {
      relative = relative.substr(directory.size() + 1);
    }
    // One separator for all platforms lets the expected lines be written once.
    for (char& c : relative) {
      if (IsPathSeparator(c)) c = '/';
    }
    lines.push_back(entry.shown_name + "|" + relative);
  }
  return lines;
}

// A failed scan is recorded as a test failure and gives an empty list, so the result is not
// dereferenced when it holds an error.
std::vector<std::string> Find(
    const testing::TempDir& dir,
    NameDisplayOption option = NameDisplayOption::kByDisplayName) {
  Result<std::vector<CharacterEntry>> found =
      FindCharacters(FileSystem::Default(), dir.path(), option);
  EXPECT_OK(found);
  if (!found.ok()) return {};
  return Listed(*found, dir.path());
}

using Lines = std::vector<std::string>;

// The files hold the same valid character, so nothing but the file name can decide. Both tests
// ignore case, and `sound` counts anywhere in the name, as in MySoundTest.DEF.
TEST(CharacterScanTest, TagAndSoundDefinitionsAreLeftOut) {
  testing::TempDir dir;
  dir.Write("kfm/kfm.def", Character("Kung Fu Man"));
  dir.Write("kfm/kfm_tag.def", Character("Kung Fu Man"));
  dir.Write("kfm/KFM_TAG.DEF", Character("Kung Fu Man"));
  dir.Write("kfm/sound.def", Character("Kung Fu Man"));
  dir.Write("kfm/MySoundTest.DEF", Character("Kung Fu Man"));
  EXPECT_EQ(Find(dir), (Lines{"Kung Fu Man|kfm/kfm.def"}));
}

TEST(CharacterScanTest, WhichFilesCount) {
  testing::TempDir dir;
  dir.Write("a/KFM.DEF", Character("Upper"));
  dir.Write("a/kfm.def.bak", Character("Backup"));
  dir.Write("a/kfm.txt", Character("Text"));
  dir.Write("a/stage.def", "[Info]\r\ndisplayname=Stage\r\n");  // no name
  dir.Write("a/empty.def", "");
  dir.Write("a/.hidden.def", Character("Hidden"));
  // This makes a folder whose own name ends in `.def`: it must not be taken for a definition, and
  // the file inside it is one level too deep to be found.
  dir.Write("a/folder.def/inner.def", Character("Two levels down"));
  dir.Write("top.def", Character("In the directory itself"));
  dir.Write("b/c/deep.def", Character("Deep"));
  EXPECT_EQ(Find(dir), (Lines{"Upper|a/KFM.DEF"}));
}

#ifndef _WIN32
// A FIFO or a link to a device named like a definition must neither block
// the scan nor be read, and a file of NULs is no character. A link to a
// device and a link that leads to itself cannot be read: they are named,
// with the reason, where they stand in the order.
TEST(CharacterScanTest, DefinitionsThatAreNoPlainFilesDoNotStopTheScan) {
  testing::TempDir dir;
  dir.Write("kai/kai.def", Character("Kai"));
  dir.Write("odd/nul.def", std::string(4096, '\0'));
  // The length is passed because a string built from the literal alone would stop at its first
  // NUL. The 14 bytes are a two-byte mark and the six characters of `[Info]`, each followed by a
  // NUL.
  dir.Write("odd/binary.def", std::string("\xff\xfe[\0I\0n\0f\0o\0]\0", 14));
  // Nobody writes to this FIFO, so a plain open for reading would wait for ever and hang the test.
  ASSERT_EQ(mkfifo(dir.Path("odd/fifo.def").c_str(), 0644), 0);
  // Reading /dev/zero never reaches an end, and loop.def is its own target, so resolving it fails.
  if (!testing::MakeSymlink("/dev/zero", dir.Path("odd/zero.def")) ||
      !testing::MakeSymlink(dir.Path("odd/loop.def"),
                            dir.Path("odd/loop.def"))) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  WatchedFileSystem fs;
  Result<std::vector<CharacterEntry>> found =
      FindCharacters(fs, dir.path(), NameDisplayOption::kByDisplayName);
  ASSERT_OK(found);
  EXPECT_EQ(Listed(*found, dir.path()),
            (Lines{"Kai|kai/kai.def", "odd/fifo.def|odd/fifo.def",
                   "odd/loop.def|odd/loop.def", "odd/zero.def|odd/zero.def"}));
  // EXPECT_EQ lets the test run on after a mismatch, so the size is checked again before entries
  // are taken by index.
  if (found->size() == 4) {
    EXPECT_EQ((*found)[0].problem, "");
    for (size_t i : {1, 2, 3}) {
      EXPECT_TRUE((*found)[i].problem.starts_with((*found)[i].def_path + ": "))
          << (*found)[i].problem;
    }
  }
}
#endif

TEST(CharacterScanTest, OrderIgnoresCaseAndBreaksTiesByBytes) {
  testing::TempDir dir;
#ifdef _WIN32
  // ALPHA and alpha are one folder there: no tie to break.
  const std::vector<const char*> kFolders = {"gamma", "Beta", "alpha", "a_b"};
  const std::vector<const char*> kOrder = {"a_b", "alpha", "Beta", "gamma"};
#else
  const std::vector<const char*> kFolders = {"gamma", "Beta", "alpha", "ALPHA",
                                             "a_b"};
  // Names that are equal without case fall back to their bytes: 'A' is 65 and 'a' is 97, so ALPHA
  // comes first. The place of a_b depends on folding to small letters: '_' is 95, so folding to
  // capitals would put it behind alpha.
  const std::vector<const char*> kOrder = {"a_b", "ALPHA", "alpha", "Beta",
                                           "gamma"};
#endif
  // The folders and files are made in another order than the expected one, so a scan that kept the
  // order of creation would not pass.
  for (const char* folder : kFolders) {
    dir.Write(std::string(folder) + "/z.def", Character("Z"));
    dir.Write(std::string(folder) + "/B.def", Character("B"));
    dir.Write(std::string(folder) + "/a.def", Character("A"));
  }
  Lines expected;
  // a_b before alpha: '_' is below the small letters once case is folded.
  for (const char* folder : kOrder) {
    for (const char* file : {"a.def", "B.def", "z.def"}) {
      // The shown names are capitals whatever the case of the file name: `a.def` gives `a`, which
      // becomes `A`, while `B.def` already gives `B`.
      std::string name = std::string(file).substr(0, 1);
      if (name == "a") name = "A";
      if (name == "z") name = "Z";
      expected.push_back(name + "|" + folder + "/" + file);
    }
  }
  EXPECT_EQ(Find(dir), expected);
}

TEST(CharacterScanTest, ShownNameByOption) {
  testing::TempDir dir;
  dir.Write("kfm/a.def", Character("Kung Fu Man"));
  // The quotes and the remark after the value are both dropped, leaving K.F.M., and displayname
  // wins over name.
  dir.Write("kfm/b.def",
            "[Info]\r\nname=KFM\r\ndisplayname=\"K.F.M.\" ;display\r\n");
  // Once the remark is cut, displayname is present but empty. That does not fall back to `name`:
  // the character is left out by display name and listed by folder name, where its text is not
  // needed.
  dir.Write("ghost/ghost.def",
            "[Info]\r\nname=Ghost\r\ndisplayname=; none\r\n");
  EXPECT_EQ(Find(dir), (Lines{"Kung Fu Man|kfm/a.def", "K.F.M.|kfm/b.def"}));
  EXPECT_EQ(Find(dir, NameDisplayOption::kByFolderName),
            (Lines{"ghost|ghost/ghost.def", "kfm|kfm/a.def", "kfm|kfm/b.def"}));
}

TEST(CharacterScanTest, LinkedFolderIsFollowedAndUnlistableFolderNamed) {
  testing::TempDir dir;
  testing::TempDir elsewhere;
  elsewhere.Write("linked/l.def", Character("Linked"));
  dir.Write("a/a.def", Character("A"));
  dir.Write("b/b.def", Character("B"));
  dir.Write("c/c.def", Character("C"));
  if (!testing::MakeSymlink(elsewhere.Path("linked"), dir.Path("link"),
                            /*to_folder=*/true) ||
      !testing::MakeSymlink(dir.Path("a/a.def"), dir.Path("c/z.def")) ||
      !testing::MakeSymlink(dir.Path("nowhere.def"),
                            dir.Path("c/dangling.def"))) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  WatchedFileSystem fs;
  // The folder can be listed on the real disk; the refusal comes from WatchedFileSystem, so the
  // test does not depend on the rights of the user who runs it.
  fs.unlistable.insert(dir.Path("b"));
  Result<std::vector<CharacterEntry>> found =
      FindCharacters(fs, dir.path(), NameDisplayOption::kByDisplayName);
  ASSERT_OK(found);
  // Linked items keep the path of the link and sort by its name: c/z.def shows the name read from
  // a/a.def, and the linked folder stands under `link`. The link to nowhere gives neither an entry
  // nor a problem. The entry for `b` has a path that ends in a separator, as it names a folder.
  EXPECT_EQ(Listed(*found, dir.path()),
            (Lines{"A|a/a.def", "b|b/", "C|c/c.def", "A|c/z.def",
                   "Linked|link/l.def"}));
  if (found->size() == 5) {
    // The folder that could not be listed stands for its characters.
    EXPECT_TRUE((*found)[1].problem.starts_with(dir.Path("b") + ": "))
        << (*found)[1].problem;
    EXPECT_EQ((*found)[2].problem, "");
  }
}

TEST(CharacterScanTest, ReadsEachDefinitionOnceAndNothingElse) {
  testing::TempDir dir;
  dir.Write("kfm/kfm.def", Character("Kung Fu Man"));
  dir.Write("kfm/kfm_tag.def", Character("Kung Fu Man"));
  dir.Write("kfm/sound.def", Character("Kung Fu Man"));
  dir.Write("kfm/kfm.cmd", "[Command]\r\n");
  dir.Write("kfm/kfm.air", "[Begin Action 0]\r\n");
  dir.Write("kfm/notes.def", "no character here");
  WatchedFileSystem fs;
  // By folder name the shown name needs no file content, yet each candidate is still read, because
  // its text decides whether it is a character at all.
  ASSERT_OK(FindCharacters(fs, dir.path(), NameDisplayOption::kByFolderName));
  // The whole map is compared, so a second read of a file or a read of any other file fails the
  // test. The tag and sound definitions must therefore be turned away by name before they are
  // opened.
  EXPECT_EQ(fs.reads,
            (std::map<std::string, int>{{dir.Path("kfm/kfm.def"), 1},
                                        {dir.Path("kfm/notes.def"), 1}}));
}

// A definition that cannot be read, is empty or is not a definition at all
// is named with the reason; a readable file that names no character (a
// storyboard) is not, and the characters are listed as before.
TEST(CharacterScanTest, DefinitionsThatCannotBeReadAreNamed) {
  testing::TempDir dir;
  dir.Write("kfm/kfm.def", Character("Kung Fu Man"));
  dir.Write("kfm/intro.def", "[SceneDef]\r\nspr = intro.sff\r\n");
  const struct {
    const char* file;
    std::string bytes;
    const char* reason;  // "" for none
  } kCases[] = {
      {"a/empty.def", "", "the file is empty"},
      {"b/blank.def", " \r\n\t\r\n", "the file is empty"},
      {"c/binary.def", std::string("[Info]\0name=x", 13),
       "the file is not text (it holds NUL bytes)"},
      {"d/garbage.def", "name = x\r\nwhatever",
       "the file has no [section] line; it is not a definition the game can "
       "read"},
      {"e/stage.def", "[Camera]\r\nstartx = 0\r\n", ""},
  };
  for (const auto& c : kCases) dir.Write(c.file, c.bytes);
  WatchedFileSystem fs;
  // Files whose bytes can be read but hold no definition go to `unreadable` and do not become
  // entries, unlike the FIFO and the broken links above, which are entries with a problem.
  Result<FoundCharacters> found = FindCharactersAndUnreadable(
      fs, dir.path(), NameDisplayOption::kByDisplayName);
  ASSERT_OK(found);
  EXPECT_EQ(Listed(found->entries, dir.path()),
            (Lines{"Kung Fu Man|kfm/kfm.def"}));
  std::vector<std::string> expected;
  // The reasons are expected in scan order, so kCases has to stay sorted by folder name (a to e).
  // A new case out of order would fail even with the right reason.
  for (const auto& c : kCases) {
    if (*c.reason != '\0') {
      expected.push_back(dir.Path(c.file) + ": " + c.reason);
    }
  }
  std::vector<std::string> reasons;
  for (const UnreadableDefinition& file : found->unreadable) {
    // Position 0 means that the reason begins with the path, so it can be shown alone and still
    // say which file is meant.
    EXPECT_EQ(file.reason.rfind(file.def_path, 0), 0u) << file.reason;
    reasons.push_back(file.reason);
  }
  EXPECT_EQ(reasons, expected);
  // The plain scan gives the same characters.
  Result<std::vector<CharacterEntry>> plain =
      FindCharacters(fs, dir.path(), NameDisplayOption::kByDisplayName);
  ASSERT_OK(plain);
  EXPECT_EQ(*plain, found->entries);
}

TEST(CharacterScanTest, DirectoryThatCannotBeListed) {
  testing::TempDir dir;
  dir.Write("file.txt", "x");
  WatchedFileSystem fs;
  // No folder named `locked` is made: the file system refuses the path before looking at the disk.
  fs.unlistable.insert(dir.Path("locked"));
  const std::string config = dir.Path("Config.ini");
  const struct {
    std::string directory;
    Status::Code code;
  } kCases[] = {
      {"", Status::Code::kNotFound},
      {dir.Path("missing"), Status::Code::kNotFound},
      {dir.Path("file.txt"), Status::Code::kIOError},
      {dir.Path("locked"), Status::Code::kIOError},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.directory);
    Result<CharacterScan> scan = ScanCharacterDirectory(
        fs, c.directory, NameDisplayOption::kByDisplayName, config);
    ASSERT_FALSE(scan.ok());
    EXPECT_EQ(scan.status().code(), c.code);
    // Searching for an empty string succeeds in any message, so the check would prove nothing for
    // the empty directory.
    if (!c.directory.empty()) {
      EXPECT_NE(scan.status().message().find(c.directory), std::string::npos)
          << scan.status().message();
    }
  }
  // A directory that could not be listed must not enter the recent ones, so Config.ini is neither
  // written nor created.
  EXPECT_EQ(fs.writes, 0);
  EXPECT_FALSE(dir.Exists("Config.ini"));
}

TEST(CharacterScanTest, NothingFoundWritesNothing) {
  testing::TempDir chars;
  chars.Write("empty/readme.txt", "no characters");
  chars.Write("top.def", Character("Not in a folder"));
  testing::TempDir home;
  const std::string config = home.Path("Config.ini");
  WatchedFileSystem fs;
  Result<CharacterScan> scan = ScanCharacterDirectory(
      fs, chars.path(), NameDisplayOption::kByDisplayName, config);
  ASSERT_OK(scan);
  EXPECT_TRUE(scan->entries.empty());
  // Storing nothing because nothing was found is not an error: the status for the recent
  // directories stays OK.
  EXPECT_OK(scan->recent_directories);
  EXPECT_EQ(fs.writes, 0);
  EXPECT_FALSE(home.Exists("Config.ini"));

  // The same scan with a settings file already there: the older dir1 must survive byte for byte,
  // as a directory without characters does not push it out.
  home.Write("Config.ini", "[Directories]\r\ndir1=/old\r\n");
  ASSERT_OK(ScanCharacterDirectory(fs, chars.path(),
                                   NameDisplayOption::kByDisplayName, config));
  EXPECT_EQ(home.Read("Config.ini"), "[Directories]\r\ndir1=/old\r\n");
}

TEST(CharacterScanTest, RecentDirectoriesFollowSuccessfulScans) {
  testing::TempDir a, b, home;
  a.Write("kfm/kfm.def", Character("A"));
  b.Write("kfm/kfm.def", Character("B"));
  const std::string config = home.Path("Config.ini");
  FileSystem& fs = FileSystem::Default();
  // The lambda returns nothing, as a fatal assertion needs. Such a failure leaves the lambda
  // alone, and the test goes on with the next scan.
  auto scan = [&](const testing::TempDir& dir) {
    Result<CharacterScan> result = ScanCharacterDirectory(
        fs, dir.path(), NameDisplayOption::kByDisplayName, config);
    ASSERT_OK(result);
    EXPECT_EQ(result->entries.size(), 1u);
    EXPECT_OK(result->recent_directories);
  };
  auto stored = [&](std::string_view key) {
    return ReadIniValue(fs, config, "Directories", key);
  };

  scan(a);
  // A new file gets both keys at once, with dir2 empty and written above dir1.
  EXPECT_EQ(home.Read("Config.ini"),
            "[Directories]\r\ndir2=\r\ndir1=" + a.path() + "\r\n");
  // The former dir1 moves down: after a and then b, dir1 is b and dir2 is a.
  scan(b);
  EXPECT_EQ(stored("dir1"), b.path());
  EXPECT_EQ(stored("dir2"), a.path());
  scan(b);  // the same directory again leaves dir2 alone
  EXPECT_EQ(stored("dir1"), b.path());
  EXPECT_EQ(stored("dir2"), a.path());
  scan(a);  // the older one swaps them
  EXPECT_EQ(stored("dir1"), a.path());
  EXPECT_EQ(stored("dir2"), b.path());
}

TEST(CharacterScanTest, RememberRecentDirectoryComparesWithoutCase) {
  testing::TempDir home;
  const std::string config = home.Path("Config.ini");
  FileSystem& fs = FileSystem::Default();
  const struct {
    const char* directory;
    const char* file_afterwards;
  } kSteps[] = {
      {"C:\\A", "[Directories]\r\ndir2=\r\ndir1=C:\\A\r\n"},
      {"C:\\B", "[Directories]\r\ndir2=C:\\A\r\ndir1=C:\\B\r\n"},
      {"c:\\b", "[Directories]\r\ndir2=C:\\A\r\ndir1=c:\\b\r\n"},
      {"c:\\b", "[Directories]\r\ndir2=C:\\A\r\ndir1=c:\\b\r\n"},
  };
  // The steps build on one another, since Config.ini is not reset between them. At the third,
  // `c:\b` equals the stored `C:\B` without case, so dir1 takes the new spelling and dir2 keeps
  // `C:\A`. Taken as a new directory, it would have moved `C:\B` into dir2 and lost `C:\A`.
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.directory);
    EXPECT_OK(RememberRecentDirectory(fs, config, step.directory));
    EXPECT_EQ(home.Read("Config.ini"), step.file_afterwards);
  }
}

TEST(CharacterScanTest, RecentDirectoriesKeepOtherSettings) {
  testing::TempDir home;
  const std::string config = home.Path("Config.ini");
  home.Write("Config.ini",
             "[Options]\r\npatch=/p/tag.ini\r\n[Directories]\r\ndo=fn\r\n"
             "DIR1=/x\r\n");
  EXPECT_OK(RememberRecentDirectory(FileSystem::Default(), config, "/y"));
  // The existing key is matched without case and changed in place, so it stays `DIR1`. The missing
  // dir2 is added at the end of the section with the former value `/x`, and the other lines keep
  // their place.
  EXPECT_EQ(home.Read("Config.ini"),
            "[Options]\r\npatch=/p/tag.ini\r\n[Directories]\r\ndo=fn\r\n"
            "DIR1=/y\r\ndir2=/x\r\n");
}

TEST(CharacterScanTest, UnwritableSettingsStillGiveTheEntries) {
  testing::TempDir chars, home;
  chars.Write("kfm/kfm.def", Character("Kung Fu Man"));
  // A folder where Config.ini should be: it can be neither read nor written.
  std::filesystem::create_directory(home.Path("Config.ini"));
  Result<CharacterScan> scan = ScanCharacterDirectory(
      FileSystem::Default(), chars.path(), NameDisplayOption::kByDisplayName,
      home.Path("Config.ini"));
  ASSERT_OK(scan);
  // The scan and the storing of the directory report separately: a settings file that cannot be
  // used must not cost the user the entries.
  EXPECT_EQ(scan->entries.size(), 1u);
  EXPECT_FALSE(scan->recent_directories.ok());

  // A directory name that a settings line cannot hold is not stored.
  EXPECT_TRUE(RememberRecentDirectory(FileSystem::Default(),
                                      home.Path("other.ini"), "/a\nb")
                  .IsMalformed());
  // The line break would split the value over two lines of the file, so the name is refused before
  // anything is created.
  EXPECT_FALSE(home.Exists("other.ini"));
}

TEST(CharacterScanTest, StoredNameDisplayOption) {
  testing::TempDir home;
  const std::string config = home.Path("Config.ini");
  FileSystem& fs = FileSystem::Default();
  // Config.ini does not exist yet: a missing file means the default, not an error.
  EXPECT_EQ(StoredNameDisplayOption(fs, config),
            NameDisplayOption::kByDisplayName);
  const struct {
    const char* value;
    NameDisplayOption expected;
  } kCases[] = {
      {"fn", NameDisplayOption::kByFolderName},
      {"\"fn\"", NameDisplayOption::kByFolderName},
      {"FN", NameDisplayOption::kByDisplayName},
      {"dn", NameDisplayOption::kByDisplayName},
      {"", NameDisplayOption::kByDisplayName},
  };
  // Quotes around the value are dropped, but its case counts: `fn` and `"fn"` choose the folder
  // name, while `FN`, `dn` and an empty value give the display name.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    home.Write("Config.ini",
               "[Directories]\r\ndo=" + std::string(c.value) + "\r\n");
    EXPECT_EQ(StoredNameDisplayOption(fs, config), c.expected);
  }
}

// The scan's steps done the plain way, for comparison: every name of a
// folder put in order, each test in the order the steps give them, and each
// definition read whole, once per question.
bool PlainNameLess(const DirEntry& a, const DirEntry& b) {
  const std::string& x = a.name;
  const std::string& y = b.name;
  // Compares the common length without case; the first differing byte decides, so `kfm.def` comes
  // before `kfm1.def` ('.' is 46, '1' is 49).
  for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
    const char cx = ToLowerAscii(x[i]);
    const char cy = ToLowerAscii(y[i]);
    if (cx != cy) {
      // Where char is signed, a byte such as 0xC3 would be -61 and sort before the ASCII letters;
      // as unsigned it is 195 and sorts after them.
      return static_cast<unsigned char>(cx) < static_cast<unsigned char>(cy);
    }
  }
  // One name is the beginning of the other here, so the shorter goes first: `kfm` before `kfm1`.
  if (x.size() != y.size()) return x.size() < y.size();
  // The names differ at most in case. Deciding by bytes puts `KFM` before `kfm` and leaves no two
  // different names equal, so the sorted order does not depend on how the disk listed them.
  return x < y;
}

// Slow on purpose and on one thread, so that its result can be checked by reading it. It must keep
// the rules of the real scan: a rule changed there has to be changed here as well.
std::vector<CharacterEntry> ScanPlainly(FileSystem& fs,
                                        const std::string& directory,
                                        NameDisplayOption option) {
  std::vector<CharacterEntry> entries;
  std::vector<DirEntry> folders = fs.ListDirectory(directory).value();
  std::sort(folders.begin(), folders.end(), PlainNameLess);
  for (const DirEntry& folder : folders) {
    if (!folder.is_dir) continue;
    const std::string folder_path = JoinPath(directory, folder.name);
    Result<std::vector<DirEntry>> listing = fs.ListDirectory(folder_path);
    // A folder that cannot be listed is passed over without an entry, whereas the scan names it.
    // The two therefore agree only on directories without such folders, as the generator makes
    // them.
    if (!listing.ok()) continue;
    std::vector<DirEntry> files = listing.value();
    std::sort(files.begin(), files.end(), PlainNameLess);
    for (const DirEntry& file : files) {
      // Links count as candidates beside plain files; FIFOs and devices do not.
      if (file.hidden || file.is_dir ||
          (file.kind != FileKind::kFile && file.kind != FileKind::kSymlink)) {
        continue;
      }
      const std::string path = JoinPath(folder_path, file.name);
      if (ContainsIgnoreCase(file.name, "sound")) continue;
      if (!EqualsIgnoreCase(FileExtension(path), "def")) continue;
      if (!IsCharacterDefinition(fs, path)) continue;
      if (ContainsIgnoreCase(file.name, "_tag.def")) continue;
      // By folder name the definition's own name is not looked at, so a character with an empty
      // display name still gets an entry.
      const std::string shown = option == NameDisplayOption::kByFolderName
                                    ? ParentFolderName(path)
                                    : CleanDefValue(ReadDisplayName(fs, path));
      // An empty shown name leaves the character out, as with `displayname=; none`.
      if (shown.empty()) continue;
      entries.push_back(CharacterEntry{shown, path, false});
    }
  }
  return entries;
}

// Character directories made up from pieces that trip the name tests, the
// order and the reading of the Info section.
class DirectoryGenerator {
 public:
  // A fixed seed makes a failing round come back when the same build runs again. Adding or
  // removing a random draw anywhere changes all the directories after it.
  explicit DirectoryGenerator(uint32_t seed) : rng_(seed) {}

  void Fill(const testing::TempDir& dir) {
    // Below(12) gives 0 to 11, so there are 1 to 12 rounds. Two rounds may pick the same folder
    // name, and then their files share that folder.
    const size_t folders = 1 + Below(12);
    for (size_t f = 0; f < folders; ++f) {
      FillFolder(dir, Pick(kFolders) + Pick(kSuffixes));
      // About one round in eight also puts a file straight into the directory, which the scan must
      // leave out.
      if (OneIn(8)) dir.Write("top" + Pick(kExtensions), Definition());
    }
  }

  // A directory of up to `folders` folders (some names meet, some differ
  // only in case), large enough to be read on several threads.
  void FillMany(const testing::TempDir& dir, size_t folders) {
    // The names look like `kfm17B`: a base, a number below `folders` and a suffix. Numbers may
    // repeat, so the directory can end up with fewer folders than rounds.
    for (size_t f = 0; f < folders; ++f) {
      const std::string folder =
          Pick(kFolders) + std::to_string(Below(folders)) + Pick(kSuffixes);
      FillFolder(dir, folder);
      // Most folders also hold a plain character, so that many are found.
      if (!OneIn(4)) {
        // With 400 rounds about 300 write such a file. Three of the nine bases (my_tag, kfm_TAG,
        // Sound) are turned away by name, so about 200 of these writes carry a name that counts. A
        // file of the same name from FillFolder is replaced.
        dir.Write(folder + "/" + Pick(kBases) + ".def",
                  "[Info]\r\nname = \"" + folder + "\"\r\n");
      }
    }
  }

 private:
  void FillFolder(const testing::TempDir& dir, const std::string& folder) {
    // From 0 to 6 files; with 0 nothing is written, so this call does not make the folder either.
    const size_t files = Below(7);
    for (size_t i = 0; i < files; ++i) {
      const std::string name = (OneIn(12) ? "." : "") + Pick(kBases) +
                               Pick(kSuffixes) + Pick(kExtensions);
      dir.Write(folder + "/" + name, Definition());
    }
  }

  // `n` must not be 0, as the remainder would be undefined. Results run from 0 to n - 1, and
  // OneIn(n) is true for one of these n values.
  size_t Below(size_t n) { return rng_() % n; }
  bool OneIn(size_t n) { return Below(n) == 0; }
  // Returns a reference into the given list, which must not be empty and must outlive the use; the
  // lists here are members.
  const std::string& Pick(const std::vector<std::string>& items) {
    return items[Below(items.size())];
  }

  std::string Definition() {
    // About one file in ten has no section at all: half of these are empty, the others hold a line
    // of plain words.
    if (OneIn(10)) return OneIn(2) ? "" : "no character here";
    // About one in six of the remaining files starts with the UTF-8 byte order mark, which must
    // not hide a section header right behind it.
    std::string text = OneIn(6) ? "\xef\xbb\xbf" : "";
    const std::string& end = Pick(kLineEnds);
    // From 0 to 3 sections of 0 to 4 lines each, with one kind of line end for the whole file.
    // [Info] may come twice, late or never.
    const size_t sections = Below(4);
    for (size_t s = 0; s < sections; ++s) {
      text += Pick(kHeaders) + end;
      const size_t lines = Below(5);
      for (size_t i = 0; i < lines; ++i) text += Pick(kLines) + end;
    }
    return text;
  }

  const std::vector<std::string> kFolders = {"kfm", "KFM", "Kfm", "a",
                                             "A",   "x y", "_z",  "sound"};
  // An item listed twice is picked twice as often: two of five names get no suffix. The same holds
  // for `.def` among the extensions.
  const std::vector<std::string> kSuffixes = {"", "", "1", "B", "."};
  const std::vector<std::string> kBases = {
      "kfm", "KFM", "a", "B", "my_tag", "kfm_TAG", "Sound", "x", "d"};
  const std::vector<std::string> kExtensions = {
      ".def", ".def", ".DEF", ".dEf", "_tag.def",
      ".cns", ".de",  "",     "def",  ".def.bak"};
  // Both well-formed and broken headers: blanks inside the brackets, a remark behind them, and one
  // without its closing bracket.
  const std::vector<std::string> kHeaders = {
      "[Info]", "[ info ]", "[INFO] ; x", "[Files]", "[Arcade]", "[Info"};
  const std::vector<std::string> kLines = {
      "name = \"Kung Fu Man\"", "name=",
      "NAME = Zed ;r",          "displayname = \"K.F.M.\" ;display",
      "displayname=; none",     "displayname=\"\"",
      "; name=remark",          "name = 'Q'",
      "cmd = kfm.cmd"};
  // A lone carriage return is among the line ends, so a reader that splits at line feeds alone
  // would see such a file as one line.
  const std::vector<std::string> kLineEnds = {"\r\n", "\n", "\r"};

  std::mt19937 rng_;
};

TEST(CharacterScanTest, FindsWhatThePlainStepsFindOverGeneratedDirectories) {
  FileSystem& fs = FileSystem::Default();
  DirectoryGenerator gen(1502);
  for (int round = 0; round < 40; ++round) {
    testing::TempDir dir;
    gen.Fill(dir);
    // When a check in this round fails, the message carries the generated tree, which is removed
    // with `dir` at the end of the round.
    SCOPED_TRACE(testing::SnapshotTree(dir.path()));
    for (NameDisplayOption option : {NameDisplayOption::kByDisplayName,
                                     NameDisplayOption::kByFolderName}) {
      Result<std::vector<CharacterEntry>> found =
          FindCharacters(fs, dir.path(), option);
      ASSERT_OK(found);
      EXPECT_EQ(Listed(*found, dir.path()),
                Listed(ScanPlainly(fs, dir.path(), option), dir.path()));
    }
  }
}

// The real disk, saying as asked whether it may be used from several
// threads, and noting which threads read and which wrote.
class ThreadNotingFileSystem : public testing::RealDiskFileSystem {
 public:
  explicit ThreadNotingFileSystem(bool thread_safe)
      : thread_safe_(thread_safe) {}

  bool ThreadSafe() const override { return thread_safe_; }
  Result<std::string> ReadFile(const std::string& path) override {
    // The lock is held just while the thread is noted, not during the disk call, so reads by
    // several threads can still overlap.
    Note(readers_);
    return RealDiskFileSystem::ReadFile(path);
  }
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    Note(writers_);
    return RealDiskFileSystem::WriteFileAtomic(path, data);
  }
  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    // A listing counts as reading, so a thread that lists folders without opening a file is noted
    // too.
    Note(readers_);
    return RealDiskFileSystem::ListDirectory(path);
  }

  // Returns a copy made under the lock, so the caller can look through it while other threads go
  // on noting themselves.
  std::set<std::thread::id> readers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return readers_;
  }
  std::set<std::thread::id> writers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writers_;
  }

 private:
  // The mutex is not recursive, so the caller must not hold it already.
  void Note(std::set<std::thread::id>& threads) {
    std::lock_guard<std::mutex> lock(mutex_);
    threads.insert(std::this_thread::get_id());
  }

  const bool thread_safe_;
  mutable std::mutex mutex_;
  std::set<std::thread::id> readers_;
  std::set<std::thread::id> writers_;
};

TEST(CharacterScanTest, ManyFoldersOnSeveralThreadsGiveTheSameEntries) {
  testing::TempDir dir;
  DirectoryGenerator gen(1803);
  gen.FillMany(dir, 400);
  for (NameDisplayOption option :
       {NameDisplayOption::kByDisplayName, NameDisplayOption::kByFolderName}) {
    // A fresh folder for each option means Config.ini is not there yet, so the scan has something
    // to write.
    testing::TempDir home;  // a settings file that the scan must write
    const std::string config = home.Path("Config.ini");
    ThreadNotingFileSystem one_thread(false);
    Result<std::vector<CharacterEntry>> expected =
        FindCharacters(one_thread, dir.path(), option);
    ASSERT_OK(expected);
    // Enough found that a fault in joining the runs would show.
    ASSERT_GT(expected->size(), 200u) << expected->size();
    // The set must hold exactly this thread: a file system that says it is not thread safe must be
    // used by the caller's thread alone.
    EXPECT_EQ(one_thread.readers(),
              std::set<std::thread::id>{std::this_thread::get_id()});

    ThreadNotingFileSystem threads(true);
    Result<CharacterScan> scan =
        ScanCharacterDirectory(threads, dir.path(), option, config);
    ASSERT_OK(scan);
    EXPECT_EQ(Listed(scan->entries, dir.path()), Listed(*expected, dir.path()));
    // With a single usable processor the scan may stay on one thread, so more readers are expected
    // only where there are more processors.
    if (UsableProcessors() > 1) {
      EXPECT_GT(threads.readers().size(), 1u);
    }
    // The settings are written after the threads are done, by the caller.
    EXPECT_OK(scan->recent_directories);
    // Equality checks two things: the write was made by the calling thread, and there was a write,
    // since the set would otherwise be empty.
    EXPECT_EQ(threads.writers(),
              std::set<std::thread::id>{std::this_thread::get_id()});

    Result<std::vector<CharacterEntry>> real =
        FindCharacters(FileSystem::Default(), dir.path(), option);
    ASSERT_OK(real);
    EXPECT_EQ(Listed(*real, dir.path()), Listed(*expected, dir.path()));
  }
}

// Fails, by throwing, at the listing of any folder whose name ends in `7`.
class ThrowingFileSystem : public ThreadNotingFileSystem {
 public:
  ThrowingFileSystem() : ThreadNotingFileSystem(true) {}
  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    // Throws instead of returning a status, to stand for a failure that the scan's own error
    // handling does not see. A folder such as `kfm17` sets it off; `kfm17B` does not.
    if (path.ends_with('7')) throw std::runtime_error("cannot list " + path);
    return ThreadNotingFileSystem::ListDirectory(path);
  }
};

TEST(CharacterScanTest, ThreadsTheSystemWillNotGiveOrThatFailAreNoCrash) {
  testing::TempDir dir;
  DirectoryGenerator gen(2207);
  gen.FillMany(dir, 300);
  const NameDisplayOption option = NameDisplayOption::kByFolderName;
  ThreadNotingFileSystem one_thread(false);
  Result<std::vector<CharacterEntry>> expected =
      FindCharacters(one_thread, dir.path(), option);
  ASSERT_OK(expected);
  // With 0 the calling thread has to do all the work itself; with 1 or 3 it must still cover what
  // the threads it did not get would have done.
  for (const int allowed : {0, 1, 3}) {
    SCOPED_TRACE(allowed);
    ThreadNotingFileSystem threads(true);
    Result<std::vector<CharacterEntry>> found = FindCharacters(
        threads, dir.path(), option, testing::RationedThreadStart(allowed));
    ASSERT_OK(found);
    EXPECT_EQ(Listed(*found, dir.path()), Listed(*expected, dir.path()));
    // The one added is the calling thread, which may read as well. It is an upper limit because a
    // started thread may find no work left.
    EXPECT_LE(threads.readers().size(), static_cast<size_t>(allowed) + 1);
  }
  // A failure on any thread reaches the caller once the others have ended.
  ThrowingFileSystem throwing;
  // An exception that leaves a thread's own function ends the whole program, so the scan has to
  // catch it there and throw it again on the calling thread.
  EXPECT_THROW(FindCharacters(throwing, dir.path(), option),
               std::runtime_error);
}

TEST(CharacterScanTest, RealCharacters) {
  ZENDRI_REQUIRE_SHARED_DATA();
  testing::TempDir dir;
  ASSERT_TRUE(testing::CopySharedCharacters(dir.path()));
  // Every definition of Iori's folder names a character, so all three are
  // listed, in file name order (a blank sorts before a dot).
  EXPECT_EQ(Find(dir), (Lines{"B. B. Hood|B. B. Hood/B. B. Hood.def",
                              "O.Iori|Iori Orochi/Iori Orochi.def",
                              "Iori|Iori Orochi/Iori.def",
                              "Iori Yagami|Iori Orochi/NormalIori.def",
                              "Kung Fu Man|kfm/kfm.def"}));
  // The paths keep the same order under both options: entries are sorted by folder and file name,
  // not by shown name, which is why O.Iori stands before Iori above.
  EXPECT_EQ(
      Find(dir, NameDisplayOption::kByFolderName),
      (Lines{"B. B. Hood|B. B. Hood/B. B. Hood.def",
             "Iori Orochi|Iori Orochi/Iori Orochi.def",
             "Iori Orochi|Iori Orochi/Iori.def",
             "Iori Orochi|Iori Orochi/NormalIori.def", "kfm|kfm/kfm.def"}));
}

}  // namespace
}  // namespace zendri
