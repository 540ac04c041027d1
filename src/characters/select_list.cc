/*
 * Adds lines to the character list and removes them, and scans a folder of characters for the tag
 * definitions that belong in it. Both kinds of edit pass through EditList, which locks the list's
 * folder, reads the file, lets a callback compute the new text in memory, and writes only if that
 * text differs. The callbacks hand the text work to AddToSelectText and RemoveFromSelectText, so a
 * malformed list is refused before a byte is written. RemoveUnpatchedFromSelectList supplies a
 * test that looks at the disk for each entry in the block. FindTagDefinitionLines takes no lock
 * and changes nothing; its result has the form AddToSelectList accepts.
 */
#include "characters/select_list.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "characters/tag_names.h"
#include "foundation/folder_lock.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/user_files.h"

namespace zendri {

namespace {

Result<std::string> LoadList(FileSystem& fs, const std::string& path) {
  Result<std::string> bytes = fs.ReadFile(path);
  // Only the not-found case is reworded, so that its message names the path asked for; other read
  // failures go to the caller unchanged.
  if (!bytes.ok() && bytes.status().IsNotFound()) {
    return Status::NotFound(path, "no such file");
  }
  return bytes;
}

// The backup first: the new file replaces the old one only once the old
// bytes are safe beside it. A file that may not be replaced gets no backup
// either.
Status WriteWithBackup(FileSystem& fs, const std::string& path,
                       const std::string& old_bytes,
                       const std::string& new_bytes, SelectListChange& change) {
  // The target is settled before either write, so a refusal here leaves the disk alone. The
  // backup's name comes from `path`, while the new bytes go to `*target`, which differs when
  // `path` is a link.
  Result<std::string> target = UserFileTarget(fs, path);
  if (!target.ok()) return target.status();
  const std::string backup = SelectBackupPath(path);
  if (Status status = WriteBackupOnce(fs, backup, *target, old_bytes);
      !status.ok()) {
    return status;
  }
  if (Status status = ReplaceUserFile(fs, *target, new_bytes); !status.ok()) {
    return status;
  }
  // Set only after both writes succeeded, because changed() reads a non-empty backup path as proof
  // that the list was rewritten.
  change.backup_path = backup;
  return Status::Ok();
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  // The length test must come first: with a text shorter than the suffix, the unsigned subtraction
  // below would wrap round.
  return text.size() >= suffix.size() &&
         EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// The edit `edit_text` makes of the file at `path`, written with its
// backup when it changes anything.
Result<SelectListChange> EditList(
    FileSystem& fs, const std::string& path,
    const std::function<Result<SelectEdit>(std::string_view bytes)>&
        edit_text) {
  // One change of a select.def at a time: its folder's lock, held from the
  // read to the last write. What an interrupted write left goes first.
  Result<FileChangeLock> lock =
      LockFileForChange(fs, path, LockWait::kRefuseAtOnce,
                        {FileNameOfPath(SelectBackupPath(path))});
  if (!lock.ok()) return lock.status();
  Result<std::string> bytes = LoadList(fs, path);
  if (!bytes.ok()) return bytes.status();
  Result<SelectEdit> edit = edit_text(*bytes);
  if (!edit.ok()) return edit.status();
  SelectListChange change;
  // Moves just the SelectLines base; backup_path stays "" unless the write below fills it in.
  static_cast<SelectLines&>(change) = std::move(edit->lines);
  if (edit->bytes) {
    if (Status status = WriteWithBackup(fs, path, *bytes, *edit->bytes, change);
        !status.ok()) {
      return status;
    }
  }
  return change;
}

}  // namespace

std::string SelectBackupPath(std::string_view select_def_path) {
  return std::string(select_def_path) + ".zendri-backup";
}

Result<SelectListChange> AddToSelectList(
    FileSystem& fs, const std::string& select_def_path,
    const std::vector<std::string>& lines) {
  return EditList(fs, select_def_path, [&](std::string_view bytes) {
    return AddToSelectText(select_def_path, bytes, lines);
  });
}

Result<SelectListChange> RemoveFromSelectList(
    FileSystem& fs, const std::string& select_def_path,
    const std::function<bool(std::string_view entry)>& should_remove) {
  return EditList(fs, select_def_path, [&](std::string_view bytes) {
    return RemoveFromSelectText(select_def_path, bytes, should_remove);
  });
}

Result<SelectListChange> RemoveUnpatchedFromSelectList(
    FileSystem& fs, const std::string& select_def_path,
    const std::string& chars_dir) {
  // Without the folder every line would look un-patched.
  if (!DirectoryExists(fs, chars_dir)) {
    return Status::NotFound(chars_dir, "no such folder");
  }
  // The callback can answer only yes or no, so the reasons for kept lines are gathered here and
  // joined to the result after the edit.
  std::vector<SelectListChange::PassedOver> kept;
  auto should_remove = [&](std::string_view entry) {
    std::string relative(entry);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // A bare folder name is the game's short form of folder/folder.def.
    if (!EndsWithIgnoreCase(relative, ".def")) {
      // For example, "kfm" becomes "kfm/kfm.def", while "kfm/kfm_tag.def" already ends in .def and
      // stays as it is.
      relative += '/' + FileNameOfSlashPath(relative) + ".def";
    }
    const size_t slash = relative.rfind('/');
    // "kfm/kfm_tag.def" gives "kfm"; a definition with no slash gives "", and `chars_dir` itself
    // then counts as its folder.
    const std::string folder_part =
        slash == std::string::npos ? "" : relative.substr(0, slash);
    const std::string folder =
        folder_part.empty()
            ? chars_dir
            : ResolveCaseInsensitive(fs, chars_dir, folder_part);
    if (!DirectoryExists(fs, folder)) {
      kept.push_back(
          {std::string(entry), "its folder is not in " + chars_dir + "; kept"});
      return false;
    }
    // Reached only when the folder exists, so a missing file here means the definition alone is
    // gone and the line may go.
    return !FileExists(fs, ResolveCaseInsensitive(fs, chars_dir, relative));
  };
  Result<SelectListChange> change =
      RemoveFromSelectList(fs, select_def_path, should_remove);
  if (!change.ok()) return change;
  for (auto& item : kept) change->passed_over.push_back(std::move(item));
  return change;
}

Result<std::vector<std::string>> FindTagDefinitionLines(
    FileSystem& fs, const std::string& chars_dir) {
  Result<std::vector<DirEntry>> folders = fs.ListDirectory(chars_dir);
  if (!folders.ok()) {
    if (folders.status().IsNotFound()) {
      return Status::NotFound(chars_dir, "no such folder");
    }
    return folders.status();
  }
  std::vector<std::string> folder_names;
  for (const DirEntry& entry : folders.value()) {
    if (entry.is_dir && !entry.hidden) folder_names.push_back(entry.name);
  }
  // Sorted here so that the order of the lines does not depend on how the file system lists its
  // entries.
  std::sort(folder_names.begin(), folder_names.end(), NameLess);

  std::vector<std::string> lines;
  for (const std::string& folder : folder_names) {
    Result<std::vector<DirEntry>> files =
        fs.ListDirectory(JoinPath(chars_dir, folder));
    if (!files.ok()) continue;
    std::vector<std::string> names;
    for (const DirEntry& file : files.value()) {
      if (file.is_dir || file.hidden) continue;
      if (EndsWithIgnoreCase(file.name, kTagDefinitionSuffix)) {
        names.push_back(file.name);
      }
    }
    std::sort(names.begin(), names.end(), NameLess);
    // Joined with "/" as the list writes its entries, relative to `chars_dir`, so folder "kfm" and
    // file "kfm_tag.def" give "kfm/kfm_tag.def".
    for (const std::string& name : names) lines.push_back(folder + "/" + name);
  }
  return lines;
}

}  // namespace zendri
