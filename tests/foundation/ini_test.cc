/*
 * Checks how INI text is looked up and changed, with tables of exact bytes and with files
 * generated from fixed seeds. The tables run on an in-memory file system that also counts reads
 * and writes and can be told to fail; one test goes to the real disk. The generated tests compare
 * IniFile with small models kept here: ReadBack predicts what a written value returns,
 * LookUpPlainly walks the lines of a file, and FirstHeaderLine tells which sections a partial load
 * reaches. A change to the lookup rules has to be made in the tables and in these models, which
 * hold their own copies of the trimming and quoting rules.
 */
#include "foundation/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using namespace std::string_literals;

using testing::MemoryFileSystem;

const std::string kPath = "/mem/Config.ini";

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// One lookup and its answer. An empty want stands both for a setting that is not there and for one
// whose value is empty, since Value returns "" for either.
struct ReadCase {
  std::string file;
  std::string section;
  std::string key;
  std::string want;
};

// A hex escape in a literal takes in every hex digit that follows it, so a case whose text goes on
// with 0-9 or a-f after an escape needs the literal split in two. A case with a NUL in the file
// needs the s suffix, or the string would end at the NUL.
TEST(IniReadTest, LooksUpAsTheProfileFunctionsDo) {
  // Values of 749 characters come back whole. The x run followed by "yz" has 751 characters and
  // must lose exactly the y and the z, and the quoted run with one y shows that the quotes are
  // removed before the length is cut.
  const std::string x749 = Repeat('x', 749);
  const std::vector<ReadCase> cases = {
      // Headers: blanks around the name, text after the last ']'.
      {"[ Info ]\r\nname=KFM\r\n", "Info", "name", "KFM"},
      {"[Info\t]\r\nname=KFM\r\n", "Info", "name", "KFM"},
      {"[Kung Fu Man::1,2,3,4]\r\nt=1\r\n", "Kung Fu Man::1,2,3,4      ", "t",
       "1"},
      {"[Info]\r\nname=KFM\r\n", "Info", " name\t", "KFM"},
      {"[Palette  Keymap]\r\nx=1\r\n", "Palette Keymap", "x", ""},
      {"[Info] ; player\r\nname=KFM\r\n", "Info", "name", "KFM"},
      {"[Info]]\r\nname=KFM\r\n", "Info]", "name", "KFM"},
      {"[Info\r\nname=KFM\r\n", "Info", "name", ""},
      // Letter case: A-Z only.
      {"[INFO]\r\nNAME=KFM\r\n", "info", "Name", "KFM"},
      {"[info]\r\nname=KFM\r\n", "INFO", "NAME", "KFM"},
      {"[\xcdndice]\r\ncl\xc9=1\r\n", "\xedndice", "cl\xc9", ""},
      {"[\xcdndice]\r\ncl\xc9=1\r\n", "\xcdndice", "CL\xc9", "1"},
      // Blanks: VT, FF and SUB count, the no-break space does not.
      {"[Info]\r\nname=\x0bKFM\x0c\r\n", "Info", "name", "KFM"},
      {"\x0c[Info]\r\nname=KFM\x1a", "Info", "name", "KFM"},
      {"[s]\r\nk=\xa0v\xa0\r\n", "s", "k", "\xa0v\xa0"},
      {"[s]\r\nk = a=b\r\n", "s", "k", "a=b"},
      // Lines without '=', duplicates, remarks.
      {"[Files]\r\n  CMD  \r\ncmd=kfm.cmd\r\n", "Files", "cmd", ""},
      {"[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
      {"[s]\r\na=1\r\n[t]\r\n[S]\r\na=2\r\nb=3\r\n", "s", "b", ""},
      {"[s]\r\na=1\r\n[t]\r\n[S]\r\na=2\r\nb=3\r\n", "s", "a", "1"},
      {"[s]\r\n;k=1\r\nk=2\r\n", "s", "k", "2"},
      {"[s]\r\n  ; k=1\r\n", "s", "; k", ""},
      // Quotes: one enclosing pair only.
      {"[Info]\r\nname = \"KFM\" ;Name\r\n", "Info", "name", "\"KFM\" ;Name"},
      {"[Info]\r\nname=\"a\" \"b\"\r\n", "Info", "name", "a\" \"b"},
      {"[Info]\r\nname=\"KFM\"\r\n", "Info", "name", "KFM"},
      {"[Info]\r\nname= 'KFM' \r\n", "Info", "name", "KFM"},
      {"[Info]\r\nname=\"\"\r\n", "Info", "name", ""},
      {"[Info]\r\nname=\"\r\n", "Info", "name", "\""},
      {"[Info]\r\nname=\"KFM\r\n", "Info", "name", "\"KFM"},
      {"[Info]\r\nname=\"KFM'\r\n", "Info", "name", "\"KFM'"},
      // Length: 749 whole, longer cut, also inside quotes.
      {"[s]\r\nk=" + x749 + "\r\n", "s", "k", x749},
      {"[s]\r\nk=" + x749 + "yz\r\n", "s", "k", x749},
      {"[s]\r\nk=\"" + x749 + "y\"\r\n", "s", "k", x749},
      {"[s]\r\nk=\"" + x749 + "\"\r\n", "s", "k", x749},
      // Line ends and the byte order mark.
      {"[Info]\n\r\rname=KFM", "Info", "name", "KFM"},
      {"\xef\xbb\xbf[Info]\r\nname=KFM\r\n", "Info", "name", "KFM"},
      {"\r\n\xef\xbb\xbf[Info]\r\nname=KFM\r\n", "Info", "name", ""},
      // The section "": before the first header only.
      {"name=KFM\r\n[Info]\r\nname=x\r\n", "", "name", "KFM"},
      {"name=KFM\r\n[Info]\r\nname=x\r\n", "  ", "name", "KFM"},
      {"\xef\xbb\xbfname=KFM\r\n", "", "name", "KFM"},
      {"[]\r\nname=KFM\r\n", "", "name", ""},
      {"[ ]\r\nname=KFM\r\n", "", "name", ""},
      // NUL ends a value.
      {"[s]\r\nk=v\0w\r\n"s, "s", "k", "v"},
      // Nothing found.
      {"", "s", "k", ""},
      {"[s]\r\nk=1\r\n", "t", "k", ""},
      {"[s]\r\nk=1\r\n", "s", "j", ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.file) + " [" + c.section + "] " +
                 c.key);
    EXPECT_EQ(IniFile(c.file).Value(c.section, c.key), c.want);

    // The same text goes through the file system as well, so that the one-shot ReadIniValue and a
    // parsed IniFile must give the same answer.
    MemoryFileSystem fs;
    fs.Put(kPath, c.file);
    EXPECT_EQ(ReadIniValue(fs, kPath, c.section, c.key), c.want);
  }
}

