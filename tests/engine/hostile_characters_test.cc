// Characters built to hurt: definitions whose values climb out of the
// folder or name folders, links, devices and FIFOs; tag output that is a
// link; binary, empty, huge and NUL-filled files; names in every byte;
// writes that fail, a full disk and a run killed half-way. Whatever the
// character, patching must not crash, must change nothing but the tag
// output, must leave the character's own files as they were, and must say
// which file was the problem.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "characters/tag_names.h"
#include "engine/patch_character.h"
#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "support/faulty_file_system.h"
#include "support/file_tree.h"
#include "support/killing_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;
using testing::FileTree;
using testing::SnapshotFileTree;
using testing::TreeChanges;

constexpr char kInfo[] =
    "[Info]\r\nname = \"Kai\"\r\ndisplayname = \"Kai\"\r\nauthor = Tomo\r\n"
    "\r\n[Files]\r\n";
constexpr char kFiles[] =
    "cmd = kai.cmd\r\ncns = kai.cns\r\nst = kai.cns\r\nanim = kai.air\r\n";
constexpr char kStates[] =
    "[Statedef 0]\r\ntype = S\r\n\r\n[Statedef 200]\r\ntype = S\r\n\r\n"
    "[Statedef -2]\r\n[State -2, x]\r\ntype = Null\r\ntrigger1 = 1\r\n\r\n"
    "[Statedef -3]\r\n";
constexpr char kCommands[] =
    "[Command]\r\nname = \"x\"\r\ncommand = x\r\n\r\n[Statedef -1]\r\n\r\n"
    "[State -1, Light punch]\r\ntype = ChangeState\r\nvalue = 200\r\n"
    "triggerall = command = \"x\"\r\ntrigger1 = statetype = S\r\n";
constexpr char kAnimations[] =
    "; Stand\r\n[Begin Action 0]\r\n0,0, 0,0, 8\r\n\r\n; Walk\r\n"
    "[Begin Action 20]\r\n20,0, 0,0, 8\r\n";
constexpr char kVictim[] = "a file outside the character folder";

bool MakeLink(const std::string& target, const std::string& link) {
  std::error_code error;
  stdfs::create_symlink(target, link, error);
  return !error;
}

bool MakeFifo(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return mkfifo(path.c_str(), 0644) == 0;
#endif
}

#ifndef _WIN32
bool RunningAsRoot() { return geteuid() == 0; }
#endif

// A disk that holds `capacity` bytes of new files: a write that would go
// beyond fails as a full disk fails. Deleting gives no room back; the runs
// here are too short for that to matter.
class FullDiskFileSystem : public testing::FaultyFileSystem {
 public:
  explicit FullDiskFileSystem(uint64_t capacity) : capacity_(capacity) {}
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    if (used_ + data.size() > capacity_) {
      return Status::IOError(path, "cannot write: No space left on device");
    }
    used_ += data.size();
    return FaultyFileSystem::WriteFileAtomic(path, data);
  }

 private:
  uint64_t capacity_;
  uint64_t used_ = 0;
};

// New folders cannot be made, as in a read-only folder.
class ReadOnlyFolderFileSystem : public testing::FaultyFileSystem {
 public:
  Status MakeDirectory(const std::string& path) override {
    return Status::IOError(path, "cannot create folder: Permission denied");
  }
};

class HostileCharacterTest : public ::testing::Test {
 public:
  // Public, so the set-up steps of the case tables can use them.
  void SetUp() override {
    Result<LoadedPatch> patch =
        LoadPatch(FileSystem::Default(),
                  testing::SourceDir() + "/examples/patches/zendri_tag.ini");
    ASSERT_OK(patch);
    patch_ = std::move(patch).value();
    NewCase();
  }

  // Starts a fresh tree below the temporary folder, with a file and a
  // folder outside the character folder, and the character kai.
  void NewCase() {
    prefix_ = "case" + std::to_string(++cases_) + "/";
    Write("outside/victim.cns", kVictim);
    Write("outside/folder/keep.txt", kVictim);
    WriteCharacter(kFiles);
  }

