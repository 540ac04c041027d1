// One whole character patched and un-patched on disk, in a folder of its own
// that is emptied before every input. The input is cut at kPartSeparator
// into the definition, the command, animation and states files, and a list
// of further things to lay out beside them (files, links, FIFOs, the
// definition's own name). The patch is the bundled one.
//
// Checked for every input: every write and delete stays in the tag folder
// or is the tag definition (checked before it happens), nothing else in the
// folder changes, the files the definition names never change, a tag
// definition names files that are there, a character not patched gets a
// reason, and un-patching gives back exactly the folder the character had.
// The layout may also make one change of the disk fail, or kill the patch
// or the un-patch run just before it (a write killed so leaves its
// temporary file half written, as a killed process does). After a killed
// patch, un-patching alone gives back the folder, and so do patching again
// and then un-patching; after a killed un-patch, un-patching again does:
// byte for byte, the temporary files left included.
//
// The character folder is also reached a second way, through a link beside
// it in the same character directory (kfm~alias): a patch run and an
// un-patch run over both names work on the folder once, through the name
// listed first, report the other name skipped, and give the folder back
// byte for byte.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "characters/tag_names.h"
#include "engine/batch_run.h"
#include "engine/character_files.h"
#include "engine/patch_character.h"
#include "foundation/file_system.h"
#include "foundation/forwarding_file_system.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/values.h"
#include "fuzz_support.h"
#include "unpatch/unpatch_batch.h"
#include "unpatch/unpatch_character.h"

namespace {

using zendri::FileSystem;
using zendri::Result;
using zendri::Status;

// --- The sandbox on disk -------------------------------------------------

// What one name in the sandbox is, without following links and without
// opening anything but regular files.
struct Node {
  char kind = '?';    // f file, d folder, l link, p FIFO, ? other
  std::string bytes;  // a file's bytes, a link's target

  bool operator==(const Node&) const = default;
};
using Tree = std::map<std::string, Node>;  // path below the root -> node

void Walk(const std::string& root, const std::string& relative, Tree& tree) {
  const std::string folder = relative.empty() ? root : root + "/" + relative;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    const std::string path = root + "/" + rel;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    Node node;
    if (S_ISREG(st.st_mode)) {
      node.kind = 'f';
      const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
      if (fd >= 0) {
        char buffer[65536];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof(buffer))) > 0) {
          node.bytes.append(buffer, static_cast<size_t>(got));
        }
        close(fd);
      }
    } else if (S_ISDIR(st.st_mode)) {
      node.kind = 'd';
    } else if (S_ISLNK(st.st_mode)) {
      node.kind = 'l';
      char target[4096];
      const ssize_t length = readlink(path.c_str(), target, sizeof(target));
      if (length > 0) node.bytes.assign(target, static_cast<size_t>(length));
    } else if (S_ISFIFO(st.st_mode)) {
      node.kind = 'p';
    }
    tree[rel] = node;
    if (node.kind == 'd') Walk(root, rel, tree);
  }
}

Tree Snapshot(const std::string& root) {
  Tree tree;
  Walk(root, "", tree);
  return tree;
}

void RemoveBelow(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::filesystem::remove_all(entry.path(), error);
  }
}

// Makes the folders above `relative` (below `root`); false when one cannot
// be made, e.g. because a file stands there.
bool MakeParents(const std::string& root, const std::string& relative) {
  size_t slash = relative.find('/');
  while (slash != std::string::npos) {
    const std::string folder = root + "/" + relative.substr(0, slash);
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0) {
      if (mkdir(folder.c_str(), 0755) != 0) return false;
    } else if (!S_ISDIR(st.st_mode)) {
      return false;
    }
    slash = relative.find('/', slash + 1);
  }
  return true;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
  if (fd < 0) return;
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written <= 0) break;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  close(fd);
}

// A relative path with `/` or `\` for a file the harness may lay out: no
// empty, `.` or `..` component and no NUL, so it stays below the character
// folder; "" when the value is no such path.
std::string SafeRelative(std::string_view value) {
  if (value.empty() || value.size() > 200) return "";
  std::string relative;
  size_t begin = 0;
  while (begin <= value.size()) {
    size_t end = value.find_first_of("/\\", begin);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view part = value.substr(begin, end - begin);
    if (part.empty() || part == "." || part == ".." ||
        part.find('\0') != std::string_view::npos) {
      return "";
    }
    if (!relative.empty()) relative += '/';
    relative += part;
    begin = end + 1;
  }
  return relative;
}

