#include "unpatch/unpatch_character.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "characters/tag_names.h"
#include "engine/character_files.h"
#include "engine/tag_definition.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/status.h"
#include "foundation/values.h"

namespace zendri {
namespace {

// A name that patching may have written: a file, or a link left where a
// file was (removed as a link, its target untouched).
bool IsDeletable(FileKind kind) {
  return kind == FileKind::kFile || kind == FileKind::kSymlink;
}

CharacterOutcome Failed(const std::string& def_path, const Status& status) {
  return {def_path, OutcomeKind::kFailed, status.message()};
}

// The character's own files, worked out once when first asked: a path that a
// value of the definition's [Files] leads to is the character's own file,
// whatever its name, and stays.
class OwnFiles {
 public:
  OwnFiles(FileSystem& fs, const std::string& character_folder,
           const IniFile& definition)
      : fs_(fs), character_folder_(character_folder), definition_(definition) {}

  // Every path a value of the definition's [Files] leads to.
  const std::vector<std::string>& Paths() {
    if (!paths_) {
      paths_ = DefinitionFilePaths(fs_, character_folder_, definition_);
    }
    return *paths_;
  }
  // True when `path` is one of them; the first such path is kept for the
  // warning.
  bool Contains(const std::string& path) {
    const std::vector<std::string>& paths = Paths();
    if (std::none_of(paths.begin(), paths.end(), [&](const std::string& file) {
          return MayNameSameFile(file, path);
        })) {
      return false;
    }
    if (kept_.empty()) kept_ = path;
    return true;
  }
  // "" when nothing was kept, else the warning naming the first file kept.
  std::string KeptWarning() const {
    if (kept_.empty()) return "";
    return kept_ +
           ": kept, the definition names it as one of the character's own "
           "files";
  }