  // The character in chars/<folder>: its definition with `files` as its
  // [Files] section, and its three files under their usual names.
  void WriteCharacter(std::string_view files, std::string folder = "kai",
                      std::string def_name = "kai.def") {
    folder_ = "chars/" + folder;
    def_name_ = def_name;
    Write(Rel(def_name_), std::string(kInfo) + std::string(files));
    Write(Rel("kai.cns"), kStates);
    Write(Rel("kai.cmd"), kCommands);
    Write(Rel("kai.air"), kAnimations);
  }

  // Paths below the current case's tree.
  void Write(std::string_view relative, std::string_view bytes) const {
    root_.Write(prefix_ + std::string(relative), bytes);
  }
  std::string Read(std::string_view relative) const {
    return root_.Read(prefix_ + std::string(relative));
  }
  std::string Path(std::string_view relative) const {
    return root_.Path(prefix_ + std::string(relative));
  }
  std::string Base() const {
    return root_.Path(prefix_.substr(0, prefix_.size() - 1));
  }
  FileTree Snapshot() const { return SnapshotFileTree(Base()); }

  // A name in the character folder, below the case's tree.
  std::string Rel(std::string_view name) const {
    return folder_ + "/" + std::string(name);
  }
  std::string Folder() const { return Path(folder_); }
  std::string Def() const { return Folder() + "/" + def_name_; }
  TagFiles Names() const { return TagFileNames(Folder(), Def()); }
  std::string TagDefRel() const {
    // The platform's separators only: a backslash is a byte of the name
    // on POSIX.
    return Rel(FileNameOfPath(Names().tag_definition));
  }
  std::string TagFolderRel() const { return Rel(Names().tag_folder_name); }

  // True for the names patching may change: the tag definition, the tag
  // folder and what lies directly inside it.
  bool InTagOutput(const std::string& relative) const {
    const std::string folder = TagFolderRel();
    if (relative == TagDefRel() || relative == folder) return true;
    // The temporary files of a write cut short, beside the tag definition.
    const std::string tag_def_name = FileNameOfPath(TagDefRel());
    if (FolderOfPath(relative) == FolderOfPath(TagDefRel()) &&
        IsTemporaryFileOf(FileNameOfPath(relative), tag_def_name)) {
      return true;
    }
    return relative.compare(0, folder.size() + 1, folder + "/") == 0 &&
           relative.find('/', folder.size() + 1) == std::string::npos;
  }

  // What every run must leave, whatever the character: changes only in the
  // tag output (and never to `own`, files the character keeps there), and
  // a tag definition only with its files.
  void CheckTreeAfterRun(const FileTree& before, const FileTree& after,
                         const std::vector<std::string>& own = {}) const {
    for (const FileTree* tree : {&before, &after}) {
      for (const auto& [path, node] : *tree) {
        const bool may_change =
            InTagOutput(path) &&
            std::find(own.begin(), own.end(), path) == own.end();
        if (may_change) continue;
        auto a = before.find(path);
        auto b = after.find(path);
        EXPECT_TRUE(a != before.end() && b != after.end() &&
                    a->second == b->second)
            << path << " changed:" << TreeChanges(before, after);
      }
    }
    CheckTagDefinitionHasItsFiles(after, own);
  }

  // `own` as for CheckTreeAfterRun: a file of the character's own that
  // stands where the tag definition goes is no tag definition.
  void CheckTagDefinitionHasItsFiles(
      const FileTree& tree, const std::vector<std::string>& own = {}) const {
    auto tag = tree.find(TagDefRel());
    if (tag == tree.end() || tag->second.kind != 'f' ||
        std::find(own.begin(), own.end(), TagDefRel()) != own.end()) {
      return;
    }
    const IniFile ini(tag->second.bytes);
    for (const char* key : {"cmd", "st", "st9"}) {
      const std::string value = ini.Value("files", key);
      auto file = tree.find(Rel(value));
      EXPECT_TRUE(file != tree.end() && file->second.kind == 'f' &&
                  !file->second.bytes.empty())
          << "the tag definition's " << key << " names " << value
          << ", which is not there";
    }
  }