// One write and the complete bytes the file must hold afterwards. When want is nullopt, file has
// to be set, because the test then compares the result with *file.
struct WriteCase {
  std::optional<std::string> file;  // nullopt: no file
  std::string section;
  std::string key;
  std::string value;
  std::optional<std::string> want;  // nullopt: left untouched
};

// A replaced line keeps its key spelling and its line end, while blanks around '=' go: "do =
// \"1\"" followed by LF becomes "do=1" with the same LF. An added line ends in CRLF whatever the
// file uses, and an unended last line is ended first. In "[s] k=1 [S] j=2" a write of j goes below
// k=1, because a lookup never gets to the second section of that name.
TEST(IniWriteTest, ChangesOnlyTheLineALookupFinds) {
  const std::vector<WriteCase> cases = {
      {"[Options]\r\nPatch=a\r\n", "Options", "patch", "b",
       "[Options]\r\nPatch=b\r\n"},
      {"[ Options ]\r\npatch=a\r\n", "Options", "patch", "b",
       "[ Options ]\r\npatch=b\r\n"},
      {"[Options]\r\npatch=a\r\n", "Options", "patch", " \tb",
       "[Options]\r\npatch=b\r\n"},
      {"[Options]\r\npatch=a\r\n", "Options", "patch", "b  ",
       "[Options]\r\npatch=b  \r\n"},
      {"[Directories]\r\ndo = 1\r\n", "Directories", "do", "1", std::nullopt},
      {"[Directories]\r\ndo = 1\r\n", "Directories", "DO", " 1", std::nullopt},
      {"[Directories]\ndo = \"1\"\n", "Directories", "do", "1",
       "[Directories]\ndo=1\n"},
      {"[Directories]\r\ndo=FN\r\n", "Directories", "do", "fn",
       "[Directories]\r\ndo=fn\r\n"},
      {"[Options]\r\nPATCH\r\npatch=a\r\n", "Options", "patch", "b",
       "[Options]\r\nPATCH=b\r\npatch=a\r\n"},
      {"[s]\r\nk=1\r\nk=2\r\n", "s", "k", "3", "[s]\r\nk=3\r\nk=2\r\n"},
      {"[s]\r\nk=1\r\n[S]\r\nk=2\r\n", "s", "k", "3",
       "[s]\r\nk=3\r\n[S]\r\nk=2\r\n"},
      {"[s]\r\nk=1\r\n[S]\r\nj=2\r\n", "s", "j", "3",
       "[s]\r\nk=1\r\nj=3\r\n[S]\r\nj=2\r\n"},
      {"[Options]\r\npatch=a\r\n; remark\r\n\r\n[Directories]\r\n", "Options",
       "name", "1",
       "[Options]\r\npatch=a\r\nname=1\r\n; remark\r\n\r\n[Directories]\r\n"},
      {"[Options]\rpatch=a\r[Directories]\rdo=1", "Directories", "dir1", "x",
       "[Options]\rpatch=a\r[Directories]\rdo=1\r\ndir1=x\r\n"},
      {"[Options]\r\npatch=a", "Directories", "do", "1",
       "[Options]\r\npatch=a\r\n[Directories]\r\ndo=1\r\n"},
      {std::nullopt, "Options", "patch", "ai.ini",
       "[Options]\r\npatch=ai.ini\r\n"},
      // A section without entries, also as the last, unended line.
      {"[Options]\n; remark\n[Directories]\n", "Options", "patch", "a",
       "[Options]\npatch=a\r\n; remark\n[Directories]\n"},
      {"[a]\r\n[Options]", "Options", "patch", "a",
       "[a]\r\n[Options]\r\npatch=a\r\n"},
      // The section "": after its last entry, else at the top.
      {"x=1\r\n\r\n[s]\r\n", "", "y", "2", "x=1\r\ny=2\r\n\r\n[s]\r\n"},
      {"; top\r\n[s]\r\n", "", "y", "2", "y=2\r\n; top\r\n[s]\r\n"},
      {"\xef\xbb\xbf[s]\r\n", "", "y", "2", "\xef\xbb\xbfy=2\r\n[s]\r\n"},
      {"", "", "y", "2", "y=2\r\n"},
      // A new key keeps its spelling; the byte order mark stays.
      {"\xef\xbb\xbf[s]\r\nk=1\r\n", "s", "Key", "2",
       "\xef\xbb\xbf[s]\r\nk=1\r\nkey=2\r\n"},
      {"\xef\xbb\xbf", "s", "k", "1", "\xef\xbb\xbf[s]\r\nk=1\r\n"},
      {"[s]\r\nk=1\r\n\r\n", "t", "k", "1", "[s]\r\nk=1\r\n\r\n[t]\r\nk=1\r\n"},
      // Blanks around the caller's names are not written.
      {"[s]\r\n", " t ", " k\t", "1", "[s]\r\n[t]\r\nk=1\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.file) + " [" + c.section + "] " +
                 c.key + "=" + c.value);
    MemoryFileSystem fs;
    // With no Put the path does not exist, and the write has to create the file.
    if (c.file) fs.Put(kPath, *c.file);
    EXPECT_OK(WriteIniValue(fs, kPath, c.section, c.key, c.value));
    if (c.want) {
      // ASSERT leaves the whole test, not just this case, so that Bytes is not asked for a file
      // that is missing.
      ASSERT_TRUE(fs.Has(kPath));
      EXPECT_EQ(fs.Bytes(kPath), *c.want);
      // Put is not counted as a write, as the 0 expected in the other branch shows, so this 1 is
      // the single write made by WriteIniValue.
      EXPECT_EQ(fs.writes(), 1);
    } else {
      EXPECT_EQ(fs.Bytes(kPath), *c.file);
      EXPECT_EQ(fs.writes(), 0) << "an unchanged file was rewritten";
    }
  }
}

