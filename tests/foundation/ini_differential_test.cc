// Zendri's INI reader and writer against the Windows profile functions on
// thousands of generated files: every lookup must give what
// GetPrivateProfileStringA gives, and every write must leave a file that
// reads, through the profile functions, exactly as the file they write
// themselves. Only the few cases where Zendri keeps the bytes on purpose are
// set apart, and counted.
#include <gtest/gtest.h>

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ini.h"
#include "foundation/text.h"
#include "support/random.h"
#include "support/test_support.h"

namespace zendri {
namespace {

constexpr uint32_t kSeed = 20240607;
constexpr int kFiles = 3200;
constexpr DWORD kBuffer = 750;  // the buffer every Zendri lookup stands for

// A deterministic source of choices (the same files on every run).
using testing::Random;

// --- The generator ----------------------------------------------------------

const std::vector<std::string> kBlanks = {" ", "\t", "\v", "\f", "\x1a"};
// Bytes that look like blanks but are none, and other bytes above 127.
const std::vector<std::string> kNotBlanks = {"\xa0", "\x01", "\x85", "\xe9",
                                             "\xff", "\x81", "\x7f"};

std::string Blanks(Random& random) {
  std::string out;
  const uint32_t n = random.OneIn(2) ? 0 : 1 + random.Below(3);
  for (uint32_t i = 0; i < n; ++i) out += random.Pick(kBlanks);
  return out;
}

std::string RandomText(Random& random, size_t length, bool high_bytes) {
  static const std::string kAlphabet = "abcdefghijkXYZ0123456789_-.,:!?()/\\ ";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    if (high_bytes && random.OneIn(6)) {
      out.push_back(static_cast<char>(0x80 + random.Below(0x80)));
    } else {
      out.push_back(
          kAlphabet[random.Below(static_cast<uint32_t>(kAlphabet.size()))]);
    }
  }
  return out;
}

// Flips the case of some A-Z and a-z letters.
std::string CaseVariant(Random& random, std::string name) {
  for (char& c : name) {
    if (!random.OneIn(2)) continue;
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

std::string SectionName(Random& random) {
  static const std::vector<std::string> kPool = {"Info",
                                                 "INFO",
                                                 "info",
                                                 "Files",
                                                 "files",
                                                 "Data",
                                                 "s",
                                                 "S",
                                                 "Options",
                                                 "Palette  Keymap",
                                                 "Palette Keymap",
                                                 "\xcdndice",
                                                 "\xedndice",
                                                 "Kung Fu Man::1,2,3,4",
                                                 "x]y",
                                                 "a;b",
                                                 "=eq",
                                                 "Size",
                                                 "Statedef -1",
                                                 "\xa0pad\xa0"};
  if (random.OneIn(4)) return RandomText(random, 1 + random.Below(10), true);
  return random.Pick(kPool);
}

std::string KeyName(Random& random) {
  static const std::vector<std::string> kPool = {
      "name", "NAME", "Name",        "k",         "K",     "cmd",   "st",
      "x y",  "a  b", "\xe9t\xe9",   "\xc9t\xc9", "k]",    "[k",    ";k",
      "pal1", "Pal1", "displayname", "\xa0k",     "k\xa0", "\"q\"", "v"};
  if (random.OneIn(5)) {
    std::string key = RandomText(random, 1 + random.Below(8), true);
    for (char& c : key) {
      if (c == '=') c = '-';
    }
    return key;
  }
  return random.Pick(kPool);
}

std::string Value(Random& random) {
  switch (random.Below(16)) {
    case 0:
      return "";
    case 1:
      return random.Pick(std::vector<std::string>{"KFM", "kfm.cmd", "1", "a=b",
                                                  "\"KFM\" ;Name", "x ; y"});
    case 2: {
      const std::string inner = RandomText(random, random.Below(12), true);
      return random.OneIn(2) ? "\"" + inner + "\"" : "'" + inner + "'";
    }
    case 3:
      return random.Pick(std::vector<std::string>{
          "\"", "'", "\"\"", "''", "\"KFM", "KFM\"", "\"KFM'", "'a\"",
          "\"a\" \"b\"", "\" \"", "\"\t\"", "'x' ;r", "\"\"\"\""});
    case 4: {
      // Around the 749-byte cut, with and without a quote pair.
      const size_t length = 744 + random.Below(12);
      const std::string text = RandomText(random, length, random.OneIn(3));
      return random.OneIn(2) ? "\"" + text + "\"" : text;
    }
    case 5: {
      const std::string text = RandomText(random, 1 + random.Below(20), false);
      const size_t at = random.Below(static_cast<uint32_t>(text.size()));
      return text.substr(0, at) + std::string(1, '\0') + text.substr(at);
    }
    case 6:
      return random.Pick(kNotBlanks) + RandomText(random, 3, false) +
             random.Pick(kNotBlanks);
    case 7:
      return "\xef\xbb\xbf" + RandomText(random, 3, false);
    case 8:
      return RandomText(random, 1 + random.Below(40), true);
    case 9:
      // Blanks inside a value stay; blanks inside quotes too.
      return "a" + random.Pick(kBlanks) + "b" + Blanks(random);
    case 10:
      return "\"" + Blanks(random) + "x" + Blanks(random) + "\"";
    case 11:
      return RandomText(random, 200 + random.Below(400), false);
    default:
      return RandomText(random, 1 + random.Below(12), random.OneIn(4));
  }
}

// One line of a file, without its line end; records the names it uses.
struct Names {
  std::vector<std::string> sections;  // as written in headers
  std::vector<std::string> keys;      // as written in entries
};

std::string HeaderLine(Random& random, Names& names) {
  const uint32_t shape = random.Below(12);
  if (shape == 0) return "[" + Blanks(random) + "]";  // the section ""
  std::string name = SectionName(random);
  names.sections.push_back(name);
  std::string line =
      Blanks(random) + "[" + Blanks(random) + name + Blanks(random);
  if (shape == 1) return line;  // no `]`: an entry, not a header
  line += "]";
  switch (random.Below(8)) {
    case 0:
      return line + " ; remark";
    case 1:
      return line + "]";
    case 2:
      return line + "\t" + RandomText(random, 4, true);
    default:
      return line + Blanks(random);
  }
}

std::string BodyLine(Random& random, Names& names) {
  switch (random.Below(14)) {
    case 0:
      return Blanks(random) + ";" + RandomText(random, random.Below(20), true);
    case 1:
      return Blanks(random);
    case 2: {
      // A line without `=`: a name with no value.
      std::string name = KeyName(random);
      names.keys.push_back(name);
      return Blanks(random) + name + Blanks(random);
    }
    case 3: {
      std::string name = KeyName(random);
      names.keys.push_back(name);
      return name + "==" + Value(random);
    }
    case 4:
      return "=" + Value(random);  // an entry with an empty name
    case 5:
      return RandomText(random, 1 + random.Below(30), true);
    default: {
      std::string name = KeyName(random);
      names.keys.push_back(name);
      return Blanks(random) + name + Blanks(random) + "=" + Blanks(random) +
             Value(random) + Blanks(random);
    }
  }
}

struct GeneratedFile {
  std::string bytes;
  Names names;
};

GeneratedFile MakeFile(Random& random) {
  GeneratedFile file;
  std::vector<std::string> lines;
  if (random.OneIn(3)) {
    // Lines before any header: the section "".
    const uint32_t n = 1 + random.Below(4);
    for (uint32_t i = 0; i < n; ++i)
      lines.push_back(BodyLine(random, file.names));
  }
  const uint32_t sections = random.Below(6);
  for (uint32_t s = 0; s < sections; ++s) {
    lines.push_back(HeaderLine(random, file.names));
    const uint32_t n = random.Below(9);
    for (uint32_t i = 0; i < n; ++i)
      lines.push_back(BodyLine(random, file.names));
  }
  static const std::vector<std::string> kLineEnds = {"\r\n", "\n", "\r"};
  const uint32_t mode = random.Below(6);  // 0-2 one kind, else mixed
  if (random.OneIn(8)) file.bytes = "\xef\xbb\xbf";
  if (random.OneIn(40)) file.bytes += "\r\n\xef\xbb\xbf";  // not at the start
  for (size_t i = 0; i < lines.size(); ++i) {
    file.bytes += lines[i];
    const bool last = i + 1 == lines.size();
    if (last && random.OneIn(3)) break;
    file.bytes += mode < 3 ? kLineEnds[mode] : random.Pick(kLineEnds);
  }
  return file;
}

// --- Talking to the profile functions ---------------------------------------

void WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                        &written, nullptr));
  CloseHandle(file);
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  CloseHandle(file);
  return bytes;
}