// True for a temporary file of the tag definition, beside it (paths or
// paths below the root alike).
bool IsTagDefinitionLeftover(const std::string& path,
                             const std::string& tag_def) {
  const size_t slash = tag_def.rfind('/');
  const size_t cut = slash == std::string::npos ? 0 : slash + 1;
  return path.compare(0, cut, tag_def, 0, cut) == 0 &&
         path.find('/', cut) == std::string::npos &&
         zendri::IsTemporaryFileOf(std::string_view(path).substr(cut),
                                   std::string_view(tag_def).substr(cut));
}

// --- A file layer that refuses to change anything outside the tag output --

class GuardedFileSystem : public zendri::ForwardingFileSystem {
 public:
  GuardedFileSystem(const zendri::TagFiles& names,
                    const std::vector<std::string>& own_files)
      : ForwardingFileSystem(FileSystem::Default()),
        names_{names},
        own_files_(own_files) {}

  // The tag output as reached another way (through a link to the folder),
  // allowed too; and a folder whose files are not the character's (the
  // program folder's Config.ini).
  void AllowAlso(const zendri::TagFiles& names) { names_.push_back(names); }
  void AllowFolder(const std::string& folder) { free_folder_ = folder; }

  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    if (Status refused = BeforeWrite(path, data); !refused.ok()) return refused;
    return inner().WriteFileAtomic(path, data);
  }
  Status WriteFileAtomicLike(const std::string& path, std::string_view data,
                             const std::string& like) override {
    if (Status refused = BeforeWrite(path, data); !refused.ok()) return refused;
    return inner().WriteFileAtomicLike(path, data, like);
  }
  Status WriteFileAtomicUnflushed(const std::string& path,
                                  std::string_view data,
                                  const std::string& like) override {
    if (Status refused = BeforeWrite(path, data); !refused.ok()) return refused;
    return inner().WriteFileAtomicUnflushed(path, data, like);
  }
  Status RemoveFile(const std::string& path) override {
    CheckAllowed("delete", path, false);
    if (Fault()) return Status::IOError(path, "injected failure");
    return inner().RemoveFile(path);
  }
  Status RemoveEmptyDirectory(const std::string& path) override {
    CheckAllowed("remove folder", path, true);
    if (Fault()) return Status::IOError(path, "injected failure");
    return inner().RemoveEmptyDirectory(path);
  }
  Status MakeDirectory(const std::string& path) override {
    CheckAllowed("make folder", path, true);
    if (Fault()) return Status::IOError(path, "injected failure");
    return inner().MakeDirectory(path);
  }

  // Thrown at the change a run is killed at: nothing after it happens.
  struct Killed {};
  // The n-th change from now fails (0: none), or the run is killed just
  // before it.
  void Arm(int fail_at, int kill_at) {
    changes_ = 0;
    fail_at_ = fail_at;
    kill_at_ = kill_at;
    failed_ = false;
  }
  bool failed() const { return failed_; }

 private:
  // Checks a write and plays the fault armed for it.
  Status BeforeWrite(const std::string& path, std::string_view data) {
    CheckAllowed("write", path, false);
    if (changes_ + 1 == kill_at_) {
      // Killed in the middle of the write: its temporary file stays.
      WriteBytes(zendri::TemporaryPathFor(path),
                 data.substr(0, data.size() / 2));
    }
    if (Fault()) return Status::IOError(path, "injected failure");
    return Status::Ok();
  }

  static bool InOutput(const zendri::TagFiles& names, const std::string& path,
                       bool folder) {
    if (folder) return path == names.tag_folder;
    const std::string prefix = names.tag_folder + "/";
    const std::string name = path.substr(std::min(prefix.size(), path.size()));
    return path == names.tag_definition ||
           IsTagDefinitionLeftover(path, names.tag_definition) ||
           (path.compare(0, prefix.size(), prefix) == 0 && !name.empty() &&
            name.find('/') == std::string::npos && name != "." && name != "..");
  }

  void CheckAllowed(std::string_view what, const std::string& path,
                    bool folder) {
    bool allowed =
        !free_folder_.empty() && !folder &&
        path.compare(0, free_folder_.size() + 1, free_folder_ + "/") == 0;
    for (const zendri::TagFiles& names : names_) {
      allowed = allowed || InOutput(names, path, folder);
    }
    ZENDRI_FUZZ_CHECK(allowed,
                      std::string(what) + " outside the tag output: " + path);
    for (const std::string& own : own_files_) {
      ZENDRI_FUZZ_CHECK(own != path,
                        std::string(what) + " of the character's own " + path);
    }
  }

  bool Fault() {
    ++changes_;
    if (changes_ == kill_at_) throw Killed();
    if (changes_ != fail_at_) return false;
    failed_ = true;
    return true;
  }

  int changes_ = 0;
  int fail_at_ = 0;
  int kill_at_ = 0;
  bool failed_ = false;
  std::vector<zendri::TagFiles> names_;
  const std::vector<std::string>& own_files_;
  std::string free_folder_;
};