// The 300 lookups, among them ones for a missing key and a missing section, must all be answered
// from what Load read, so a miss may not send the reader back to the file.
TEST(IniFileTest, ManyLookupsReadTheFileOnce) {
  MemoryFileSystem fs;
  fs.Put(kPath,
         "[Info]\r\nname=KFM\r\ndisplayname=\"Kung Fu Man\"\r\n"
         "[Files]\r\ncmd=kfm.cmd\r\ncns=kfm.cns\r\nst=kfm.cns\r\n");
  const IniFile file = IniFile::Load(fs, kPath);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(file.Value("Info", "name"), "KFM");
    EXPECT_EQ(file.Value("info", "DisplayName"), "Kung Fu Man");
    EXPECT_EQ(file.Value("Files", "cmd"), "kfm.cmd");
    EXPECT_EQ(file.Value("Files", "missing"), "");
    EXPECT_TRUE(file.HasSection("files"));
    EXPECT_FALSE(file.HasSection("Arcade"));
  }
  EXPECT_EQ(fs.total_reads(), 1);
}

// The first lookup runs before Put, with no file at all; the later ones find a file that exists
// but cannot be read. Readers get "" or 0 in both situations and no error.
TEST(IniFileTest, MissingOrUnreadableFileReadsAsEmpty) {
  MemoryFileSystem fs;
  EXPECT_EQ(ReadIniValue(fs, kPath, "s", "k"), "");
  fs.Put(kPath, "[s]\r\nk=1\r\n");
  fs.MakeUnreadable(kPath);
  EXPECT_EQ(ReadIniValue(fs, kPath, "s", "k"), "");
  EXPECT_EQ(ReadIniNumber(fs, kPath, "s", "k"), 0);
}

