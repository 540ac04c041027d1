/*
 * Builds a separate game folder out of links to the game's own files, falling back to copies, with
 * a character list written fresh. Folders are made, listed, read and written through the
 * FileSystem passed in, while links are made directly with std::filesystem. The folder copy and
 * the fallback for a folder that cannot be linked share one recursive walk. A failed step hands
 * its Status straight back, and whatever was made before it stays on disk.
 */
#include "trial/scratch_game.h"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "foundation/paths.h"
#include "foundation/text.h"

namespace zendri {

namespace {

constexpr int kDeepestCopy = 32;

Status CopyEntries(FileSystem& fs, const std::string& from,
                   const std::string& to, int depth) {
  // The outermost folder is depth 0, so depth 32 is still copied and 33 refused. Checking before
  // MakeDirectory keeps a link loop from adding one more level.
  if (depth > kDeepestCopy) {
    return Status::IOError(from, "folders nested too deep (a link loop?)");
  }
  Status made = fs.MakeDirectory(to);
  if (!made.ok()) return made;
  Result<std::vector<DirEntry>> entries = fs.ListDirectory(from);
  if (!entries.ok()) return entries.status();
  for (const DirEntry& entry : entries.value()) {
    const std::string source = JoinPath(from, entry.name);
    const std::string target = JoinPath(to, entry.name);
    if (entry.is_dir) {
      Status copied = CopyEntries(fs, source, target, depth + 1);
      if (!copied.ok()) return copied;
      continue;
    }
    Result<std::string> bytes = fs.ReadFile(source);
    if (!bytes.ok()) return bytes.status();
    Status wrote = fs.WriteFileAtomic(target, bytes.value());
    if (!wrote.ok()) return wrote;
  }
  return Status::Ok();
}

// A link at `to` to `from`, so the scratch game costs no copy of the game's
// large files; where the system makes no links (Windows without the right
// to), a copy through the file layer.
Status LinkOrCopy(FileSystem& fs, const std::string& from,
                  const std::string& to, bool is_dir) {
  std::error_code error;
  // A relative link target is resolved from the link's own folder, not the working directory, so a
  // relative `from` would lead to the wrong place.
  const std::filesystem::path target = std::filesystem::absolute(from, error);
  if (!error) {
    if (is_dir) {
      std::filesystem::create_directory_symlink(target, to, error);
    } else {
      std::filesystem::create_symlink(target, to, error);
    }
    if (!error) return Status::Ok();
  }
  // Reached when either step above set `error`: a refused link is no failure in itself, only a
  // failed copy is.
  if (is_dir) return CopyFolder(fs, from, to);
  Result<std::string> bytes = fs.ReadFile(from);
  if (!bytes.ok()) return bytes.status();
  return fs.WriteFileAtomic(to, bytes.value());
}

}  // namespace

Status CopyFolder(FileSystem& fs, const std::string& from,
                  const std::string& to) {
  return CopyEntries(fs, from, to, 0);
}

Status MakeScratchGame(FileSystem& fs, const std::string& game_folder,
                       const std::string& scratch_game,
                       const std::vector<std::string>& character_defs) {
  // The scratch folder comes first because the other two are made inside it.
  for (const std::string& folder :
       {scratch_game, JoinPath(scratch_game, "chars"),
        JoinPath(scratch_game, "save")}) {
    Status made = fs.MakeDirectory(folder);
    if (!made.ok()) return made;
  }
  Result<std::vector<DirEntry>> entries = fs.ListDirectory(game_folder);
  if (!entries.ok()) return entries.status();
  // Looked up with the lower-cased entry name, so an entry added here must be in lower case.
  const std::set<std::string> left_out = {"chars", "save", "ikemen.log",
                                          "debug"};
  for (const DirEntry& entry : entries.value()) {
    const std::string lower = ToLowerAscii(entry.name);
    if (left_out.contains(lower)) continue;
    const std::string from = JoinPath(game_folder, entry.name);
    const std::string to = JoinPath(scratch_game, entry.name);
    // A data folder linked whole would lead the select.def written below into the game's own
    // folder. A plain file named data is linked like the rest.
    if (lower != "data" || !entry.is_dir) {
      Status linked = LinkOrCopy(fs, from, to, entry.is_dir);
      if (!linked.ok()) return linked;
      continue;
    }
    // Linked entry by entry, so select.def can be the scratch's own.
    Status made = fs.MakeDirectory(to);
    if (!made.ok()) return made;
    Result<std::vector<DirEntry>> items = fs.ListDirectory(from);
    if (!items.ok()) return items.status();
    for (const DirEntry& item : items.value()) {
      if (ToLowerAscii(item.name) == "select.def") continue;
      Status linked = LinkOrCopy(fs, JoinPath(from, item.name),
                                 JoinPath(to, item.name), item.is_dir);
      if (!linked.ok()) return linked;
    }
    std::string select = "; Written by zendri-cli trial\n[Characters]\n";
    for (const std::string& def : character_defs) select += def + "\n";
    select += "\n[ExtraStages]\n\n[Options]\n";
    Status wrote = fs.WriteFileAtomic(JoinPath(to, "select.def"), select);
    if (!wrote.ok()) return wrote;
  }
  return Status::Ok();
}

// Gives one name per entry of `folders`, in the same order. For "a/Kfm", "b/kfm", "a/Kfm" the
// result is "Kfm", "kfm-2", "Kfm": the second clashes once case is dropped, the third is found in
// `by_folder`.
std::vector<std::string> ScratchFolderNames(
    const std::vector<std::string>& folders) {
  std::map<std::string, std::string> by_folder;  // folder -> its name
  std::set<std::string> taken;                   // lower case
  std::vector<std::string> names;
  for (const std::string& folder : folders) {
    const auto known = by_folder.find(folder);
    if (known != by_folder.end()) {
      names.push_back(known->second);
      continue;
    }
    const std::string base = FileNameOfPath(folder);
    std::string name = base;
    // Suffixed names are checked against `taken` as well, so a later folder really called "kfm-2"
    // becomes "kfm-2-2".
    for (int n = 2; taken.contains(ToLowerAscii(name)); ++n) {
      name = base + "-" + std::to_string(n);
    }
    taken.insert(ToLowerAscii(name));
    by_folder[folder] = name;
    names.push_back(name);
  }
  return names;
}

}  // namespace zendri