  // Patches with `fs` and checks what every run must hold; the writes and
  // deletes the file layer saw must all be in the tag output too.
  CharacterPatchResult PatchAndCheck(FileSystem& fs = FileSystem::Default(),
                                     const std::vector<std::string>& own = {}) {
    const FileTree before = Snapshot();
    testing::FaultyFileSystem recorder(fs);
    CharacterPatchResult result =
        PatchCharacter(recorder, patch_, Folder(), Def());
    const FileTree after = Snapshot();
    CheckTreeAfterRun(before, after, own);
    const std::string prefix = testing::Slashed(Base()) + "/";
    for (const std::vector<std::string>* paths :
         {&recorder.written_paths(), &recorder.removed_paths()}) {
      for (const std::string& written : *paths) {
        const std::string path = testing::Slashed(written);
        EXPECT_TRUE(path.compare(0, prefix.size(), prefix) == 0 &&
                    InTagOutput(path.substr(prefix.size())))
            << "changed outside the tag output: " << written;
      }
    }
    if (result.outcome.kind == OutcomeKind::kPatched) {
      EXPECT_EQ(after.count(TagDefRel()), 1u) << "patched, no tag definition";
    } else {
      // The reason names a file of the character's or the patch's, or an
      // absolute value of the definition as it stands.
      EXPECT_TRUE(testing::Slashed(result.outcome.reason)
                          .find(testing::Slashed(Base())) !=
                      std::string::npos ||
                  CharacterPathRootLength(result.outcome.reason) > 0 ||
                  result.outcome.reason.find(patch_.definition.path) !=
                      std::string::npos)
          << result.outcome.reason;
    }
    return result;
  }

  static void ExpectOutcome(const CharacterPatchResult& result,
                            OutcomeKind kind, std::string_view reason_part) {
    EXPECT_EQ(OutcomeName(result.outcome.kind), OutcomeName(kind))
        << result.outcome.reason;
    EXPECT_NE(testing::Slashed(result.outcome.reason).find(reason_part),
              std::string::npos)
        << "'" << result.outcome.reason << "' does not say '" << reason_part
        << "'";
  }

  testing::TempDir root_;
  LoadedPatch patch_;
  int cases_ = 0;
  std::string prefix_;  // "case<n>/"
  std::string folder_;  // chars/<folder>
  std::string def_name_;
};