// The section "" exists here only because k=1 stands before the first header; a file that starts
// with a header has none, and neither does a default IniFile. Names are matched without regard to
// case or surrounding blanks.
TEST(IniFileTest, HasSection) {
  const IniFile file("k=1\r\n[s]\r\n[t]\r\n[S]\r\n");
  EXPECT_TRUE(file.HasSection(""));
  EXPECT_TRUE(file.HasSection(" s "));
  EXPECT_TRUE(file.HasSection("T"));
  EXPECT_FALSE(file.HasSection("u"));
  EXPECT_FALSE(IniFile("[s]\r\n").HasSection(""));
  EXPECT_FALSE(IniFile().HasSection("s"));
}

TEST(IniWriteTest, FailedWriteLeavesTheFileAsItWas) {
  MemoryFileSystem fs;
  const std::string before = "[Options]\r\npatch=a\r\n";
  fs.Put(kPath, before);
  fs.FailWrites();
  const Status status = WriteIniValue(fs, kPath, "Options", "patch", "b");
  EXPECT_TRUE(status.IsIOError()) << status.ToString();
  EXPECT_EQ(fs.Bytes(kPath), before);
}

// A failed read must not be taken for an empty file. If it were, the write would produce a file
// holding just [Options] with patch=b, and [Directories] would be lost.
TEST(IniWriteTest, UnreadableFileIsNotReplaced) {
  MemoryFileSystem fs;
  const std::string before = "[Options]\r\npatch=a\r\n[Directories]\r\n";
  fs.Put(kPath, before);
  fs.MakeUnreadable(kPath);
  const Status status = WriteIniValue(fs, kPath, "Options", "patch", "b");
  EXPECT_TRUE(status.IsIOError()) << status.ToString();
  EXPECT_EQ(fs.writes(), 0);
  EXPECT_EQ(fs.Bytes(kPath), before);
}

