/*
 * Checks how path strings are split, joined, trimmed and compared, using literals only; the tests
 * create no files. Most tables write paths with `/` and pass them through P, so one table holds
 * for both platforms. Where platforms really differ, `_WIN32` picks the test or the expectation.
 * The tests share no state, so they can run in any order.
 */
#include "foundation/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace zendri {
namespace {

// Paths with the platform's separator, written with `/` for reading.
std::string P(std::string text) {
  for (char& c : text) {
    if (c == '/') c = kPathSeparator;
  }
  return text;
}

TEST(PathsTest, TakesPathsApartAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* file_name;
    const char* folder;
    const char* parent;
  };
  // Joining back is not always possible: "/b.def" and "b.def" both give an empty folder, so a file
  // at the root looks like a bare name. A path that ends in a separator has an empty file name,
  // and its parent is the last folder: "/a/" gives "", "/a" and "a".
  const Case cases[] = {
      {"/mugen/chars/kfm/kfm.def", "kfm.def", "/mugen/chars/kfm", "kfm"},
      {"/a/b.def", "b.def", "/a", "a"},
      {"b.def", "b.def", "", ""},
      {"/a/", "", "/a", "a"},
      {"a/c.def", "c.def", "a", "a"},
      {"/a/b/c.def", "c.def", "/a/b", "b"},
      {"/b.def", "b.def", "", ""},  // the only separator comes first
      {"/mugen/chars/kfm/", "", "/mugen/chars/kfm", "kfm"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const std::string path = P(c.path);
    EXPECT_EQ(FileNameOfPath(path), P(c.file_name)) << path;
    EXPECT_EQ(FolderOfPath(path), P(c.folder)) << path;
    EXPECT_EQ(ParentFolderName(path), P(c.parent)) << path;
  }
}

TEST(PathsTest, SlashPathNamesSplitAtEitherSlashEverywhere) {
  // The literals skip P on purpose, because both slashes must split on every platform. The last
  // slash of either kind decides, so "a/b\c.cns" gives "c.cns".
  EXPECT_EQ(FileNameOfSlashPath("data\\kfm.cmd"), "kfm.cmd");
  EXPECT_EQ(FileNameOfSlashPath("data/kfm.cmd"), "kfm.cmd");
  EXPECT_EQ(FileNameOfSlashPath("a/b\\c.cns"), "c.cns");
  EXPECT_EQ(FileNameOfSlashPath("kfm.cmd"), "kfm.cmd");
  EXPECT_EQ(FileNameOfSlashPath("data/"), "");
}

#ifndef _WIN32
TEST(PathsTest, BackslashIsAnOrdinaryByteInPosixPaths) {
  EXPECT_TRUE(IsPathSeparator('/'));
  EXPECT_FALSE(IsPathSeparator('\\'));
  EXPECT_EQ(FileNameOfPath("/a/b\\c.def"), "b\\c.def");
  EXPECT_EQ(FolderOfPath("a\\b.def"), "");
}
#else
TEST(PathsTest, BothSlashesSeparateOnWindows) {
  EXPECT_TRUE(IsPathSeparator('/'));
  EXPECT_TRUE(IsPathSeparator('\\'));
  EXPECT_EQ(FileNameOfPath("C:\\a/b.def"), "b.def");
  EXPECT_EQ(FolderOfPath("C:\\a\\b.def"), "C:\\a");
}
#endif

TEST(PathsTest, JoinsWithoutDoublingTheSeparator) {
  EXPECT_EQ(JoinPath(P("/a/kfm"), "kfm.def"), P("/a/kfm/kfm.def"));
  EXPECT_EQ(JoinPath(P("/a/kfm/"), "kfm.def"), P("/a/kfm/kfm.def"));
  // An empty folder must add no separator, or a bare name would turn into a path at the root.
  EXPECT_EQ(JoinPath("", "kfm.def"), "kfm.def");
}

TEST(PathsTest, AbsoluteCharacterValuesStandAsTheyAre) {
  // A value that starts with a single slash of either kind replaces the folder instead of being
  // appended, and its slashes become the platform's separator.
  EXPECT_EQ(JoinCharacterPath(P("/c/kfm"), "/abs/System.cns"),
            P("/abs/System.cns"));
  EXPECT_EQ(JoinCharacterPath(P("/c/kfm"), "\\abs\\System.cns"),
            P("/abs/System.cns"));
  // A network path never leaves the folder.
  EXPECT_EQ(CharacterPathRootLength("\\\\server\\share\\x.cns"), 0u);
  EXPECT_EQ(CharacterPathRootLength("//server/share/x.cns"), 0u);
#ifdef _WIN32
  EXPECT_EQ(JoinCharacterPath("C:\\c\\kfm", "D:/abs/x.cns"), "D:\\abs\\x.cns");
#else
  // A drive letter is no root here, so the value is appended to the folder like any relative name.
  EXPECT_EQ(JoinCharacterPath("/c/kfm", "D:/abs/x.cns"), "/c/kfm/D:/abs/x.cns");
#endif
}

TEST(PathsTest, CharacterValuesUseEitherSlash) {
  EXPECT_EQ(JoinCharacterPath(P("/c/kfm"), "data\\sub/kfm.cmd"),
            P("/c/kfm/data/sub/kfm.cmd"));
  EXPECT_EQ(JoinCharacterPath(P("/c/kfm/"), "kfm.cmd"), P("/c/kfm/kfm.cmd"));
}

TEST(PathsTest, StripsTrailingBlanksAndDotsOnly) {
  EXPECT_EQ(StripTrailingBlanksAndDots("kfm.cmd  "), "kfm.cmd");
  // Blanks and dots go in whatever order they are mixed: here blank, dot, blank, dot. A tab ends
  // the run, and a name of dots alone becomes empty, so callers must expect an empty result.
  EXPECT_EQ(StripTrailingBlanksAndDots("kfm.st. . "), "kfm.st");
  EXPECT_EQ(StripTrailingBlanksAndDots(" kfm.st"), " kfm.st");
  EXPECT_EQ(StripTrailingBlanksAndDots("kfm.st\t"), "kfm.st\t");
  EXPECT_EQ(StripTrailingBlanksAndDots(".."), "");
}

TEST(PathsTest, MayNameSameFileAsWindowsMatchesNames) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // The cases ignore case, take either slash, drop "." and doubled slashes, and let ".." cancel
  // the name before it. At the root ".." has nothing to cancel, so "/../a" equals "/a", but a
  // leading ".." in a relative path stays significant. Rooted and relative paths never match here,
  // not even "/" and "".
  const Case cases[] = {
      {"/c/kfm/kfm_tag/kfm.air", "/c/kfm/kfm_tag/kfm.air", true},
      {"/c/kfm/kfm_tag/kfm.air", "/c/kfm/KFM_TAG/Kfm.Air", true},
      {"/c/kfm/./kfm_tag//kfm.air", "/c/kfm/kfm_tag/kfm.air", true},
      {"/c/kfm/data/../kfm_tag/kfm.air", "/c/kfm/kfm_tag/kfm.air", true},
      {"/c/kfm/kfm_tag\\kfm.air", "/c/kfm/kfm_tag/kfm.air", true},
      {"/c/kfm/kfm_tag/kfm.air", "/c/kfm/kfm.air", false},
      {"/c/kfm/kfm_tag/kfm.air", "c/kfm/kfm_tag/kfm.air", false},
      {"/../a", "/a", true},
      {"../a", "a", false},
      // Names alike at the end but not before, and ends that are no name.
      {"/c/kfm/kfm.cns", "/c/kfm/kfm_tag/KFM.cns", false},
      {"/c/kfm/data/..", "/c/KFM", true},
      {"/c/kfm/a/..", "/c/kfm/b/..", true},
      {"/c/kfm/.", "/c/kfm/", true},
      {"/c/kfm/..", "/c/kfm", false},
      {"..", "..", true},
      {"/", "\\", true},
      {"", ".", true},
      {"/", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayNameSameFile(c.a, c.b), c.same) << c.a << " | " << c.b;
  }
}

}  // namespace
}  // namespace zendri