// --- The run -------------------------------------------------------------

struct Sandbox {
  std::string root;    // emptied before every input
  std::string folder;  // root/chars/kfm, the character folder
  zendri::LoadedPatch patch;
};

Sandbox& TheSandbox() {
  static Sandbox* sandbox = [] {
    auto* made = new Sandbox;
    const char* base = std::getenv("ZENDRI_FUZZ_DIR");
    std::string folder = base != nullptr && *base != '\0' ? base
                         : access("/dev/shm", W_OK) == 0
                             ? "/dev/shm"
                             : std::filesystem::temp_directory_path().string();
    made->root = folder + "/zendri-fuzz-patch-" + std::to_string(getpid());
    std::error_code error;
    std::filesystem::remove_all(made->root, error);
    std::filesystem::create_directories(made->root, error);
    made->folder = made->root + "/chars/kfm";
    Result<zendri::LoadedPatch> patch =
        zendri::LoadPatch(FileSystem::Default(), ZENDRI_FUZZ_PATCH);
    ZENDRI_FUZZ_CHECK(patch.ok(), patch.status().ToString());
    made->patch = std::move(patch).value();
    // The folder goes when the process ends normally; a crash keeps it for
    // a look.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(TheSandbox().root, ignored);
    });
    return made;
  }();
  return *sandbox;
}

// Lays out one extra thing from a line of the last part:
//   name          a file holding the states text
//   @name=target  a symbolic link (target one of a few fixed ones)
//   |name         a FIFO
void LayOut(const Sandbox& box, std::string_view line,
            std::string_view states) {
  if (line.empty()) return;
  const char how = line[0] == '@' || line[0] == '|' ? line[0] : 'f';
  if (how != 'f') line.remove_prefix(1);
  std::string_view target;
  if (how == '@') {
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos) {
      target = line.substr(equals + 1);
      line = line.substr(0, equals);
    }
  }
  const std::string relative = SafeRelative(line);
  if (relative.empty() || !MakeParents(box.folder, relative)) return;
  const std::string path = box.folder + "/" + relative;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return;  // laid out already
  if (how == 'f') {
    WriteBytes(path, states);
  } else if (how == '|') {
    (void)mkfifo(path.c_str(), 0644);
  } else {
    // Links lead to places inside the sandbox, or to devices that take no
    // harm, so a write through one could not damage the machine.
    static constexpr std::string_view kTargets[] = {
        "../../outside.cns", "../other", "/dev/null", "/dev/zero",
        "kfm.cmd",           "..",       ".",         "missing"};
    size_t pick = 0;
    for (char c : target) pick += static_cast<unsigned char>(c);
    const std::string link_target(kTargets[pick % std::size(kTargets)]);
    (void)symlink(link_target.c_str(), path.c_str());
  }
}