// Each setting would change its meaning once written: a line end in a value starts a new line,
// which could be a header; "a=b" as a key reads back as key a; "[k]=1" is a header line, since
// text after the last ']' is ignored; ";k" is a remark; and a value ends at a NUL.
TEST(IniWriteTest, SettingsThatWouldNotReadBackAreRefused) {
  struct Case {
    std::string section, key, value;
  };
  const std::vector<Case> cases = {
      {"Directories", "dir1", "/home/a\n[Options]\npatch=evil.ini"},
      {"Directories", "dir1", "a\rb"},
      {"Directories", "dir1", "a\0b"s},
      {"Options\r\n[x", "k", "1"},
      {"Options", "a\nb", "1"},
      {"Options", "", "1"},
      {"Options", "a=b", "1"},
      {"Options", "[k]", "1"},
      {"Options", ";k", "1"},
      {"", " \xEF\xBB\xBFk", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        ::testing::PrintToString(c.section + "|" + c.key + "|" + c.value));
    MemoryFileSystem fs;
    const std::string before = "[Options]\r\npatch=a\r\n";
    fs.Put(kPath, before);
    const Status status = WriteIniValue(fs, kPath, c.section, c.key, c.value);
    EXPECT_TRUE(status.IsMalformed()) << status.ToString();
    // The message has to name the file, so that a caller can report the refusal without adding the
    // path.
    EXPECT_NE(status.message().find(kPath), std::string::npos);
    EXPECT_EQ(fs.Bytes(kPath), before);
    EXPECT_FALSE(IsStorableIniSetting(c.section, c.key, c.value));
  }
  // An empty section and an empty value are both storable; only the key has to be non-empty.
  EXPECT_TRUE(IsStorableIniSetting("", "k", ""));
}

// Halves go to the even neighbour: 3.5 gives 4, but 2.5 gives 2 and -2.5 gives -2. A number
// outside int32_t gives 0 and is not clamped, so 2147483647 is kept and 2147483648 becomes 0.
// Trailing letters make the whole value 0, as in "12abc".
TEST(IniNumberTest, ConvertsToAWholeNumberOrZero) {
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"42", 42},
      {"-7", -7},
      {"3.5", 4},
      {"2.5", 2},
      {"-2.5", -2},
      {" \t12 \t", 12},
      {"\"12\"", 12},
      {"", 0},
      {"word", 0},
      {"12abc", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"99999999999", 0},
  };
  for (const auto& [value, want] : cases) {
    SCOPED_TRACE(value);
    MemoryFileSystem fs;
    fs.Put(kPath, "[patch info]\r\nvar=" + value + "\r\n");
    // The names differ in case from those in the file, so the number lookup is held to the same
    // matching rules as the text lookup.
    EXPECT_EQ(ReadIniNumber(fs, kPath, "Patch Info", "VAR"), want);
    EXPECT_EQ(IniFile(fs.Bytes(kPath)).Number("patch info", "var"), want);
  }
  MemoryFileSystem fs;
  EXPECT_EQ(ReadIniNumber(fs, kPath, "patch info", "var"), 0);
}

// The real disk: a write that changes nothing leaves the very file alone.
TEST(IniWriteTest, UnchangedValueDoesNotTouchTheFileOnDisk) {
  testing::TempDir dir;
  const std::string path = dir.Path("Config.ini");
  FileSystem& fs = FileSystem::Default();
  ASSERT_OK(WriteIniValue(fs, path, "Options", "patch", "ai.ini"));
  EXPECT_EQ(dir.Read("Config.ini"), "[Options]\r\npatch=ai.ini\r\n");
  // A second section makes the file more than the one setting, so the comparison below also covers
  // lines that the repeated write has no business with.
  ASSERT_OK(WriteIniValue(fs, path, "Directories", "do", "fn"));
  const std::string written = dir.Read("Config.ini");

  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  // Section and key are spelled in another case on purpose: the existing line must still be found
  // and its value seen to be equal.
  ASSERT_OK(WriteIniValue(fs, path, "options", "PATCH", "ai.ini"));
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // Writing a new file and renaming it over the old one would leave equal bytes but another inode
  // number, which a comparison of contents cannot notice.
  EXPECT_EQ(before.st_ino, after.st_ino) << "the file was replaced";
  EXPECT_EQ(dir.Read("Config.ini"), written);
  EXPECT_EQ(ReadIniValue(fs, path, "Directories", "do"), "fn");
}