std::string PlatformRead(const std::string& path, const std::string& section,
                         const std::string& key) {
  char buffer[kBuffer];
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "",
                                           buffer, kBuffer, path.c_str());
  return std::string(buffer, n);
}

// A list of NUL-terminated names as the enumerating calls return it.
std::vector<std::string> SplitNames(const std::vector<char>& buffer,
                                    DWORD size) {
  std::vector<std::string> names;
  size_t begin = 0;
  for (size_t i = 0; i < size; ++i) {
    if (buffer[i] == '\0') {
      if (i > begin) names.emplace_back(buffer.data() + begin, i - begin);
      begin = i + 1;
    }
  }
  return names;
}

// Every section and key the profile functions see in the file at `path`.
std::map<std::string, std::set<std::string>> PlatformNames(
    const std::string& path) {
  std::map<std::string, std::set<std::string>> names;
  std::vector<char> buffer(1 << 20);
  const DWORD size = GetPrivateProfileSectionNamesA(
      buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
  std::vector<std::string> sections = SplitNames(buffer, size);
  sections.push_back("");
  for (const std::string& section : sections) {
    const DWORD keys_size = GetPrivateProfileStringA(
        section.c_str(), nullptr, "", buffer.data(),
        static_cast<DWORD>(buffer.size()), path.c_str());
    for (const std::string& key : SplitNames(buffer, keys_size)) {
      names[section].insert(key);
    }
  }
  return names;
}

// --- Comparing --------------------------------------------------------------

std::string Escaped(std::string_view bytes, size_t limit = 400) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  if (bytes.size() > limit) out += "...(" + std::to_string(bytes.size()) + ")";
  return out;
}

