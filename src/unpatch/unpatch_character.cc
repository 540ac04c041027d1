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
    if (!IsDeletable(fs.Stat(path).kind) || own.Contains(path)) continue;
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
  if (fs.Stat(folder).kind != FileKind::kDirectory) return;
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
  FileKind folder_kind = fs.Stat(names.tag_folder).kind;
  if (folder_kind == FileKind::kSymlink) {
    // Deleting through a link could remove files anywhere on the disk.
    return Failed(def_path,
                  Status::Unsafe(names.tag_folder,
                                 "the tag folder is a symbolic link; refused"));
  }
  bool has_folder = folder_kind == FileKind::kDirectory;
  bool has_definition = IsDeletable(fs.Stat(names.tag_definition).kind);
  if (!has_folder && !has_definition) {
    return {def_path, OutcomeKind::kSkipped, std::string(kNotPatchedReason)};
  }

  OwnFiles own(fs, character_folder, definition);
  // What a killed run left goes too, so the folder ends as it was.
  RemoveTagLeftovers(fs, names, own.Paths());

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
  if (!has_folder) {
    return {def_path, OutcomeKind::kUnpatched, own.KeptWarning()};
  }

  if (std::optional<Status> failure = DeleteCopies(
          fs, names.tag_folder, CopyNames(definition, def_path), own)) {
    return Failed(def_path, *failure);
  }
  std::string warning = own.KeptWarning();
  if (warning.empty() &&
      fs.Stat(names.tag_folder).kind == FileKind::kDirectory) {
    warning =
        names.tag_folder + ": kept, it holds files patching did not write";
  }
  return {def_path, OutcomeKind::kUnpatched, warning};
}

}  // namespace zendri