// Generated files: a value written is what a lookup then returns, and no
// other lookup changes.
class IniGenerator {
 public:
  // The standard fixes the output of mt19937 for a given seed, so a rerun of the same build meets
  // the same files.
  explicit IniGenerator(uint32_t seed) : rng_(seed) {}

  // Gives 0 to n - 1; n must not be 0, which also means that Pick needs a non-empty list.
  size_t Below(size_t n) { return rng_() % n; }
  bool OneIn(size_t n) { return Below(n) == 0; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    // Returns a reference into the caller's vector, so the vector has to outlive the result.
    return items[Below(items.size())];
  }

  std::string Blanks() {
    // The repeated "" entries are weights: three draws in eight add no blank.
    static const std::vector<std::string> kBlanks = {
        "", "", "", " ", "\t", "  ", "\x0b", "\x1a"};
    return Pick(kBlanks);
  }
  std::string Value() {
    // Lengths run from 745 to 754, on both sides of the 749 characters that a lookup returns.
    if (OneIn(40)) return Repeat('v', 745 + Below(10));
    // The pieces are the characters that have a meaning elsewhere in a file, and they can form
    // quote pairs, blanks at the ends or a bracket after '='. Line ends and NUL are left out
    // because a write refuses them.
    static const std::vector<std::string> kPieces = {
        "a", "B", "1", " ",    "\t",   "\"",      "'",           ";",
        "=", "[", "]", "\xa0", "\x1a", "kfm.cmd", "\xef\xbb\xbf"};
    std::string value;
    // Zero to five pieces, so empty values come up too.
    const size_t n = Below(6);
    for (size_t i = 0; i < n; ++i) value += Pick(kPieces);
    return value;
  }
  std::string File() {
    static const std::vector<std::string> kEnds = {"\r\n", "\r\n", "\r", "\n"};
    std::string file = OneIn(5) ? "\xef\xbb\xbf" : "";
    const size_t lines = Below(12);
    for (size_t i = 0; i < lines; ++i) {
      // Half of the draws, 3 to 5, fall to the default and give an entry; headers, blank or remark
      // lines, and keys without '=' get one sixth each.
      switch (Below(6)) {
        case 0:
          file += Blanks() + "[" + Blanks() + Pick(sections) + Blanks() + "]" +
                  (OneIn(4) ? " ; x" : "");
          break;
        case 1:
          file += Blanks() + (OneIn(2) ? ";" : "") + Blanks();
          break;
        case 2:
          file += Blanks() + Pick(keys) + Blanks();
          break;
        default:
          file += Blanks() + Pick(keys) + Blanks() + "=" + Value();
          break;
      }
      // One time in three the last line is left without a line end, which a write that appends has
      // to cope with.
      if (i + 1 < lines || !OneIn(3)) file += Pick(kEnds);
    }
    return file;
  }

  // The lists hold names that differ only in case, so duplicate sections and keys are common. The
  // "" yields headers such as "[]", which must not be mistaken for the section "" before the first
  // header.
  const std::vector<std::string> sections = {"s", "S", "Info", "a b", "", "t"};
  const std::vector<std::string> keys = {"k", "K", "name", "x y"};

 private:
  std::mt19937 rng_;
};

// What a lookup should return for a value just written.
std::string ReadBack(std::string_view value) {
  // These are the same five bytes as in IsIniBlankByte; the two lists have to stay equal.
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
  };
  while (!value.empty() && blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && blank(value.back())) value.remove_suffix(1);
  // The size check keeps a lone quote, which is its own first and last character, from being
  // stripped. One pair goes, and blanks inside it stay: "\" a \"" gives " a ".
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
      value.back() == value[0]) {
    value = value.substr(1, value.size() - 2);
  }
  // The cut comes after the quotes are gone, so they do not count towards the length. A NUL needs
  // no handling here, as IniGenerator::Value never makes one.
  return std::string(value.substr(0, kMaxIniValueLength));
}

