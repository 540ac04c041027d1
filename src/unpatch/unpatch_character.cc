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

  // Worked out only when there is something to delete.
  std::optional<std::vector<std::string>> own;
  std::string kept_own;
  // True when a value of the definition's [Files] leads to `path`: then it
  // is the character's own file, whatever its name, and stays.
  auto is_own = [&](const std::string& path) {
    if (!own) own = DefinitionFilePaths(fs, character_folder, definition);
    if (std::none_of(own->begin(), own->end(), [&](const std::string& file) {
          return MayNameSameFile(file, path);
        })) {
      return false;
    }
    if (kept_own.empty()) kept_own = path;
    return true;
  };
  auto kept_warning = [&kept_own] {
    return kept_own +
           ": kept, the definition names it as one of the character's own "
           "files";
  };

  // What a killed run left goes too, so the folder ends as it was.
  if (!own) own = DefinitionFilePaths(fs, character_folder, definition);
  RemoveTagLeftovers(fs, names, *own);

  if (has_definition && !is_own(names.tag_definition)) {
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
    return {def_path, OutcomeKind::kUnpatched,
            kept_own.empty() ? "" : kept_warning()};
  }

  // The names the patcher gives its copies, formed the same way.
  auto value = [&definition](std::string_view key) {
    return definition.Value(kFilesSection, key);
  };
  std::vector<std::pair<std::string_view, std::string>> copies = {
      {kCnsKey, CleanStateFileValue(value(kCnsKey))},
      {kAnimationKey, CleanStateFileValue(value(kAnimationKey))},
      {kCommandKey, CleanCommandFileValue(value(kCommandKey))},
      {kStatesKey, CleanStateFileValue(value(kStatesKey))}};
  std::vector<std::string> file_names;
  for (const auto& [key, cleaned] : copies) {
    // A value that names no file inside the tag folder was never copied.
    Result<std::string> name = TagCopyName(def_path, key, cleaned);
    if (name.ok()) file_names.push_back(std::move(name).value());
  }
  file_names.emplace_back(kTagSystemFileName);

  std::optional<Status> first_failure;
  std::vector<std::string> done;
  for (const std::string& name : file_names) {
    if (std::find(done.begin(), done.end(), name) != done.end()) continue;
    done.push_back(name);
    std::string path = JoinPath(names.tag_folder, name);
    if (!IsDeletable(fs.Stat(path).kind) || is_own(path)) continue;
    Status removed = fs.RemoveFile(path);
    if (!removed.ok() && !removed.IsNotFound() && !first_failure) {
      first_failure = removed;
    }
  }
  RemoveFolderQuietly(fs, names.tag_folder);
  if (first_failure) return Failed(def_path, *first_failure);

  std::string warning;
  if (!kept_own.empty()) {
    warning = kept_warning();
  } else if (fs.Stat(names.tag_folder).kind == FileKind::kDirectory) {
    warning =
        names.tag_folder + ": kept, it holds files patching did not write";
  }
  return {def_path, OutcomeKind::kUnpatched, warning};
}

}  // namespace zendri