// The paths the definition's values lead to, as the patcher finds them:
// the character's own files, which nothing may write. A value may also
// name a folder, even the tag folder; a folder holds no bytes of its own
// and can only be removed when empty, so it is left to the tree checks.
std::vector<std::string> OwnFiles(const Sandbox& box,
                                  const std::string& def_path,
                                  const zendri::IniFile& def) {
  std::vector<std::string> own = {def_path};
  std::vector<std::string> keys = {"cmd",      "cns",    "st",    "anim",
                                   "stcommon", "sprite", "sound", "ai"};
  for (int n = 0; n <= 13; ++n) keys.push_back("st" + std::to_string(n));
  for (const std::string& key : keys) {
    const std::string raw = def.Value("files", key);
    for (const std::string& value :
         {zendri::CleanStateFileValue(raw), zendri::CleanCommandFileValue(raw),
          zendri::CleanFileNameValue(raw)}) {
      if (value.empty()) continue;
      const std::string path = zendri::ResolveCharacterFile(
          FileSystem::Default(), box.folder, value);
      struct stat st;
      if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        own.push_back(path);
      }
    }
  }
  return own;
}

// True for the names patching may write: the tag definition, the tag
// folder and what is directly inside it.
bool InTagOutput(const std::string& relative, const std::string& tag_def,
                 const std::string& tag_folder) {
  if (relative == tag_def || relative == tag_folder) return true;
  if (IsTagDefinitionLeftover(relative, tag_def)) return true;
  const std::string prefix = tag_folder + "/";
  return relative.compare(0, prefix.size(), prefix) == 0 &&
         relative.find('/', prefix.size()) == std::string::npos;
}

std::string Describe(const Tree& before, const Tree& after) {
  std::string text;
  for (const auto& [path, node] : after) {
    auto it = before.find(path);
    if (it == before.end()) {
      text += " +" + path;
    } else if (!(it->second == node)) {
      text += " ~" + path;
    }
  }
  for (const auto& [path, node] : before) {
    if (after.count(path) == 0) text += " -" + path;
  }
  return text;
}

// Nothing outside the tag output changed, and no file the definition names.
void CheckOutsideUnchanged(const Tree& before, const Tree& after,
                           const std::string& tag_def,
                           const std::string& tag_folder,
                           const std::vector<std::string>& own_relative,
                           std::string_view step) {
  for (const Tree* tree : {&before, &after}) {
    for (const auto& [path, node] : *tree) {
      bool own = false;
      for (const std::string& o : own_relative) own = own || o == path;
      if (InTagOutput(path, tag_def, tag_folder) && !own) continue;
      auto a = before.find(path);
      auto b = after.find(path);
      ZENDRI_FUZZ_CHECK(
          a != before.end() && b != after.end() && a->second == b->second,
          std::string(step) + " changed " + path + ":" +
              Describe(before, after));
    }
  }
}