 private:
  FileSystem& fs_;
  const std::string& character_folder_;
  const IniFile& definition_;
  std::optional<std::vector<std::string>> paths_;
  std::string kept_;
};

// The names the patcher gives its copies in the tag folder, formed the same
// way, and tag_system.cns; each name once.
std::vector<std::string> CopyNames(const IniFile& definition,
                                   const std::string& def_path) {
  auto value = [&definition](std::string_view key) {
    return definition.Value(kFilesSection, key);
  };
  std::vector<std::pair<std::string_view, std::string>> copies = {
      {kCnsKey, CleanStateFileValue(value(kCnsKey))},
      {kAnimationKey, CleanStateFileValue(value(kAnimationKey))},
      {kCommandKey, CleanCommandFileValue(value(kCommandKey))},
      {kStatesKey, CleanStateFileValue(value(kStatesKey))}};
  std::vector<std::string> file_names;
  auto add = [&file_names](std::string name) {
    if (std::find(file_names.begin(), file_names.end(), name) ==
        file_names.end()) {
      file_names.push_back(std::move(name));
    }
  };
  for (const auto& [key, cleaned] : copies) {
    // A value that names no file inside the tag folder was never copied.
    Result<std::string> name = TagCopyName(def_path, key, cleaned);
    if (name.ok()) add(std::move(name).value());
  }
  add(std::string(kTagSystemFileName));
  return file_names;
}

// Deletes the copies named `file_names` in `tag_folder` that are there and
// are not the character's own, then the folder when it is empty. The first
// delete that failed, if any; a failure does not stop the others.
std::optional<Status> DeleteCopies(FileSystem& fs,
                                   const std::string& tag_folder,
                                   const std::vector<std::string>& file_names,
                                   OwnFiles& own) {
  std::optional<Status> first_failure;
  for (const std::string& name : file_names) {
    std::string path = JoinPath(tag_folder, name);
    Result<FileInfo> info = fs.TryStat(path);
    if (!info.ok()) {
      // Left in place: what cannot be looked at is not taken for gone.
      if (!first_failure) first_failure = info.status();
      continue;
    }
    if (!IsDeletable(info->kind) || own.Contains(path)) continue;
    // The tag system file goes last and only once every copy went: while
    // a copy stays, it keeps the folder known as Zendri's for the next try.
    if (first_failure && name == kTagSystemFileName) continue;
    Status removed = fs.RemoveFile(path);
    if (!removed.ok() && !removed.IsNotFound() && !first_failure) {
      first_failure = removed;
    }
  }
  RemoveFolderQuietly(fs, tag_folder);
  return first_failure;
}

}  // namespace

void RemoveFolderQuietly(FileSystem& fs, const std::string& folder) {
  Result<FileInfo> info = fs.TryStat(folder);
  if (!info.ok() || info->kind != FileKind::kDirectory) return;
  (void)fs.RemoveEmptyDirectory(folder);
}

CharacterOutcome UnpatchCharacter(FileSystem& fs,
                                  const std::string& character_folder,
                                  const std::string& def_path) {
  IniFile definition;
  Result<std::string> def_bytes = fs.ReadFile(def_path);
  if (def_bytes.ok()) {
    definition = IniFile(std::move(def_bytes).value());
  } else if (!def_bytes.status().IsNotFound()) {
    // Without the file names the copies would be left behind; touch nothing.
    return Failed(def_path, def_bytes.status());
  }

  TagFiles names = TagFileNames(character_folder, def_path);
  // A look that fails is never taken for "not there": copies deleted while
  // the tag definition stayed would leave it naming files that are gone.
  Result<FileInfo> folder_info = fs.TryStat(names.tag_folder);
  if (!folder_info.ok()) return Failed(def_path, folder_info.status());
  if (folder_info->kind == FileKind::kSymlink) {
    // Deleting through a link could remove files anywhere on the disk.
    return Failed(def_path,
                  Status::Unsafe(names.tag_folder,
                                 "the tag folder is a symbolic link; refused"));
  }
  Result<FileInfo> definition_info = fs.TryStat(names.tag_definition);
  if (!definition_info.ok()) return Failed(def_path, definition_info.status());
  bool has_folder = folder_info->kind == FileKind::kDirectory;
  bool has_definition = IsDeletable(definition_info->kind);
  if (!has_folder && !has_definition) {
    return {def_path, OutcomeKind::kSkipped, std::string(kNotPatchedReason)};
  }
  if (has_folder && !has_definition) {
    // A folder of the user's own that has the tag folder's name keeps
    // everything in it.
    if (Status ours = CheckTagFolderIsZendris(fs, names); !ours.ok()) {
      if (ours.IsUnsafe()) {
        return {def_path, OutcomeKind::kSkipped, ours.message()};
      }
      return Failed(def_path, ours);
    }
  }

  OwnFiles own(fs, character_folder, definition);

  if (has_definition && !own.Contains(names.tag_definition)) {
    // A file of the user's own, or a link, where the tag definition goes
    // means this is not a variant patching made: nothing is touched.
    if (Status replaceable = CheckReplaceableTagDefinition(
            fs, names.tag_definition, names.tag_folder_name);
        !replaceable.ok()) {
      if (replaceable.IsUnsafe()) {
        return {def_path, OutcomeKind::kSkipped, replaceable.message()};
      }
      return Failed(def_path, replaceable);
    }
    // Gone first, so that a failure later never leaves a definition that
    // points at deleted copies.
    Status removed = fs.RemoveFile(names.tag_definition);
    if (!removed.ok() && !removed.IsNotFound()) {
      return Failed(def_path, removed);
    }
  }
  // What a killed run left goes too, so the folder ends as it was.
  RemoveTagLeftovers(fs, names, own.Paths());
  if (!has_folder) {
    return {def_path, OutcomeKind::kUnpatched, own.KeptWarning()};
  }

  if (std::optional<Status> failure = DeleteCopies(
          fs, names.tag_folder, CopyNames(definition, def_path), own)) {
    return Failed(def_path, *failure);
  }
  std::string warning = own.KeptWarning();
  // A folder that stays is told apart: one holding files of the user's is
  // kept on purpose; an empty one is tried once more, and a failure then
  // is the character's.
  Result<FileInfo> folder_left = fs.TryStat(names.tag_folder);
  if (!folder_left.ok()) return Failed(def_path, folder_left.status());
  if (folder_left->kind == FileKind::kDirectory) {
    Result<std::vector<DirEntry>> rest = fs.ListDirectory(names.tag_folder);
    if (!rest.ok()) return Failed(def_path, rest.status());
    if (rest->empty()) {
      Status removed = fs.RemoveEmptyDirectory(names.tag_folder);
      if (!removed.ok() && !removed.IsNotFound()) {
        return Failed(def_path, removed);
      }
    } else if (warning.empty()) {
      warning =
          names.tag_folder + ": kept, it holds files patching did not write";
    }
  }
  return {def_path, OutcomeKind::kUnpatched, warning};
}

}  // namespace zendri
