/*
 * Checks how patch files in a program folder become a list of titles, and how a title leads back
 * to a file, its info text or the preselected entry. The tests put files into an in-memory file
 * system, call the catalogue functions on it and compare the results, so no real disk is touched.
 * Because the functions take the file system as an argument, a test can also remove files between
 * calls, count reads or make a path fail.
 */
#include "patches/patch_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/paths.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using Titles = std::vector<std::string>;

const std::string kFolder = std::string(1, kPathSeparator) + "pf";

// Whatever is passed as `more` lands in the [patch info] section after the title, and has to bring
// its own line breaks.
std::string Patch(const std::string& title, const std::string& more = "") {
  return "[patch info]\r\ntitle = " + title + "\r\n" + more;
}

std::string PathOf(const std::string& name) { return JoinPath(kFolder, name); }

class PatchCatalogueTest : public ::testing::Test {
 protected:
  // Config.ini is itself an .ini file, so every test on this fixture also shows that a file
  // without a title does not disturb the result.
  PatchCatalogueTest() {
    fs_.AddFolder(kFolder);
    fs_.Add(kFolder, "Config.ini", "[Options]\r\npatch=\r\n");
  }
  testing::MemoryFileSystem fs_;
};

TEST_F(PatchCatalogueTest, OnlyConfigIniOffersNothing) {
  EXPECT_TRUE(ListPatchTitles(fs_, kFolder).empty());
  // The catalogue keeps a file that has no title, with an empty title field; ListPatchTitles is
  // what leaves it out.
  ASSERT_EQ(ListCatalogue(fs_, kFolder).size(), 1u);
  EXPECT_EQ(ListCatalogue(fs_, kFolder)[0].path, PathOf("Config.ini"));
  EXPECT_EQ(ListCatalogue(fs_, kFolder)[0].title, "");
}

TEST_F(PatchCatalogueTest, ListsIniFilesInNameOrderIgnoringCase) {
  fs_.Add(kFolder, "b.ini", Patch("Bee"));
  fs_.Add(kFolder, "a.ini", Patch("small a"));
  fs_.Add(kFolder, "A.ini", Patch("capital A"));
  fs_.Add(kFolder, "C.INI", Patch("Sea"));
  fs_.Add(kFolder, "Ab.Ini", Patch("Ab"));
  // None of these is a patch file.
  fs_.Add(kFolder, "d.txt", Patch("text"));
  fs_.Add(kFolder, "e.ini.bak", Patch("backup"));
  fs_.Add(kFolder, "ini", Patch("bare"));
  fs_.Add(kFolder, ".hidden.ini", Patch("hidden"));
  fs_.Add(JoinPath(kFolder, "sub"), "f.ini", Patch("below"));
  // A folder with a matching name shows that the extension alone does not make an entry a patch
  // file.
  fs_.AddFolder(PathOf("folder.ini"));
  // The order is that of the file names, not the titles: A.ini, a.ini, Ab.Ini, b.ini, C.INI. The
  // first two are equal when case is ignored, and the capital comes first although a.ini was added
  // earlier. A plain byte comparison would have put Ab.Ini and C.INI ahead of a.ini.
  EXPECT_EQ(ListPatchTitles(fs_, kFolder),
            (Titles{"capital A", "small a", "Ab", "Bee", "Sea"}));
}

TEST_F(PatchCatalogueTest, ReadsEachFileOncePerCall) {
  fs_.Add(kFolder, "a.ini", Patch("A"));
  fs_.Add(kFolder, "b.ini", Patch("B"));
  EXPECT_EQ(ListPatchTitles(fs_, kFolder), (Titles{"A", "B"}));
  // ListPatchTitles has been called once so far, so a count of 1 means one read per file in that
  // call. A further call placed above these lines would raise the counts.
  EXPECT_EQ(fs_.reads(PathOf("a.ini")), 1);
  EXPECT_EQ(fs_.reads(PathOf("b.ini")), 1);
  EXPECT_EQ(fs_.reads(PathOf("Config.ini")), 1);
}

