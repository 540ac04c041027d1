/*
 * Looks up patches by title among the files of one folder, without keeping anything between calls.
 * The folder lookups all start from CatalogueNames, whose filter and sort order decide which files
 * count and which of several files with the same title comes first. The files are then read one by
 * one and their titles compared. ReadCatalogue and FindPatchFile pass failures on to the caller,
 * while the other folder lookups turn a folder that cannot be listed into an empty result.
 */
#include "patches/patch_catalogue.h"

#include <algorithm>
#include <iterator>

#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/program_folder.h"
#include "foundation/text.h"
#include "patches/patch_definition.h"

namespace zendri {
namespace {

constexpr std::string_view kPatchExtension = ".ini";

bool HasPatchExtension(std::string_view name) {
  // The length test must come first: for a three-letter name, size() - 4 would wrap around to a
  // huge position and substr would throw. A file called just ".ini" passes.
  return name.size() >= kPatchExtension.size() &&
         EqualsIgnoreCase(name.substr(name.size() - kPatchExtension.size()),
                          kPatchExtension);
}

// Windows lists a folder in name order without regard to case; the exact
// bytes decide between names that differ only in case, so the order is the
// same on every run and every platform.
bool CatalogueOrder(const std::string& a, const std::string& b) {
  const std::string lower_a = ToLowerAscii(a);
  const std::string lower_b = ToLowerAscii(b);
  // For example a.ini, B.ini, b.ini stand in this order, whereas plain byte order would put B.ini
  // first.
  if (lower_a != lower_b) return lower_a < lower_b;
  return a < b;
}

// The files' names only, so a listing costs one folder read. NotFound or
// IOError naming the folder when it cannot be listed.
Result<std::vector<std::string>> CatalogueNames(
    FileSystem& fs, const std::string& program_folder) {
  Result<std::vector<DirEntry>> entries = fs.ListDirectory(program_folder);
  if (!entries.ok()) return entries.status();
  std::vector<std::string> names;
  for (const DirEntry& entry : *entries) {
    if (entry.is_dir || entry.hidden) continue;
    // A symlink is kept by its name alone, since its target is not looked at here; a dangling one
    // only shows when the file is read.
    if (entry.kind != FileKind::kFile && entry.kind != FileKind::kSymlink) {
      continue;
    }
    if (HasPatchExtension(entry.name)) names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end(), CatalogueOrder);
  return names;
}

// The file's INI text; `problem` says why it could not be read (a file
// removed meanwhile, or a link to nothing, is simply no patch).
IniFile LoadCatalogueFile(FileSystem& fs, const std::string& path,
                          std::string& problem) {
  Result<std::string> bytes = fs.ReadFile(path);
  if (bytes.ok()) return IniFile(std::move(bytes).value());
  // `problem` is written only here and keeps its old content otherwise, so callers must pass it in
  // empty.
  if (!bytes.status().IsNotFound()) problem = bytes.status().message();
  return IniFile();
}

std::string TitleOf(const IniFile& file) {
  return file.Value(kPatchInfoSection, kTitleKey);
}

std::string PatchInfoText(const IniFile& file) {
  auto value = [&](std::string_view key) {
    return file.Value(kPatchInfoSection, key);
  };
  const std::string lines[] = {
      "Author/Original Code by: " + value("author"),
      "Edits by: " + value("edits"),
      "Patch Version: " + value("version"),
      "Release Date: " + value("releasedate"),
      "",
      "Info: " + value("info"),
      "",
      "Instructions: " + value("instruction"),
      "",
      "Notes: " + value("notes"),
  };
  std::string text = lines[0];
  // The separator goes in front of each further line, so the text does not end with a line break.
  for (size_t i = 1; i < std::size(lines); ++i) {
    text += kCrLf;
    text += lines[i];
  }
  return text;
}

}  // namespace

Result<std::vector<CatalogueFile>> ReadCatalogue(
    FileSystem& fs, const std::string& program_folder) {
  Result<std::vector<std::string>> names = CatalogueNames(fs, program_folder);
  if (!names.ok()) return names.status();
  std::vector<CatalogueFile> files;
  for (const std::string& name : *names) {
    CatalogueFile file;
    file.path = JoinPath(program_folder, name);
    // One read fills both fields: an unreadable file stays in the list with an empty title and its
    // reason in `problem`.
    file.title = TitleOf(LoadCatalogueFile(fs, file.path, file.problem));
    files.push_back(std::move(file));
  }
  return files;
}

std::vector<CatalogueFile> ListCatalogue(FileSystem& fs,
                                         const std::string& program_folder) {
  // The reason for a failed listing is dropped here; callers that must tell it from an empty
  // folder need ReadCatalogue.
  return ReadCatalogue(fs, program_folder).value_or({});
}

std::vector<std::string> ListPatchTitles(FileSystem& fs,
                                         const std::string& program_folder) {
  std::vector<std::string> titles;
  // The list is a temporary that lives as long as the loop, so its titles can be moved out instead
  // of copied.
  for (CatalogueFile& file : ListCatalogue(fs, program_folder)) {
    if (!file.title.empty()) titles.push_back(std::move(file.title));
  }
  return titles;
}

Result<std::string> FindPatchFile(FileSystem& fs,
                                  const std::string& program_folder,
                                  std::string_view title) {
  const Status not_found = Status::NotFound(
      title, "no patch file in " + program_folder + " has this title");
  // Files without a title, such as Config.ini, read as "" and would otherwise match an empty
  // search.
  if (title.empty()) return not_found;
  Result<std::vector<std::string>> names = CatalogueNames(fs, program_folder);
  if (!names.ok()) {
    if (names.status().IsNotFound()) return not_found;
    return Status::IOError(names.status().message(),
                           "the program folder cannot be read, so no patch "
                           "can be looked for");
  }
  std::string unreadable;
  // Files after the first match are never opened.
  for (const std::string& name : *names) {
    std::string path = JoinPath(program_folder, name);
    std::string problem;
    if (TitleOf(LoadCatalogueFile(fs, path, problem)) == title) return path;
    // Only the first reason is kept. A file that vanished since the listing leaves `problem` empty
    // and so does not count as unreadable.
    if (unreadable.empty()) unreadable = std::move(problem);
  }
  // The patch may be the file that could not be read: that is the answer,
  // not "no such patch".
  if (!unreadable.empty()) {
    return Status::IOError(unreadable,
                           "cannot be read, and no other patch "
                           "file has the title \"" +
                               std::string(title) + "\"");
  }
  return not_found;
}

std::vector<std::string> PatchInfoTexts(FileSystem& fs,
                                        const std::string& program_folder,
                                        std::string_view title) {
  std::vector<std::string> texts;
  if (title.empty()) return texts;
  for (const std::string& name :
       CatalogueNames(fs, program_folder).value_or({})) {
    const IniFile file = IniFile::Load(fs, JoinPath(program_folder, name));
    // Title and text come from the same parse, so they belong together even if the file changes
    // meanwhile. The loop goes on after a match because several files may share the title.
    if (TitleOf(file) == title) texts.push_back(PatchInfoText(file));
  }
  return texts;
}

std::string LastUsedPatchTitle(FileSystem& fs, const std::string& config_path) {
  const std::string patch_path =
      ReadIniValue(fs, config_path, kOptionsSection, kPatchKey);
  if (patch_path.empty()) return "";
  return TitleOf(IniFile::Load(fs, patch_path));
}

std::string PreselectedTitle(const std::vector<std::string>& titles,
                             std::string_view last_used) {
  // `last_used` is not compared with `titles`, so the result can be a title the list does not
  // hold.
  if (!last_used.empty()) return std::string(last_used);
  if (!titles.empty()) return titles.front();
  return "";
}

}  // namespace zendri