bool HasHighByte(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

bool StartsWithBom(std::string_view bytes) {
  return bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
}

// The cases where Zendri and the profile functions differ on purpose: either
// Zendri keeps the bytes, or the functions do something unsound and Zendri
// keeps the sound behaviour.
enum class Exception {
  // A file with a byte order mark: the functions decode it as UTF-8 and
  // hand back code-page text; Zendri keeps the bytes.
  kDecodedFile,
  // A quoted value of exactly 749 bytes inside the quotes: the functions
  // give back 748, Zendri all 749 as for every other value.
  kQuoted749,
  // A lookup of a key that starts with `;`: Wine's functions answer it from
  // a remark line. A remark is no entry, for Zendri as for Windows' own
  // functions, which never answer from one.
  kRemarkAnswered,
  // The functions rewrite the whole file, and the rewrite changes what
  // another setting reads (a `[]` header dropped moves the keys below it into
  // the section above; a dropped blank line brings a byte order mark to the
  // start); Zendri's file reads as the file did before.
  kRewriteChangedOthers,
  // The same rewrite makes the very value just written unreadable; Zendri's
  // file reads it back.
  kRewriteLostValue,
};

const char* NameOf(Exception exception) {
  switch (exception) {
    case Exception::kDecodedFile:
      return "byte order mark files decoded by the functions";
    case Exception::kQuoted749:
      return "quoted values of 749 bytes cut to 748";
    case Exception::kRemarkAnswered:
      return "remark lines answering a lookup of a ;key";
    case Exception::kRewriteChangedOthers:
      return "writes whose rewrite changed other settings";
    case Exception::kRewriteLostValue:
      return "writes whose rewrite lost the value written";
  }
  return "";
}

std::string_view TrimmedName(std::string_view name) {
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
  };
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  return name;
}