TEST_F(HostileCharacterTest, DefinitionValuesThatLeadAnywhere) {
  struct Case {
    const char* name;
    std::string files;  // the [Files] section
    // Lays out what the values point at; false when this system cannot
    // (the case is then passed over).
    std::function<bool(HostileCharacterTest&)> setup;
    OutcomeKind kind;
    const char* reason_part;
  };
  auto nothing = [](HostileCharacterTest&) { return true; };
  auto link = [](const char* name, const char* target) {
    return [=](HostileCharacterTest& t) {
      return MakeLink(target, t.Path(t.Rel(name)));
    };
  };
  auto fifo = [](const char* name) {
    return
        [=](HostileCharacterTest& t) { return MakeFifo(t.Path(t.Rel(name))); };
  };
  auto file = [](const char* name, const char* bytes) {
    return [=](HostileCharacterTest& t) {
      t.Write(t.Rel(name), bytes);
      return true;
    };
  };
  auto with = [](std::string_view anim, std::string_view st,
                 std::string_view cmd) {
    return "anim = " + std::string(anim) + "\r\nst = " + std::string(st) +
           "\r\ncmd = " + std::string(cmd) + "\r\n";
  };
  const Case cases[] = {
      // Reading may follow the values as the game does; the copies still
      // land in the tag folder.
      {"states climb out of the folder",
       with("kai.air", "../../outside/victim.cns", "kai.cmd"), nothing,
       OutcomeKind::kPatched, ""},
      {"states climb out with backslashes",
       with("kai.air", "..\\..\\outside\\victim.cns", "kai.cmd"), nothing,
       OutcomeKind::kPatched, ""},
      {"states through a link to a file outside",
       with("kai.air", "linked.cns", "kai.cmd"),
       link("linked.cns", "../../outside/victim.cns"), OutcomeKind::kPatched,
       ""},
      // An absolute path is taken as it stands (nothing is there); drive
      // letters off Windows and network paths everywhere are read as names
      // below the character folder, where nothing stands.
      {"absolute states path",
       with("kai.air", "/outside/victim.cns", "kai.cmd"), nothing,
       OutcomeKind::kSkipped,
       "/outside/victim.cns: the states file is missing"},
      {"drive letter", with("kai.air", "C:\\outside\\victim.cns", "kai.cmd"),
       nothing, OutcomeKind::kSkipped, "victim.cns: the states file"},
      {"network path",
       with("kai.air", "\\\\server\\share\\victim.cns", "kai.cmd"), nothing,
       OutcomeKind::kSkipped, "victim.cns: the states file"},
      {"absolute device path", with("/dev/zero", "kai.cns", "kai.cmd"), nothing,
       OutcomeKind::kSkipped, "/dev/zero: the animation file is not a regular"},
      // Names that are no file.
      {"empty states name", with("kai.air", "", "kai.cmd"), nothing,
       OutcomeKind::kSkipped, "names no states file (st in [Files])"},
      {"blank states name", with("kai.air", "\"  \t \"", "kai.cmd"), nothing,
       OutcomeKind::kSkipped, "names no states file"},
      {"states name .", with("kai.air", ".", "kai.cmd"), nothing,
       OutcomeKind::kSkipped, "the states file is a folder"},
      {"states name ..", with("kai.air", "..", "kai.cmd"), nothing,
       OutcomeKind::kSkipped, "the states file is a folder"},
      {"command name ending in ..", with("kai.air", "kai.cns", "data/.."),
       file("data/x", "x"), OutcomeKind::kSkipped,
       "the command file is a folder"},
      {"command file is a folder", with("kai.air", "kai.cns", "data"),
       file("data/x", "x"), OutcomeKind::kSkipped,
       "data: the command file is a folder"},
      // Devices and FIFOs: opening a FIFO would wait for a writer that
      // never comes.
      {"animation through a link to a device",
       with("zero.air", "kai.cns", "kai.cmd"), link("zero.air", "/dev/zero"),
       OutcomeKind::kSkipped, "zero.air: the animation file is not a regular"},
      {"states through a link to /dev/null",
       with("kai.air", "null.cns", "kai.cmd"), link("null.cns", "/dev/null"),
       OutcomeKind::kSkipped, "null.cns: the states file is not a regular"},
      {"animation is a FIFO", with("pipe.air", "kai.cns", "kai.cmd"),
       fifo("pipe.air"), OutcomeKind::kSkipped,
       "pipe.air: the animation file is not a regular"},
      {"command is a FIFO", with("kai.air", "kai.cns", "pipe.cmd"),
       fifo("pipe.cmd"), OutcomeKind::kSkipped,
       "pipe.cmd: the command file is not a regular"},
      {"link that leads nowhere", with("kai.air", "gone.cns", "kai.cmd"),
       link("gone.cns", "nothing-here"), OutcomeKind::kSkipped,
       "gone.cns: the states file is missing"},
      // Copies whose names would clash in the tag folder, or land on the
      // character's own files.
      {"states and commands of one short name",
       with("kai.air", "a/kai.cmd", "kai.cmd"), file("a/kai.cmd", kStates),
       OutcomeKind::kFailed, "give two files of the tag folder the same name"},
      {"command named like the tag system file",
       with("kai.air", "kai.cns", "tag_system.cns"),
       file("tag_system.cns", kCommands), OutcomeKind::kFailed,
       "give two files of the tag folder the same name"},
      {"states kept where the tag definition goes",
       with("kai.air", "kai_tag.def", "kai.cmd"), file("kai_tag.def", kStates),
       OutcomeKind::kFailed, "kai_tag.def: is one of the character's own"},
      {"states kept in a folder named like the tag folder",
       with("kai.air", "kai_tag/kai.cns", "kai.cmd"),
       file("kai_tag/kai.cns", kStates), OutcomeKind::kFailed,
       "is one of the character's own files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewCase();
    WriteCharacter(c.files);
    if (!c.setup(*this)) {
      std::cout << "[ SKIPPED  ] " << c.name
                << ": this system cannot make it\n";
      continue;
    }
    // Files the character keeps in the tag output stay as they are.
    std::vector<std::string> own;
    if (c.kind != OutcomeKind::kPatched) {
      own = {Rel("kai_tag/kai.cns"), Rel("kai_tag.def")};
    }
    ExpectOutcome(PatchAndCheck(FileSystem::Default(), own), c.kind,
                  c.reason_part);
    EXPECT_EQ(Read("outside/victim.cns"), kVictim);
  }
}

TEST_F(HostileCharacterTest, TagOutputThatIsALinkOrInTheWay) {
  struct Case {
    const char* name;
    std::function<bool(HostileCharacterTest&)> setup;
    OutcomeKind kind;
    const char* reason_part;
  };
  const Case cases[] = {
      // Writing through a link would put the copies wherever it leads.
      {"tag folder links to a folder outside",
       [](HostileCharacterTest& t) {
         return MakeLink(t.Path("outside/folder"), t.Path(t.Rel("kai_tag")));
       },
       OutcomeKind::kFailed, "kai_tag: the tag folder is a symbolic link"},
      {"tag folder links to the character folder",
       [](HostileCharacterTest& t) {
         return MakeLink(".", t.Path(t.Rel("kai_tag")));
       },
       OutcomeKind::kFailed, "kai_tag: the tag folder is a symbolic link"},
      {"tag folder is a file",
       [](HostileCharacterTest& t) {
         t.Write(t.Rel("kai_tag"), "a file");
         return true;
       },
       OutcomeKind::kFailed, "kai_tag: something that is not a folder"},
      {"tag definition is a folder",
       [](HostileCharacterTest& t) {
         t.Write(t.Rel("kai_tag.def/x"), "x");
         return true;
       },
       OutcomeKind::kFailed, "kai_tag.def: a folder stands where"},
      {"a folder stands where a copy goes",
       [](HostileCharacterTest& t) {
         t.Write(t.Rel("kai_tag/tag_system.cns"), "old");
         t.Write(t.Rel("kai_tag/kai.cmd/x"), "x");
         return true;
       },
       OutcomeKind::kFailed, "kai_tag/kai.cmd"},
      {"a tag folder of the user's own",
       [](HostileCharacterTest& t) {
         t.Write(t.Rel("kai_tag/kai.cmd"), "the user's edit");
         return true;
       },
       OutcomeKind::kFailed, "kai_tag: is a folder Zendri did not make"},
      // Links where a file goes are replaced, never written through; a
      // link where the tag definition goes is the user's and stays.
      {"tag definition links to a file outside",
       [](HostileCharacterTest& t) {
         return MakeLink(t.Path("outside/victim.cns"),
                         t.Path(t.Rel("kai_tag.def")));
       },
       OutcomeKind::kFailed, "kai_tag.def: is a link"},
      {"a copy links to a file outside",
       [](HostileCharacterTest& t) {
         t.Write(t.Rel("kai_tag/tag_system.cns"), "old");
         return MakeLink(t.Path("outside/victim.cns"),
                         t.Path(t.Rel("kai_tag/kai.cmd")));
       },
       OutcomeKind::kPatched, ""},
      {"a copy links to the character's own file",
       [](HostileCharacterTest& t) {
         t.Write(t.Rel("kai_tag/tag_system.cns"), "old");
         return MakeLink("../kai.cmd", t.Path(t.Rel("kai_tag/kai.cmd")));
       },
       OutcomeKind::kPatched, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewCase();
    const std::string own_command = Read(Rel("kai.cmd"));
    if (!c.setup(*this)) {
      std::cout << "[ SKIPPED  ] " << c.name
                << ": this system cannot make it\n";
      continue;
    }
    ExpectOutcome(PatchAndCheck(), c.kind, c.reason_part);
    EXPECT_EQ(Read("outside/victim.cns"), kVictim);
    EXPECT_EQ(Read("outside/folder/keep.txt"), kVictim);
    EXPECT_EQ(Read(Rel("kai.cmd")), own_command);
    if (c.kind == OutcomeKind::kPatched) {
      EXPECT_EQ(stdfs::symlink_status(Path(TagDefRel())).type(),
                stdfs::file_type::regular);
    }
  }
}

TEST_F(HostileCharacterTest, FilesOfEveryKindOfContent) {
  std::mt19937 random(20261222);
  auto bytes = [&](size_t size) {
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(random());
    return text;
  };
  std::string lines;  // 20 MB of command-like lines
  while (lines.size() < 20'000'000) {
    lines += "[State -1, x]\r\ntype = ChangeState\r\nvalue = 200\r\n";
  }
  struct Case {
    const char* name;
    const char* file;  // kai.def, kai.cmd, kai.air or kai.cns
    std::string bytes;
    std::optional<OutcomeKind> kind;  // unset: any outcome will do
    const char* reason_part;
  };
  const Case cases[] = {
      {"binary definition", "kai.def", bytes(65536), OutcomeKind::kSkipped,
       "kai.def: the definition names no states file"},
      {"empty definition", "kai.def", "", OutcomeKind::kSkipped,
       "kai.def: the definition names no states file"},
      {"NUL-filled definition", "kai.def", std::string(1 << 20, '\0'),
       OutcomeKind::kSkipped, "names no states file"},
      {"20 MB definition", "kai.def",
       std::string(kInfo) + kFiles + std::string(20'000'000, 'x'),
       OutcomeKind::kPatched, ""},
      {"empty command file", "kai.cmd", "", OutcomeKind::kSkipped,
       "kai.cmd: the command file is missing or empty"},
      {"empty animation file", "kai.air", "", OutcomeKind::kSkipped,
       "kai.air: the animation file is missing or empty"},
      {"binary command file", "kai.cmd", bytes(65536), std::nullopt, ""},
      {"binary animation file", "kai.air", bytes(65536), std::nullopt, ""},
      {"binary states file", "kai.cns", bytes(65536), std::nullopt, ""},
      {"NUL-filled command file", "kai.cmd", std::string(1 << 20, '\0'),
       std::nullopt, ""},
      {"NUL-filled animation file", "kai.air", std::string(1 << 20, '\0'),
       std::nullopt, ""},
      {"NUL-filled states file", "kai.cns", std::string(1 << 20, '\0'),
       std::nullopt, ""},
      {"20 MB command file", "kai.cmd", lines, std::nullopt, ""},
      {"20 MB animation file in one line", "kai.air",
       std::string(20'000'000, 'a'), std::nullopt, ""},
      {"20 MB states file", "kai.cns",
       std::string(kStates) + std::string(20'000'000, '\n'), std::nullopt, ""},
      {"byte order mark only", "kai.cmd", "\xEF\xBB\xBF", std::nullopt, ""},
      {"lone carriage returns", "kai.cns",
       "[Statedef -2]\r\r\r[Statedef -3]\r\rvalue = 1\r", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewCase();
    Write(Rel(c.file), c.bytes);
    const CharacterPatchResult result = PatchAndCheck();
    if (c.kind) ExpectOutcome(result, *c.kind, c.reason_part);
  }
}

TEST_F(HostileCharacterTest, NamesInEveryByte) {
  // One character per byte and placing. Some bytes cannot stand in a
  // definition's value: a line break ends it, `;` starts a remark, quotes
  // and tabs are dropped, `\` separates, blanks and a few control bytes at
  // its front are trimmed. A character whose files are named with them is
  // skipped, and one whose tag definition would have to hold them is
  // refused; every other character is patched.
#ifdef _WIN32
  GTEST_SKIP() << "Windows allows no control bytes and none of <>:\"|?* in "
                  "file names";
#endif
  enum Placing { kInside, kInFront, kFolderAndDefinitionOnly };
  struct Case {
    Placing placing;
    std::set<int> refused;
  };
  const Case cases[] = {
      {kInside, {'\t', '\n', '\r', '"', ';', '\\'}},
      {kInFront, {'\t', '\n', '\v', '\f', '\r', '\x1a', ' ', '"', ';', '\\'}},
      {kFolderAndDefinitionOnly, {'\t', '\n', '\v', '\f', '\r', '\x1a'}},
  };
  for (const Case& c : cases) {
    std::set<int> refused;
    for (int byte = 1; byte < 256; ++byte) {
      if (byte == '/') continue;
      SCOPED_TRACE("byte " + std::to_string(byte) + ", placing " +
                   std::to_string(c.placing));
      const std::string b(1, static_cast<char>(byte));
      auto name = [&](std::string_view stem, bool file) {
        if (file && c.placing == kFolderAndDefinitionOnly) {
          return std::string(stem);
        }
        return c.placing == kInside ? std::string(stem) + b
                                    : b + std::string(stem);
      };
      NewCase();
      const std::string cmd = name("c", true) + ".cmd";
      const std::string st = name("s", true) + ".cns";
      const std::string anim = name("a", true) + ".air";
      WriteCharacter(
          "cmd = " + cmd + "\r\nst = " + st + "\r\nanim = " + anim + "\r\n",
          name("folder", false), name("k", false) + ".def");
      Write(Rel(cmd), kCommands);
      Write(Rel(st), kStates);
      Write(Rel(anim), kAnimations);
      if (PatchAndCheck().outcome.kind != OutcomeKind::kPatched) {
        refused.insert(byte);
      }
    }
    EXPECT_EQ(refused, c.refused) << "placing " << c.placing;
  }
}

TEST_F(HostileCharacterTest, FailingWritesLeaveNoHalfPatchedCharacter) {
  // Patching writes tag_system.cns, the states copy, the command copy and
  // then the tag definition; each may fail, on a fresh character and on one
  // patched before.
  for (bool patched_before : {false, true}) {
    for (int n = 1; n <= 4; ++n) {
      SCOPED_TRACE("write " + std::to_string(n) +
                   (patched_before ? " of a re-patch" : ""));
      NewCase();
      if (patched_before) {
        ASSERT_EQ(PatchAndCheck().outcome.kind, OutcomeKind::kPatched);
      }
      const FileTree before = Snapshot();
      testing::FaultyFileSystem fs;
      fs.FailNthWrite(n);
      const CharacterPatchResult result = PatchAndCheck(fs);
      ExpectOutcome(result, OutcomeKind::kFailed, "injected failure");
      EXPECT_EQ(fs.injected_failures(), 1);
      const FileTree after = Snapshot();
      if (!patched_before) {
        EXPECT_EQ(TreeChanges(before, after), "");
      }
    }
  }
}

TEST_F(HostileCharacterTest, AStaleTagDefinitionThatCannotBeDeleted) {
  ASSERT_EQ(PatchAndCheck().outcome.kind, OutcomeKind::kPatched);
  const FileTree before = Snapshot();
  testing::FaultyFileSystem fs;
  fs.FailRemovesWhere(
      [&](const std::string& path) { return path == Names().tag_definition; });
  ExpectOutcome(PatchAndCheck(fs), OutcomeKind::kFailed, "kai_tag.def");
  EXPECT_EQ(TreeChanges(before, Snapshot()), "");
}

TEST_F(HostileCharacterTest, AFullDisk) {
  // Room for nothing, for part of the first file, for the first file but
  // not the second, and for all but the tag definition.
  for (uint64_t capacity : {0, 10, 2000, 20000}) {
    SCOPED_TRACE("room for " + std::to_string(capacity) + " bytes");
    NewCase();
    const FileTree before = Snapshot();
    FullDiskFileSystem fs(capacity);
    const CharacterPatchResult result = PatchAndCheck(fs);
    if (result.outcome.kind == OutcomeKind::kPatched) continue;
    ExpectOutcome(result, OutcomeKind::kFailed, "No space left on device");
    EXPECT_EQ(TreeChanges(before, Snapshot()), "");
  }
}

TEST_F(HostileCharacterTest, AFolderThatCannotBeWritten) {
  {
    SCOPED_TRACE("the tag folder cannot be made");
    const FileTree before = Snapshot();
    ReadOnlyFolderFileSystem fs;
    ExpectOutcome(PatchAndCheck(fs), OutcomeKind::kFailed,
                  "kai_tag: cannot create folder: Permission denied");
    EXPECT_EQ(TreeChanges(before, Snapshot()), "");
  }
  {
    SCOPED_TRACE("writes into the tag folder fail");
    NewCase();
    Write(Rel("kai_tag/tag_system.cns"), "an earlier patch's");
    Write(Rel("kai_tag/user.txt"), "the user's");
    const FileTree before = Snapshot();
    testing::FaultyFileSystem fs;
    fs.FailWritesWhere([](const std::string&) { return true; });
    ExpectOutcome(PatchAndCheck(fs), OutcomeKind::kFailed, "injected failure");
    EXPECT_EQ(TreeChanges(before, Snapshot()), "");
  }
#ifndef _WIN32
  if (RunningAsRoot()) {
    std::cout << "[ SKIPPED  ] a real read-only folder: root writes into "
                 "it anyway; the cases above stand in for it\n";
    return;
  }
  SCOPED_TRACE("a real read-only character folder");
  NewCase();
  const FileTree before = Snapshot();
  ASSERT_EQ(chmod(Folder().c_str(), 0555), 0);
  const CharacterPatchResult result = PatchAndCheck();
  chmod(Folder().c_str(), 0755);
  ExpectOutcome(result, OutcomeKind::kFailed, "kai_tag");
  EXPECT_EQ(TreeChanges(before, Snapshot()), "");
#endif
}

TEST_F(HostileCharacterTest, ARunKilledHalfWay) {
  // The run stops before its n-th change of the disk, for every n until a
  // run gets through; afterwards no tag definition may name a missing
  // file and patching again gives what patching once gives (the killed
  // run's temporary files gone). (Un-patching after a kill:
  // hostile_unpatch_test.cc.)
  NewCase();
  ASSERT_EQ(PatchAndCheck().outcome.kind, OutcomeKind::kPatched);
  const FileTree reference = Snapshot();
  for (bool patched_before : {false, true}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE("killed before change " + std::to_string(n) +
                   (patched_before ? " of a re-patch" : ""));
      NewCase();
      if (patched_before) {
        // An earlier patch whose copies differ from what this run writes.
        ASSERT_EQ(PatchAndCheck().outcome.kind, OutcomeKind::kPatched);
        Write(Rel("kai_tag/tag_system.cns"), "from an older patch");
      }
      const FileTree before = Snapshot();
      testing::KillingFileSystem killer(n);
      bool killed = false;
      try {
        (void)PatchCharacter(killer, patch_, Folder(), Def());
      } catch (const testing::KillingFileSystem::Killed&) {
        killed = true;
      }
      CheckTreeAfterRun(before, Snapshot());
      ASSERT_EQ(PatchAndCheck().outcome.kind, OutcomeKind::kPatched);
      // The same files as a run never disturbed.
      EXPECT_EQ(TreeChanges(reference, Snapshot()), "");
      if (!killed) break;
      ASSERT_LT(n, 50) << "the run never ends";
    }
  }
}

}  // namespace
}  // namespace zendri
