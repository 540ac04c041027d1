/*
 * Builds the text of a tag definition and decides whether what already stands on disk may be
 * replaced or deleted as patching's own output. TagCopyName and TagSystemKey supply the names and
 * the key that MakeTagDefinition needs, and it returns the new text without writing it.
 * CheckTagFolderIsZendris looks at the tag definition first, through CheckReplaceableTagDefinition
 * and IsTagDefinitionText, and at the folder only when no definition is there. Both halves depend
 * on one mark, the tag folder name plus "/" plus kTagSystemFileName: MakeTagDefinition writes it
 * and IsTagDefinitionText searches for it, so a change to its form must be made in both.
 */
#include "engine/tag_definition.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "characters/tag_names.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/values.h"

namespace zendri {

Result<std::string> TagCopyName(std::string_view def_path, std::string_view key,
                                std::string_view cleaned_value) {
  // Windows drops trailing blanks and dots when it creates a file; dropping
  // them here makes the copy's name the same on every platform, and the
  // value in the tag definition then names exactly that file.
  std::string name =
      StripTrailingBlanksAndDots(FileNameOfSlashPath(cleaned_value));
  // A last part of "." or ".." is all dots, so the stripping has already emptied it and this one
  // test covers those too.
  if (name.empty()) {
    return Status::Unsafe(def_path, "the " + std::string(key) + " value '" +
                                        std::string(cleaned_value) +
                                        "' names no file the tag folder "
                                        "can hold");
  }
  return name;
}

namespace {

// The keys the tag system file may go under, the one the game reads last
// first.
constexpr std::string_view kStatesKeys[] = {"st9", "st8", "st7", "st6", "st5",
                                            "st4", "st3", "st2", "st1", "st0"};

}  // namespace

std::optional<std::string> TagSystemKey(const IniFile& definition) {
  for (std::string_view key : kStatesKeys) {
    // The cleaned value is tested, not the raw one, so a key that is present but names no file
    // counts as free.
    if (CleanFileNameValue(definition.Value("files", key)).empty()) {
      return std::string(key);
    }
  }
  return std::nullopt;
}

Result<std::string> MakeTagDefinition(std::string_view def_path,
                                      std::string_view def_text,
                                      std::string_view tag_folder_name,
                                      std::string_view command_copy_name,
                                      std::string_view states_copy_name,
                                      bool cns_is_states_file,
                                      std::string_view tag_system_key) {
  std::string folder(tag_folder_name);
  // The keys are views, so the caller's tag_system_key must outlive this call's last loop; the
  // paths are owned strings.
  std::vector<std::pair<std::string_view, std::string>> values = {
      {"cmd", folder + "/" + std::string(command_copy_name)},
      {tag_system_key, folder + "/" + std::string(kTagSystemFileName)},
      {"st", folder + "/" + std::string(states_copy_name)}};
  // With st and cns naming one file, both must point to the single copy; otherwise cns keeps the
  // value the character gave it.
  if (cns_is_states_file) {
    values.emplace_back("cns", folder + "/" + std::string(states_copy_name));
  }
  // The length 3 is given because a view made from the bare literal would end before the NUL and
  // leave that byte out of the search.
  for (const auto& [key, value] : values) {
    // A line break in a value would split the line, and the game would
    // load the character's own file in place of the copy.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) !=
        std::string::npos) {
      return Status::Malformed(def_path, "the tag definition's " +
                                             std::string(key) + " value '" +
                                             value + "' holds a line break");
    }
  }

  std::string text(def_text);
  // Added whether or not the text already ends with a line break, so a last line without one is
  // closed before the keys are set.
  text.append(kCrLf);
  for (const auto& [key, value] : values) {
    // Each round parses the text the round before it produced, so the changes add up. When no new
    // text comes back the old one stays, and the reading back below still checks that key.
    std::optional<std::string> changed =
        IniFile(text).WithValue("files", key, value);
    if (changed.has_value()) text = std::move(*changed);
  }
  // A value reads back trimmed of blanks and tabs, without one pair of
  // quotes and cut at 749 bytes; a folder or file name that loses bytes
  // that way would make the tag definition name other files than the
  // copies, perhaps those of another character's tag folder.
  const IniFile written(text);
  // Runs after all keys are set, so it checks the final text. A folder name starting with a tab,
  // for example, reads back without the tab, differs from the value and is refused.
  for (const auto& [key, value] : values) {
    const std::string read = written.Value("files", key);
    if (read != value) {
      return Status::Malformed(
          def_path, "the tag definition's " + std::string(key) + " value '" +
                        value + "' would read as '" + read + "'");
    }
  }
  return text;
}