TEST(IniWriteTest, WrittenValueReadsBackOverGeneratedFiles) {
  IniGenerator gen(20240611);
  std::vector<std::string> sections = gen.sections;
  // "new" and "fresh" are in no generated file, so writes with them must first add a section or a
  // key.
  sections.push_back("new");
  std::vector<std::string> keys = gen.keys;
  keys.push_back("fresh");
  for (int round = 0; round < 400; ++round) {
    const std::string original = gen.File();
    std::string bytes = original;
    // The three writes build on each other, so the later ones also work on lines that an earlier
    // write put in.
    for (int write = 0; write < 3; ++write) {
      const std::string& section = gen.Pick(sections);
      const std::string& key = gen.Pick(keys);
      const std::string value = gen.Value();
      SCOPED_TRACE(::testing::PrintToString(original) + " then [" + section +
                   "] " + key + "=" + ::testing::PrintToString(value));
      const IniFile before(bytes);
      const std::optional<std::string> after =
          before.WithValue(section, key, value);
      // No result means that nothing had to change; the value must read back all the same, so a
      // wrong "unchanged" is caught below.
      if (after) bytes = *after;
      const IniFile now(bytes);
      EXPECT_EQ(now.Value(section, key), ReadBack(value));
      for (const std::string& s : sections) {
        for (const std::string& k : keys) {
          // The setting just written is skipped under all its spellings: after a write to [s] k,
          // the lookup [S] K changes rightly.
          if (EqualsIgnoreCase(s, section) && EqualsIgnoreCase(k, key)) {
            continue;
          }
          EXPECT_EQ(now.Value(s, k), before.Value(s, k))
              << "[" << s << "] " << k << " changed";
        }
      }
    }
  }
}

// The lookup rules read off line by line, the plain way: the first section
// of the name, and in it the first line of the key.
bool IsIniBlankByte(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsIniBlankByte(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsIniBlankByte(text.back())) text.remove_suffix(1);
  return text;
}

// The lower-cased name of a header line; nullopt for any other line.
std::optional<std::string> HeaderName(std::string_view raw) {
  const std::string_view line = TrimBlanks(raw);
  const size_t close = line.rfind(']');
  // The line starts with '[', so a ']' that is found stands at index 1 or later and close - 1
  // below cannot wrap around. For "[Info]]" the last ']' is at 6, and the five characters from
  // index 1 give "Info]".
  if (line.empty() || line.front() != '[' || close == line.npos) {
    return std::nullopt;
  }
  return ToLowerAscii(TrimBlanks(line.substr(1, close - 1)));
}

// found_section tells a section that lacks the key from one that is not there; value is "" in both
// cases.
struct PlainLookup {
  bool found_section = false;
  std::string value;
};

PlainLookup LookUpPlainly(std::string_view file, std::string_view section,
                          std::string_view key) {
  const std::string wanted = ToLowerAscii(TrimBlanks(section));
  std::set<std::string> seen;
  // The section "" has no header, so reading starts inside it and ends at the first header, even
  // at "[]".
  bool inside = wanted.empty();
  PlainLookup result;
  // Only a byte order mark at the very start is skipped. Further down it stays part of its line,
  // which then does not begin with '[' and is no header.
  for (std::string_view raw : SplitLines(SkipBom(file))) {
    if (std::optional<std::string> name = HeaderName(raw)) {
      if (inside) return result;  // the first such section has ended
      if (seen.insert(*name).second && *name == wanted) {
        inside = true;
        result.found_section = true;
      }
      continue;
    }
    if (!inside) continue;
    // A line before the first header is enough for the section "" to exist, even a remark, so this
    // stands ahead of the checks that skip lines.
    if (wanted.empty()) result.found_section = true;
    const std::string_view line = TrimBlanks(raw);
    if (line.empty() || line.front() == ';') continue;
    const size_t equals = line.find('=');
    // Without '=' equals is npos and substr takes the whole line as the key. Such a line matches
    // too and ends the search with "", hiding a later line that has a value.
    if (!EqualsIgnoreCase(TrimBlanks(line.substr(0, equals)),
                          TrimBlanks(key))) {
      continue;
    }
    if (equals != line.npos) {
      std::string_view value = TrimBlanks(line.substr(equals + 1));
      if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
          value.back() == value[0]) {
        value = value.substr(1, value.size() - 2);
      }
      // With no NUL, find gives npos and the value stays whole. The cut follows the removal of
      // quotes, since the closing quote would otherwise be cut off before it could be matched.
      value = value.substr(0, value.find('\0'));
      result.value = std::string(value.substr(0, kMaxIniValueLength));
    }
    return result;
  }
  return result;
}