// A tag definition this run wrote names files that are there.
void CheckTagDefinition(const Tree& before, const Tree& after,
                        const std::string& tag_def) {
  auto tag = after.find(tag_def);
  if (tag == after.end() || tag->second.kind != 'f') return;
  auto old = before.find(tag_def);
  if (old != before.end() && old->second == tag->second) return;
  const zendri::IniFile tag_ini(tag->second.bytes);
  const std::string folder = tag_def.substr(0, tag_def.rfind('/') + 1);
  // The tag system file goes under st9 or, when the character names a file
  // of its own there, under a lower states key.
  std::string system_key = "st9";
  for (int n = 9; n >= 0; --n) {
    const std::string key = "st" + std::to_string(n);
    if (tag_ini.Value("files", key).ends_with("/tag_system.cns")) {
      system_key = key;
      break;
    }
  }
  for (const std::string& key :
       {std::string("cmd"), std::string("st"), system_key}) {
    const std::string value = tag_ini.Value("files", key);
    auto file = after.find(folder + value);
    ZENDRI_FUZZ_CHECK(file != after.end() && file->second.kind == 'f' &&
                          !file->second.bytes.empty(),
                      key + " names a missing file: " + value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> parts =
      zendri::fuzz::SplitInput(data, size, 5);
  const std::string_view def_text = parts[0];
  const std::string_view command = parts[1];
  const std::string_view animation = parts[2];
  const std::string_view states = parts[3];
  std::string_view layout = parts[4];

  Sandbox& box = TheSandbox();
  RemoveBelow(box.root);
  ZENDRI_FUZZ_CHECK(MakeParents(box.root, "chars/kfm/x") &&
                        MakeParents(box.root, "chars/other/x"),
                    box.root);
  WriteBytes(box.root + "/outside.cns", states);
  WriteBytes(box.root + "/chars/other/other.cmd", command);
  // The same folder under a second name, and a program folder holding the
  // patch for the runs over both.
  ZENDRI_FUZZ_CHECK(
      symlink("kfm", (box.root + "/chars/kfm~alias").c_str()) == 0 &&
          MakeParents(box.root, "program/x"),
      box.root);
  {
    Result<std::string> patch_bytes =
        FileSystem::Default().ReadFile(ZENDRI_FUZZ_PATCH);
    ZENDRI_FUZZ_CHECK(patch_bytes.ok(), ZENDRI_FUZZ_PATCH);
    WriteBytes(box.root + "/program/zendri_tag.ini", *patch_bytes);
  }

  // The definition's own name may come first in the layout.
  std::string def_name = "kfm.def";
  if (layout.substr(0, 4) == "def:") {
    const size_t end = layout.find('\n');
    const std::string_view name = layout.substr(4, end - 4);
    if (!name.empty() && name.size() < 100 &&
        name.find_first_of(std::string_view("/\0", 2)) ==
            std::string_view::npos &&
        name != "." && name != "..") {
      def_name = std::string(name) + ".def";
    }
    layout.remove_prefix(end == std::string_view::npos ? layout.size()
                                                       : end + 1);
  }
  const std::string def_path = box.folder + "/" + def_name;
  WriteBytes(def_path, def_text);

  // What the layout asks for comes first, so it may stand where a named
  // file goes.
  size_t laid_out = 0;
  int fail_at = 0;
  int kill_at = 0;
  int unpatch_kill_at = 0;
  zendri::ForEachLine(layout, [&](std::string_view line) {
    // !fail=n and !kill=n: the patch run's n-th change of the disk fails,
    // or the run is killed just before it; !ukill=n: the un-patch run is
    // killed just before its n-th change.
    if (line.size() == 7 && line.substr(0, 6) == "!fail=") {
      fail_at = line[6] - '0';
    } else if (line.size() == 7 && line.substr(0, 6) == "!kill=") {
      kill_at = line[6] - '0';
    } else if (line.size() == 8 && line.substr(0, 7) == "!ukill=") {
      unpatch_kill_at = line[7] - '0';
    } else {
      LayOut(box, line, states);
    }
    return ++laid_out < 16;
  });

  // The named files, where the definition says (when that is a plain path
  // below the character folder), and under the usual names.
  const zendri::IniFile def{std::string(def_text)};
  const std::pair<std::string_view, std::string_view> named[] = {
      {"cmd", command}, {"anim", animation}, {"st", states}, {"cns", states}};
  for (const auto& [key, bytes] : named) {
    const std::string raw = def.Value("files", key);
    const std::string value = key == "cmd" ? zendri::CleanCommandFileValue(raw)
                                           : zendri::CleanStateFileValue(raw);
    const std::string relative = SafeRelative(value);
    if (relative.empty() || !MakeParents(box.folder, relative)) continue;
    struct stat st;
    const std::string path = box.folder + "/" + relative;
    if (lstat(path.c_str(), &st) != 0) WriteBytes(path, bytes);
  }
  for (const auto& [name, bytes] :
       {std::pair{"kfm.cmd", command}, std::pair{"kfm.air", animation},
        std::pair{"kfm.cns", states}}) {
    struct stat st;
    const std::string path = box.folder + "/" + name;
    if (lstat(path.c_str(), &st) != 0) WriteBytes(path, bytes);
  }
  const zendri::TagFiles names = zendri::TagFileNames(box.folder, def_path);
  const std::string chars_prefix = box.root + "/";
  auto relative_of = [&](const std::string& path) {
    return path.compare(0, chars_prefix.size(), chars_prefix) == 0
               ? path.substr(chars_prefix.size())
               : path;
  };
  const std::string tag_def = relative_of(names.tag_definition);
  const std::string tag_folder = relative_of(names.tag_folder);
  const std::vector<std::string> own = OwnFiles(box, def_path, def);
  std::vector<std::string> own_relative;
  for (const std::string& path : own) own_relative.push_back(relative_of(path));
  const Tree before = Snapshot(box.root);
  const bool had_tag_output =
      before.count(tag_def) != 0 || before.count(tag_folder) != 0;

  // Zendri's temporary files of this character's tag output that a killed
  // run would leave (the layout may lay such names out): every later run
  // may remove them, and none may add one that stays.
  auto is_leftover = [&](const std::string& relative) {
    for (const std::string& o : own_relative) {
      if (o == relative) return false;
    }
    if (IsTagDefinitionLeftover(relative, tag_def)) return true;
    const std::string prefix = tag_folder + "/";
    return relative.compare(0, prefix.size(), prefix) == 0 &&
           relative.find('/', prefix.size()) == std::string::npos &&
           zendri::IsTemporaryFileName(relative.substr(prefix.size()));
  };
  auto without_leftovers = [&](const Tree& tree) {
    Tree kept;
    for (const auto& [path, node] : tree) {
      if (!is_leftover(path)) kept.emplace(path, node);
    }
    return kept;
  };
  const Tree before_kept = without_leftovers(before);
  // The folder is the character's again: as before, less leftovers, and
  // no leftover that was not there before.
  auto check_given_back = [&](const Tree& after, std::string_view step,
                              const std::string& reason) {
    ZENDRI_FUZZ_CHECK(without_leftovers(after) == before_kept,
                      std::string(step) + " left" + Describe(before, after) +
                          " (" + reason + ")");
    for (const auto& [path, node] : after) {
      ZENDRI_FUZZ_CHECK(!is_leftover(path) || before.count(path) != 0,
                        std::string(step) + " left the temporary file " + path);
    }
  };

  GuardedFileSystem fs(names, own);
  auto patch_killed_at = [&](int fail, int kill) {
    fs.Arm(fail, kill);
    bool was_killed = false;
    zendri::CharacterPatchResult run;
    try {
      run = zendri::PatchCharacter(fs, box.patch, box.folder, def_path);
    } catch (const GuardedFileSystem::Killed&) {
      was_killed = true;
    }
    return std::pair{std::move(run), was_killed};
  };
  auto [result, killed] = patch_killed_at(fail_at, kill_at);
  const bool failed = fs.failed();
  fs.Arm(0, 0);
  if (killed) {
    // Whatever the killed run left, no tag definition that names missing
    // files, and nothing outside the tag output.
    const Tree half = Snapshot(box.root);
    CheckOutsideUnchanged(before, half, tag_def, tag_folder, own_relative,
                          "a killed run");
    CheckTagDefinition(before, half, tag_def);
    if (!had_tag_output) {
      // Un-patching alone gives the folder back; then the same kill again,
      // and the run again.
      const zendri::CharacterOutcome cleaned =
          zendri::UnpatchCharacter(fs, box.folder, def_path);
      check_given_back(Snapshot(box.root), "un-patching after a kill",
                       cleaned.reason);
      (void)patch_killed_at(0, kill_at);
      fs.Arm(0, 0);
    }
    result = zendri::PatchCharacter(fs, box.patch, box.folder, def_path);
  } else if (failed) {
    ZENDRI_FUZZ_CHECK(result.outcome.kind != zendri::OutcomeKind::kPatched,
                      "patched although a change of the disk failed");
  }
  if (std::getenv("ZENDRI_FUZZ_VERBOSE") != nullptr) {
    std::fprintf(stderr, "%s: %s\n",
                 std::string(zendri::OutcomeName(result.outcome.kind)).c_str(),
                 result.outcome.reason.c_str());
  }
  const Tree patched = Snapshot(box.root);
  CheckOutsideUnchanged(before, patched, tag_def, tag_folder, own_relative,
                        "patching");

  CheckTagDefinition(before, patched, tag_def);
  if (result.outcome.kind == zendri::OutcomeKind::kPatched) {
    auto tag = patched.find(tag_def);
    ZENDRI_FUZZ_CHECK(tag != patched.end() && tag->second.kind == 'f',
                      "patched without a tag definition");
  } else {
    ZENDRI_FUZZ_CHECK(!result.outcome.reason.empty(), "no reason given");
    ZENDRI_FUZZ_CHECK(
        zendri::Contains(result.outcome.reason, box.root) ||
            zendri::Contains(result.outcome.reason, box.patch.definition.path),
        "the reason names no file: " + result.outcome.reason);
    // A tag definition left from before must still name files that are
    // there; nothing new is left behind.
    if (!had_tag_output && !killed) {
      check_given_back(patched, "a character not patched", "");
    }
  }

  if (unpatch_kill_at > 0) {
    // The un-patch killed just before its n-th change; the next one
    // finishes the work.
    fs.Arm(0, unpatch_kill_at);
    try {
      (void)zendri::UnpatchCharacter(fs, box.folder, def_path);
    } catch (const GuardedFileSystem::Killed&) {
      CheckOutsideUnchanged(before, Snapshot(box.root), tag_def, tag_folder,
                            own_relative, "a killed un-patch");
    }
    fs.Arm(0, 0);
  }
  const zendri::CharacterOutcome unpatched =
      zendri::UnpatchCharacter(fs, box.folder, def_path);
  const Tree after = Snapshot(box.root);
  CheckOutsideUnchanged(before, after, tag_def, tag_folder, own_relative,
                        "un-patching");
  if (!had_tag_output) {
    if (result.outcome.kind == zendri::OutcomeKind::kPatched &&
        unpatch_kill_at == 0) {
      ZENDRI_FUZZ_CHECK(unpatched.kind == zendri::OutcomeKind::kUnpatched,
                        unpatched.reason);
      ZENDRI_FUZZ_CHECK(!zendri::Contains(unpatched.reason, "did not write"),
                        unpatched.reason);
    }
    check_given_back(after, "un-patching", unpatched.reason);
  }

  // The runs over the folder's two names, when nothing above was cut short.
  if (had_tag_output || killed || failed || unpatch_kill_at > 0) return 0;
  const std::string alias_folder = box.root + "/chars/kfm~alias";
  const std::string alias_def = alias_folder + "/" + def_name;
  fs.AllowAlso(zendri::TagFileNames(alias_folder, alias_def));
  fs.AllowFolder(box.root + "/program");
  const std::string program = box.root + "/program";
  const Tree before_runs = Snapshot(box.root);
  const Tree before_runs_chars = [&] {
    Tree chars;
    for (const auto& [path, node] : before_runs) {
      if (path.compare(0, 6, "chars/") == 0) chars.emplace(path, node);
    }
    return chars;
  }();
  for (const bool patching : {true, false}) {
    // The real name first when patching, the link first when un-patching:
    // the name listed first is the one worked through.
    std::vector<zendri::CharacterEntry> entries = {
        {"kfm", patching ? def_path : alias_def, true},
        {"kfm", patching ? alias_def : def_path, true}};
    zendri::RunObserver quiet;
    Result<zendri::BatchResult> run =
        patching ? zendri::RunPatchBatch(
                       fs, program, box.patch.definition.title, entries, quiet)
                 : zendri::RunUnpatchBatch(fs, entries, quiet);
    ZENDRI_FUZZ_CHECK(run.ok(), run.status().ToString());
    ZENDRI_FUZZ_CHECK(run->outcomes.size() == 2, "not every name reported");
    const zendri::CharacterOutcome& second = run->outcomes[1];
    ZENDRI_FUZZ_CHECK(
        second.kind == zendri::OutcomeKind::kSkipped &&
            zendri::Contains(second.reason, "the same folder as"),
        "the second name of the folder was worked on: " + second.reason);
    const zendri::CharacterOutcome& first = run->outcomes[0];
    if (patching) {
      ZENDRI_FUZZ_CHECK(
          first.kind == result.outcome.kind,
          "the run through both names patched otherwise: " + first.reason);
      CheckTagDefinition(before_runs, Snapshot(box.root), tag_def);
    }
  }
  Tree after_runs;
  for (const auto& [path, node] : Snapshot(box.root)) {
    if (path.compare(0, 6, "chars/") == 0) after_runs.emplace(path, node);
  }
  ZENDRI_FUZZ_CHECK(after_runs == before_runs_chars,
                    "the runs over both names left" +
                        Describe(before_runs_chars, after_runs));
  return 0;
}