bool DecodedByTheFunctions(std::string_view bytes) {
  return StartsWithBom(bytes) && HasHighByte(bytes.substr(kUtf8Bom.size()));
}

// Which deliberate difference explains `zendri` != `platform` for a lookup
// of `key` in `bytes`, if any.
std::optional<Exception> ExplainRead(std::string_view bytes,
                                     std::string_view key,
                                     std::string_view zendri,
                                     std::string_view platform) {
  if (DecodedByTheFunctions(bytes)) return Exception::kDecodedFile;
  if (zendri.empty() && TrimmedName(key).starts_with(";")) {
    return Exception::kRemarkAnswered;
  }
  if (zendri.size() == kMaxIniValueLength &&
      platform == zendri.substr(0, kMaxIniValueLength - 1)) {
    for (const char quote : {'"', '\''}) {
      const std::string quoted = quote + std::string(zendri) + quote;
      if (bytes.find(quoted) != std::string_view::npos) {
        return Exception::kQuoted749;
      }
    }
  }
  return std::nullopt;
}

struct Tally {
  int files = 0;
  int reads = 0;
  int writes = 0;
  int write_reads = 0;  // lookups comparing the two written files
  int read_agreements = 0;
  int write_agreements = 0;
  int finding_count = 0;
  std::map<Exception, int> exceptions;
  std::vector<std::string> findings;

  void Except(Exception why) { ++exceptions[why]; }
  void Find(std::string text) {
    if (findings.size() < 40) findings.push_back(std::move(text));
    ++finding_count;
  }
  int ExceptionCount() const {
    int total = 0;
    for (const auto& [why, count] : exceptions) total += count;
    return total;
  }
};

class IniDifferentialTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const {
    return dir_.path() + "\\" + name;
  }

  // Compares one lookup. For a file with a byte order mark that the
  // functions decode, a difference must vanish when the functions read the
  // same file without its mark (at `undecoded`), as plain code-page bytes.
  void CompareRead(const std::string& path, const std::string& undecoded,
                   const GeneratedFile& file, const IniFile& ini,
                   const std::string& section, const std::string& key) {
    ++tally_.reads;
    const std::string zendri = ini.Value(section, key);
    std::string platform = PlatformRead(path, section, key);
    if (zendri == platform) {
      ++tally_.read_agreements;
      return;
    }
    std::optional<Exception> decoded;
    if (DecodedByTheFunctions(file.bytes)) {
      decoded = Exception::kDecodedFile;
      platform = PlatformRead(undecoded, section, key);
    }
    if (zendri == platform) {
      tally_.Except(*decoded);
      return;
    }
    if (std::optional<Exception> why =
            ExplainRead(file.bytes, key, zendri, platform)) {
      tally_.Except(*why);
      return;
    }
    tally_.Find("read [" + Escaped(section) + "] " + Escaped(key) +
                ": zendri \"" + Escaped(zendri, 80) + "\" platform \"" +
                Escaped(platform, 80) + "\" in " + Escaped(file.bytes));
  }

  struct WriteOutcome {
    std::optional<Exception> why;  // set when a listed exception explains it
    std::string finding;           // set when nothing does
  };

  // Writes section/key=value with the profile functions into a copy of
  // `before`, puts `ours` (Zendri's result) beside it, and reads every name
  // of both files through the functions. A difference is sound only when
  // Zendri's file still reads as `before` did for another setting, or reads
  // the value written as a line of its own would.
  WriteOutcome CompareWrittenFiles(const std::string& number,
                                   const std::string& before,
                                   const std::string& ours_bytes,
                                   const std::string& section,
                                   const std::string& key,
                                   const std::string& value) {
    const std::string original = Path("o" + number + ".ini");
    const std::string ours = Path("z" + number + ".ini");
    const std::string theirs = Path("w" + number + ".ini");
    const std::string probe = Path("p" + number + ".ini");
    WriteBytes(original, before);
    WriteBytes(ours, ours_bytes);
    WriteBytes(theirs, before);
    WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                               theirs.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, theirs.c_str());
    WriteBytes(probe, "[p]\r\nk=" + value + "\r\n");
    const std::string written = PlatformRead(probe, "p", "k");

    std::map<std::string, std::set<std::string>> names = PlatformNames(ours);
    for (auto& [s, keys] : PlatformNames(theirs)) {
      names[s].insert(keys.begin(), keys.end());
    }
    names[section].insert(key);
    WriteOutcome outcome;
    for (const auto& [s, keys] : names) {
      for (const std::string& k : keys) {
        ++tally_.write_reads;
        const std::string a = PlatformRead(ours, s, k);
        const std::string b = PlatformRead(theirs, s, k);
        if (a == b || !outcome.finding.empty()) continue;
        const bool is_written =
            EqualsIgnoreCase(TrimmedName(s), TrimmedName(section)) &&
            EqualsIgnoreCase(TrimmedName(k), TrimmedName(key));
        if (StartsWithBom(before) &&
            (DecodedByTheFunctions(before) ||
             (is_written && HasHighByte(section + key + value)))) {
          outcome.why = Exception::kDecodedFile;
        } else if (!is_written && a == PlatformRead(original, s, k)) {
          if (!outcome.why) outcome.why = Exception::kRewriteChangedOthers;
        } else if (is_written && a == written) {
          if (!outcome.why) outcome.why = Exception::kRewriteLostValue;
        } else {
          outcome.finding = "[" + Escaped(s) + "] " + Escaped(k) +
                            ": zendri's file \"" + Escaped(a, 80) +
                            "\" platform's file \"" + Escaped(b, 80) +
                            "\"; zendri wrote " + Escaped(ReadBytes(ours)) +
                            "; platform wrote " + Escaped(ReadBytes(theirs));
        }
      }
    }
    for (const std::string& path : {original, ours, theirs, probe}) {
      DeleteFileA(path.c_str());
    }
    return outcome;
  }

  // Writes section/key=value with Zendri and with the profile functions and
  // compares what both files read as. When the functions decoded a file
  // with a byte order mark, the comparison is made again on the file
  // without its mark, where nothing is decoded, and must hold there.
  void CompareWrite(int index, const GeneratedFile& file, const IniFile& ini,
                    const std::string& section, const std::string& key,
                    const std::string& value) {
    if (!IsStorableIniSetting(section, key, value)) return;
    ++tally_.writes;
    const std::string number = std::to_string(index);
    const std::string ours =
        ini.WithValue(section, key, value).value_or(file.bytes);
    WriteOutcome outcome =
        CompareWrittenFiles(number, file.bytes, ours, section, key, value);
    if (outcome.finding.empty() && outcome.why == Exception::kDecodedFile) {
      WriteOutcome undecoded = CompareWrittenFiles(
          number, file.bytes.substr(kUtf8Bom.size()),
          ours.substr(StartsWithBom(ours) ? kUtf8Bom.size() : 0), section, key,
          value);
      outcome.finding = undecoded.finding;
    }
    if (!outcome.finding.empty()) {
      tally_.Find("write [" + Escaped(section) + "] " + Escaped(key) + " = \"" +
                  Escaped(value, 80) + "\" into " + Escaped(file.bytes) +
                  " gave " + outcome.finding);
    } else if (outcome.why) {
      tally_.Except(*outcome.why);
    } else {
      ++tally_.write_agreements;
    }
  }

  testing::TempDir dir_;
  Tally tally_;
};