TEST(IniReadTest, LookupsAgreeWithAPlainReadingOverGeneratedFiles) {
  IniGenerator gen(715);
  std::vector<std::string> sections = gen.sections;
  sections.push_back("missing");
  for (int round = 0; round < 3000; ++round) {
    const std::string file = gen.File();
    SCOPED_TRACE(::testing::PrintToString(file));
    const IniFile parsed(file);
    for (const std::string& section : sections) {
      // The empty key serves because found_section is set before keys are compared.
      EXPECT_EQ(parsed.HasSection(section),
                LookUpPlainly(file, section, "").found_section)
          << "[" << section << "]";
      for (const std::string& key : gen.keys) {
        EXPECT_EQ(parsed.Value(section, key),
                  LookUpPlainly(file, section, key).value)
            << "[" << section << "] " << key;
      }
    }
  }
}

// The line of the first header of `section`: -1 for the section "" (it
// comes before every header), nullopt when the file has no such header.
std::optional<int> FirstHeaderLine(std::string_view file,
                                   std::string_view section) {
  const std::string wanted = ToLowerAscii(TrimBlanks(section));
  // Returned before the search, so a "[]" header is never taken for the section "".
  if (wanted.empty()) return -1;
  int number = 0;
  for (std::string_view raw : SplitLines(SkipBom(file))) {
    // A line that is no header gives nullopt, which equals no string; the count still goes up, so
    // the numbers are line numbers from 0.
    if (HeaderName(raw) == wanted) return number;
    ++number;
  }
  return std::nullopt;
}

// Reading only as far as one section ends: for that section and the ones
// that start before it every answer is the whole file's, the later ones
// read as missing, and a write still sees the whole file.
TEST(IniFileTest, LoadThroughSectionAnswersAsLoadUpToThatSection) {
  IniGenerator gen(2209);
  MemoryFileSystem fs;
  std::vector<std::string> sections = gen.sections;
  sections.push_back("missing");
  for (int round = 0; round < 2000; ++round) {
    const std::string file = gen.File();
    fs.Put(kPath, file);
    const IniFile whole = IniFile::Load(fs, kPath);
    for (const std::string& last : sections) {
      SCOPED_TRACE(::testing::PrintToString(file) + " through [" + last + "]");
      const IniFile part = IniFile::LoadThroughSection(fs, kPath, last);
      const std::optional<int> last_line = FirstHeaderLine(file, last);
      for (const std::string& section : sections) {
        const std::optional<int> line = FirstHeaderLine(file, section);
        // If last is not in the file, the load runs to the end and everything is reached.
        // Otherwise a section counts when its first header is not below that of last: in "[s] [t]
        // [Info]" through t, the lines are 0, 1 and 2, so s and t answer and Info reads as
        // missing.
        const bool reached =
            !last_line.has_value() || (line.has_value() && *line <= *last_line);
        EXPECT_EQ(part.HasSection(section),
                  reached && whole.HasSection(section))
            << "[" << section << "]";
        for (const std::string& key : gen.keys) {
          EXPECT_EQ(part.Value(section, key),
                    reached ? whole.Value(section, key) : "")
              << "[" << section << "] " << key;
        }
        // Sections past the stopping point are included on purpose: a write based only on the part
        // that was read would drop the rest of the file or add a section that already exists.
        EXPECT_EQ(part.WithValue(section, "k", "new"),
                  whole.WithValue(section, "k", "new"))
            << "[" << section << "]";
      }
    }
  }
}

}  // namespace
}  // namespace zendri