TEST_F(PatchCatalogueTest, TwoFilesWithOneTitle) {
  fs_.Add(kFolder, "z.ini", Patch("Tag", "author = Zed\r\n"));
  fs_.Add(kFolder, "m.ini", Patch("Tag", "author = Em\r\n"));
  EXPECT_EQ(ListPatchTitles(fs_, kFolder), (Titles{"Tag", "Tag"}));

  // With a shared title the first file in name order wins: m.ini comes before z.ini although it
  // was added second. PatchInfoTexts returns both, in the same order.
  Result<std::string> found = FindPatchFile(fs_, kFolder, "Tag");
  ASSERT_OK(found);
  EXPECT_EQ(*found, PathOf("m.ini"));

  std::vector<std::string> texts = PatchInfoTexts(fs_, kFolder, "Tag");
  ASSERT_EQ(texts.size(), 2u);
  // The label takes 25 characters, the name 2 and the line break 2, which makes 29; the longer
  // name Zed makes 30.
  EXPECT_EQ(texts[0].substr(0, 29), "Author/Original Code by: Em\r\n");
  EXPECT_EQ(texts[1].substr(0, 30), "Author/Original Code by: Zed\r\n");
}

TEST_F(PatchCatalogueTest, UnusableTitlesAreNotOffered) {
  // Three ways to end up without a title: only spaces after the equals sign, the key in another
  // section, and a file with no text.
  fs_.Add(kFolder, "blank.ini", "[patch info]\r\ntitle =    \r\n");
  fs_.Add(kFolder, "none.ini", "[other]\r\ntitle = Not here\r\n");
  fs_.Add(kFolder, "empty.ini", "");
  EXPECT_TRUE(ListPatchTitles(fs_, kFolder).empty());
  // A blank title never finds a file, Config.ini included.
  EXPECT_TRUE(FindPatchFile(fs_, kFolder, "").status().IsNotFound());
  EXPECT_TRUE(PatchInfoTexts(fs_, kFolder, "").empty());
}

TEST_F(PatchCatalogueTest, TitlesMatchExactly) {
  fs_.Add(kFolder, "tag.ini", Patch("Zendri Tag"));
  // Neither a difference in case nor a trailing space is forgiven, and the error message repeats
  // the title that was asked for.
  Result<std::string> found = FindPatchFile(fs_, kFolder, "zendri tag");
  ASSERT_FALSE(found.ok());
  EXPECT_TRUE(found.status().IsNotFound());
  EXPECT_NE(found.status().message().find("zendri tag"), std::string::npos);
  EXPECT_TRUE(PatchInfoTexts(fs_, kFolder, "zendri tag").empty());
  EXPECT_TRUE(PatchInfoTexts(fs_, kFolder, "Zendri Tag ").empty());
  ASSERT_OK(FindPatchFile(fs_, kFolder, "Zendri Tag"));
}

TEST_F(PatchCatalogueTest, FindPatchFileSeesTheFolderAsItIsNow) {
  fs_.Add(kFolder, "tag.ini", Patch("Tag"));
  ASSERT_OK(FindPatchFile(fs_, kFolder, "Tag"));
  // The same call succeeded just before, so a result remembered from it would show here as a file
  // that is no longer there.
  fs_.Remove(PathOf("tag.ini"));
  EXPECT_TRUE(FindPatchFile(fs_, kFolder, "Tag").status().IsNotFound());
}

TEST_F(PatchCatalogueTest, PatchInfoTextHasTenLines) {
  fs_.Add(kFolder, "tag.ini",
          Patch("Tag",
                "author = Ann\r\nedits = Bo\r\nversion = \"1.0\"\r\n"
                "info = Tags ; two\r\ninstruction = Patch both\r\n"
                "notes = none\r\n"));
  std::vector<std::string> texts = PatchInfoTexts(fs_, kFolder, "Tag");
  ASSERT_EQ(texts.size(), 1u);
  // The quotes around the version are dropped, while the semicolon in the info line stays as text
  // and does not start a comment. Nothing in the file gives a release date, so its label stands
  // with an empty value. The last line has no line break.
  EXPECT_EQ(texts[0],
            "Author/Original Code by: Ann\r\n"
            "Edits by: Bo\r\n"
            "Patch Version: 1.0\r\n"
            "Release Date: \r\n"
            "\r\n"
            "Info: Tags ; two\r\n"
            "\r\n"
            "Instructions: Patch both\r\n"
            "\r\n"
            "Notes: none");
}