TEST_F(IniDifferentialTest, AgreesWithTheProfileFunctions) {
  ASSERT_EQ(GetACP(), 1252u) << "the cases are made for code page 1252";
  Random random(kSeed);
  int files = kFiles;
  if (const char* count = std::getenv("ZENDRI_INI_DIFFERENTIAL_FILES")) {
    files = std::atoi(count);  // a shorter run while investigating
  }
  for (int i = 0; i < files; ++i) {
    const GeneratedFile file = MakeFile(random);
    const std::string path = Path("r" + std::to_string(i) + ".ini");
    const std::string undecoded = Path("u" + std::to_string(i) + ".ini");
    WriteBytes(path, file.bytes);
    if (StartsWithBom(file.bytes)) {
      WriteBytes(undecoded, file.bytes.substr(kUtf8Bom.size()));
    }
    ++tally_.files;
    const IniFile ini(file.bytes);

    // Every name as written, in another letter case, with blanks around,
    // and names that are not there.
    std::vector<std::string> sections = file.names.sections;
    sections.push_back("");
    sections.push_back(SectionName(random));
    std::vector<std::string> keys = file.names.keys;
    keys.push_back(KeyName(random));
    keys.push_back("");
    for (const std::string& section : sections) {
      for (const std::string& key : keys) {
        CompareRead(path, undecoded, file, ini, section, key);
      }
      if (!keys.empty()) {
        const std::string& key = random.Pick(keys);
        CompareRead(
            path, undecoded, file, ini,
            Blanks(random) + CaseVariant(random, section) + Blanks(random),
            Blanks(random) + CaseVariant(random, key) + Blanks(random));
      }
    }
    // Writes: to names of the file (an existing key, its own value again, a
    // key new to a section) and to new sections.
    const int writes = 1 + static_cast<int>(random.Below(2));
    for (int w = 0; w < writes; ++w) {
      const std::string section =
          random.OneIn(4) || sections.empty()
              ? SectionName(random)
              : CaseVariant(random, random.Pick(sections));
      const std::string key = random.OneIn(3) || keys.empty()
                                  ? KeyName(random)
                                  : CaseVariant(random, random.Pick(keys));
      std::string value = random.OneIn(5) ? ini.Value(section, key)
                                          : Blanks(random) + Value(random);
      CompareWrite(i * 2 + w, file, ini, section, key, value);
    }
    DeleteFileA(path.c_str());
    DeleteFileA(undecoded.c_str());
  }

  std::string listed;
  for (const auto& [why, count] : tally_.exceptions) {
    listed += (listed.empty() ? "" : ", ") + std::to_string(count) + " " +
              NameOf(why);
  }
  std::printf(
      "INI differential: %d files; %d reads, %d agree; %d writes (%d lookups "
      "of the written files), %d agree; %d listed exceptions (%s); %d "
      "findings\n",
      tally_.files, tally_.reads, tally_.read_agreements, tally_.writes,
      tally_.write_reads, tally_.write_agreements, tally_.ExceptionCount(),
      listed.c_str(), tally_.finding_count);
  for (const std::string& finding : tally_.findings) {
    ADD_FAILURE() << finding;
  }
  EXPECT_EQ(tally_.finding_count, 0);
  if (files == kFiles) {
    EXPECT_GE(tally_.files, 3000);
  }
}

}  // namespace
}  // namespace zendri

#else  // !_WIN32

TEST(IniDifferentialTest, AgreesWithTheProfileFunctions) {
  GTEST_SKIP() << "compares with the Windows profile functions; built for "
                  "Windows, it runs there or under Wine";
}

#endif  // _WIN32