bool IsTagDefinitionText(std::string_view bytes,
                         std::string_view tag_folder_name) {
  if (bytes.empty()) return true;
  const IniFile definition{std::string(bytes)};
  const std::string tag_system_value =
      std::string(tag_folder_name) + "/" + std::string(kTagSystemFileName);
  // Any of the ten keys will do, since TagSystemKey may have had to choose a lower one than st9.
  return std::any_of(std::begin(kStatesKeys), std::end(kStatesKeys),
                     [&](std::string_view key) {
                       std::string value =
                           CleanStateFileValue(definition.Value("files", key));
                       // The wanted value is spelt with "/", so separators are unified before
                       // comparing: with the tag folder kfm_tag, a value KFM_TAG\Tag_System.cns
                       // matches, while the same file name in another folder does not.
                       std::replace(value.begin(), value.end(), '\\', '/');
                       return EqualsIgnoreCase(
                           StripTrailingBlanksAndDots(value), tag_system_value);
                     });
}

Status CheckReplaceableTagDefinition(FileSystem& fs,
                                     const std::string& tag_definition_path,
                                     std::string_view tag_folder_name) {
  Result<FileInfo> info = fs.TryStat(tag_definition_path);
  if (!info.ok()) return info.status();
  switch (info->kind) {
    case FileKind::kMissing:
    case FileKind::kDirectory:
      return Status::Ok();
    // Refused before any read, so the contents of the link's target cannot make it pass.
    case FileKind::kSymlink:
      return Status::Unsafe(tag_definition_path,
                            "is a link, not a tag definition Zendri wrote; "
                            "left alone");
    case FileKind::kOther:
      return Status::Unsafe(tag_definition_path,
                            "is not a regular file; left alone");
    case FileKind::kFile:
      break;
  }
  Result<std::string> bytes = fs.ReadFile(tag_definition_path);
  // Gone since the look: nothing is in the way.
  if (!bytes.ok())
    return bytes.status().IsNotFound() ? Status::Ok() : bytes.status();
  if (IsTagDefinitionText(*bytes, tag_folder_name)) return Status::Ok();
  return Status::Unsafe(
      tag_definition_path,
      "is not a tag definition Zendri wrote (no [Files] key st0 to st9 "
      "names " +
          std::string(tag_folder_name) + "/" + std::string(kTagSystemFileName) +
          "); left alone, move it away to patch or un-patch this character");
}

Status CheckTagFolderIsZendris(FileSystem& fs, const TagFiles& names) {
  Result<FileInfo> definition = fs.TryStat(names.tag_definition);
  if (!definition.ok()) return definition.status();
  // Whatever stands at the definition's path settles the answer, and the tag folder is not looked
  // at.
  if (definition->kind != FileKind::kMissing) {
    return CheckReplaceableTagDefinition(fs, names.tag_definition,
                                         names.tag_folder_name);
  }
  Result<FileInfo> folder = fs.TryStat(names.tag_folder);
  if (!folder.ok()) return folder.status();
  if (folder->kind != FileKind::kDirectory) return Status::Ok();
  Result<FileInfo> system_file = fs.TryStat(names.tag_system_file);
  if (!system_file.ok()) return system_file.status();
  // A directory of this name does not count as the mark; the listing then decides.
  if (system_file->kind == FileKind::kFile ||
      system_file->kind == FileKind::kSymlink) {
    return Status::Ok();
  }
  Result<std::vector<DirEntry>> listing = fs.ListDirectory(names.tag_folder);
  if (!listing.ok()) return listing.status();
  // One temporary file is enough, even among other entries, because a patch cut short may have
  // left it there.
  if (listing->empty() ||
      std::any_of(listing->begin(), listing->end(), [](const DirEntry& entry) {
        return IsTemporaryFileName(entry.name);
      })) {
    return Status::Ok();
  }
  return Status::Unsafe(
      names.tag_folder,
      "is a folder Zendri did not make (no tag definition beside it and no " +
          std::string(kTagSystemFileName) +
          " in it); left alone, move it away to patch or un-patch this "
          "character");
}

std::string TagDefEntry(std::string_view folder_name,
                        std::string_view definition_base_name) {
  return std::string(folder_name) + "/" + std::string(definition_base_name) +
         std::string(kTagDefinitionSuffix);
}

void AddTagDefEntry(std::string& text, std::string_view line) {
  // Starting from "", adding a and then b gives the heading, a and b on three lines, with a CR LF
  // before each added line.
  if (text.empty()) text = kTagDefFilesHeading;
  text.append(kCrLf);
  text.append(line);
}

}  // namespace zendri