TEST_F(PatchCatalogueTest, PreselectsTheLastUsedPatchElseTheFirst) {
  fs_.Add(kFolder, "a.ini", Patch("First"));
  fs_.Add(kFolder, "b.ini", Patch("Last used"));
  const std::string config = PathOf("Config.ini");
  // This replaces the fixture's Config.ini. The patch option holds the full path of a file, not a
  // title, so LastUsedPatchTitle has to open that file to learn its title.
  fs_.Add(kFolder, "Config.ini",
          "[Options]\r\npatch=" + PathOf("b.ini") + "\r\n");
  // "Last used" comes second in this list, so preselecting it cannot be mistaken for falling back
  // to the first title.
  const Titles titles = ListPatchTitles(fs_, kFolder);
  EXPECT_EQ(LastUsedPatchTitle(fs_, config), "Last used");
  EXPECT_EQ(PreselectedTitle(titles, LastUsedPatchTitle(fs_, config)),
            "Last used");

  // The file of the last run is gone: the first title is preselected.
  fs_.Remove(PathOf("b.ini"));
  EXPECT_EQ(LastUsedPatchTitle(fs_, config), "");
  EXPECT_EQ(PreselectedTitle(ListPatchTitles(fs_, kFolder),
                             LastUsedPatchTitle(fs_, config)),
            "First");

  // A missing Config.ini gives an empty title, just as a missing patch file does, and with no
  // titles to choose from the preselection is empty too.
  fs_.Remove(config);
  EXPECT_EQ(LastUsedPatchTitle(fs_, config), "");
  EXPECT_EQ(PreselectedTitle({}, ""), "");
}

TEST(PatchCatalogueFolderTest, AMissingFolderOffersNothing) {
  testing::MemoryFileSystem fs;
  EXPECT_TRUE(ListPatchTitles(fs, "/nowhere").empty());
  // A folder that does not exist counts as having no such patch, NotFound, unlike one that exists
  // but cannot be listed, which is an IOError in the test further down.
  EXPECT_TRUE(FindPatchFile(fs, "/nowhere", "Tag").status().IsNotFound());
}

// A program folder whose listing, or some of whose files, cannot be read.
class UnreadableFileSystem : public testing::MemoryFileSystem {
 public:
  // Both are full paths compared exactly with the one asked for, so they must be spelled the way
  // the catalogue joins them.
  std::string unlistable;
  std::string unreadable;

  Result<std::string> ReadFile(const std::string& path) override {
    if (path == unreadable) return Status::IOError(path, "permission denied");
    return MemoryFileSystem::ReadFile(path);
  }
  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    if (path == unlistable) {
      return Status::IOError(path, "too many open files");
    }
    return MemoryFileSystem::ListDirectory(path);
  }
};

// What cannot be read is the answer, with its reason, never "no patch has
// this title"; a title found in a readable file is found all the same.
TEST(PatchCatalogueReadErrorsTest, SayWhatCouldNotBeRead) {
  const struct {
    const char* name;
    bool folder_unlistable;
    const char* unreadable;  // a file name, or ""
    const char* title;
    const char* message;  // "" when the patch is found
  } kCases[] = {
      {"unlistable folder", true, "", "Tag",
       ": too many open files: the program folder cannot be read, so no patch "
       "can be looked for"},
      {"the only patch unreadable", false, "tag.ini", "Tag",
       "tag.ini: permission denied: cannot be read, and no other patch file "
       "has the title \"Tag\""},
      {"another patch unreadable", false, "other.ini", "Tag", ""},
  };
  // In the last case other.ini sorts before tag.ini, so the search meets the unreadable file first
  // and must carry on to find the title.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    UnreadableFileSystem fs;
    fs.AddFolder(kFolder);
    fs.Add(kFolder, "tag.ini", Patch("Tag"));
    fs.Add(kFolder, "other.ini", Patch("Other"));
    if (c.folder_unlistable) fs.unlistable = kFolder;
    if (*c.unreadable != '\0') fs.unreadable = PathOf(c.unreadable);
    Result<std::string> found = FindPatchFile(fs, kFolder, c.title);
    if (*c.message == '\0') {
      EXPECT_OK(found);
      continue;
    }
    ASSERT_FALSE(found.ok());
    EXPECT_TRUE(found.status().IsIOError());
    // The message starts with the path that failed: the folder itself when listing fails, or the
    // folder, a separator and the file name that opens c.message.
    const std::string named =
        c.folder_unlistable ? kFolder : std::string(kFolder) + kPathSeparator;
    EXPECT_EQ(found.status().message(), named + c.message);
    // Only a failed listing fails the whole catalogue. An unreadable file keeps its entry, with
    // the reason in `problem`.
    Result<std::vector<CatalogueFile>> catalogue = ReadCatalogue(fs, kFolder);
    if (c.folder_unlistable) {
      EXPECT_FALSE(catalogue.ok());
    } else {
      ASSERT_OK(catalogue);
      // tag.ini sorts after Config.ini and other.ini, so it is the last entry.
      EXPECT_EQ(catalogue->back().path, PathOf("tag.ini"));
      EXPECT_EQ(catalogue->back().problem,
                PathOf("tag.ini") + ": permission denied");
    }
  }
}

}  // namespace
}  // namespace zendri
