/*
 * Turns a character's definition file into the paths and bytes of the files it names, so that
 * later work reads from memory. CharacterFiles::Read parses the definition, resolves the four main
 * files, then searches the state keys and the command key with a second, looser lookup. Both
 * passes load through one TextCache, so a file reached twice is read once, and what they store is
 * an index into a shared list of texts. The accessors turn those indexes back into views or shared
 * pointers. ReadStateScanTexts is a shorter route to the state texts alone, and
 * DefinitionFilePaths lists candidate paths without reading the files behind them.
 */
#include "engine/character_files.h"

#include <algorithm>
#include <map>
#include <utility>

#include "characters/character_definition.h"
#include "foundation/text.h"
#include "foundation/values.h"

namespace zendri {
namespace {

// Reads each distinct path once, however many keys name it.
class TextCache {
 public:
  explicit TextCache(FileSystem& fs) : fs_(fs) {
    // Slot 0 is an empty text that stands for "no file", so index 0 can be dereferenced like any
    // other and real files start at 1.
    texts_.push_back(std::make_shared<const std::string>());
  }

  // The index of the bytes of `path`, which the caller has just found to
  // be a file of at least one byte; asking the disk again would only cost
  // time. A file that cannot be read fails (a file that vanished meanwhile
  // with NotFound).
  Result<size_t> Load(const std::string& path) {
    if (path.empty()) return size_t{0};
    auto found = by_path_.find(path);
    if (found != by_path_.end()) return found->second;
    Result<std::shared_ptr<const std::string>> bytes = fs_.ReadFileShared(path);
    // The file layer's message names the file and the problem.
    if (!bytes.ok()) return bytes.status();
    // Stored after the read has succeeded, so a failed path leaves no entry behind and a later
    // Load of it asks the disk again.
    texts_.push_back(std::move(bytes).value());
    by_path_.emplace(path, texts_.size() - 1);
    return texts_.size() - 1;
  }

  // Ends the cache's use: the path map keeps its indexes while the list they point into has moved
  // away, so no Load may follow.
  std::vector<std::shared_ptr<const std::string>> Take() {
    return std::move(texts_);
  }

 private:
  FileSystem& fs_;
  std::vector<std::shared_ptr<const std::string>> texts_;
  std::map<std::string, size_t> by_path_;
};

// The cleaned value is kept even when no file is found, so a caller can still tell what the
// definition named.
CharacterFile NameFile(FileSystem& fs, const std::string& folder,
                       std::string value) {
  CharacterFile file;
  file.path = ResolveCharacterFile(fs, folder, value);
  file.exists = !file.path.empty() && FileExists(fs, file.path);
  // Moved last, because the lookup above still reads it.
  file.value = std::move(value);
  return file;
}

// The keys whose files the state-number scan searches: cns, st and st1 to
// st`highest`, in that order.
std::vector<std::string> StateScanKeys(int highest) {
  // With highest = 2 the keys are cns, st, st1, st2; with 0 they are cns and st.
  std::vector<std::string> keys = {std::string(kCnsKey),
                                   std::string(kStatesKey)};
  for (int n = 1; n <= highest; ++n) keys.push_back("st" + std::to_string(n));
  return keys;
}

}  // namespace

std::string ResolveCharacterFile(FileSystem& fs,
                                 const std::string& character_folder,
                                 std::string_view value) {
  if (value.empty()) return "";
  // Characters are made on Windows, where letter case does not tell files
  // apart; both separators are accepted there too.
  return ResolveCaseInsensitive(fs, character_folder, value);
}

std::string FindScannedFile(FileSystem& fs, const std::string& character_folder,
                            std::string_view raw_value) {
  // The file-name cut keeps three characters after the last dot, which
  // loses the end of names such as add004basic.reb1 and keeps the quotes of
  // "kfm.st"; the states cleaning then names the file the game loads.
  for (const std::string& value :
       {CleanFileNameValue(raw_value), CleanStateFileValue(raw_value)}) {
    std::string path = ResolveCharacterFile(fs, character_folder, value);
    // The first cleaning that leads to an existing file wins, so the second is tried when the
    // first gives an empty value or a name that is not there.
    if (!path.empty() && FileExists(fs, path)) return path;
  }
  return "";
}

Result<CharacterFiles> CharacterFiles::Read(FileSystem& fs,
                                            const std::string& character_folder,
                                            const std::string& def_path) {
  Result<std::string> def_bytes = fs.ReadFile(def_path);
  if (!def_bytes.ok()) {
    if (def_bytes.status().IsNotFound()) {
      // The status stays NotFound, so callers can still test for it; just the message is replaced.
      return Status::NotFound(def_path, "the definition file is missing");
    }
    return def_bytes.status();
  }

  CharacterFiles files;
  files.character_folder_ = character_folder;
  files.def_path_ = def_path;
  files.definition_ = IniFile(std::move(def_bytes).value());
  // A reference into `files`, used by the lambdas below, so definition_ must not be replaced while
  // this function runs.
  const IniFile& def = files.definition_;
  files.highest_state_file_ = HighestStateFileNumber(def);

  auto raw = [&def](std::string_view key) {
    return def.Value(kFilesSection, key);
  };
  files.states_ =
      NameFile(fs, character_folder, CleanStateFileValue(raw(kStatesKey)));
  files.cns_ =
      NameFile(fs, character_folder, CleanStateFileValue(raw(kCnsKey)));
  files.command_ =
      NameFile(fs, character_folder, CleanCommandFileValue(raw(kCommandKey)));
  files.animation_ =
      NameFile(fs, character_folder, CleanStateFileValue(raw(kAnimationKey)));

  // A named file that seems not to be there may be one the system could
  // not be asked about: that is an error to report, not a missing file.
  for (const CharacterFile* file :
       {&files.states_, &files.cns_, &files.command_, &files.animation_}) {
    if (file->exists || file->path.empty()) continue;
    // Something that is there (a folder, a device) is named as what it is.
    if (fs.StatFollow(file->path).kind != FileKind::kMissing) continue;
    // StatFollow has just answered kMissing, which does not tell an absent file from a failed
    // query; TryStat returns the error, and a file that is truly absent passes through with exists
    // false.
    Result<FileInfo> look = fs.TryStat(file->path);
    if (!look.ok()) return look.status();
  }

  TextCache cache(fs);
  auto load = [&cache](const CharacterFile& file, size_t& index) -> Status {
    // A file that does not exist leaves its index as it was and is no error.
    if (!file.exists) return Status::Ok();
    Result<size_t> loaded = cache.Load(file.path);
    if (!loaded.ok()) return loaded.status();
    index = *loaded;
    return Status::Ok();
  };
  // The pairs hold pointers, so the loop fills the members of `files` itself. If st and cns name
  // one file and cmd and anim two others, the indexes become 1, 1, 2 and 3.
  for (auto [file, index] :
       {std::pair{&files.states_, &files.states_text_},
        std::pair{&files.cns_, &files.cns_text_},
        std::pair{&files.command_, &files.command_text_},
        std::pair{&files.animation_, &files.animation_text_}}) {
    Status status = load(*file, *index);
    if (!status.ok()) return status;
  }

  // False means that no file was found for the key, and `scanned` is then unchanged. The lookup
  // starts from the raw value and tries the file-name cut first, so it can settle on another file
  // than the one NameFile chose for the same key.
  auto scan = [&](std::string_view key, Scanned& scanned) -> Result<bool> {
    std::string path = FindScannedFile(fs, character_folder, raw(key));
    if (path.empty()) return false;
    Result<size_t> loaded = cache.Load(path);
    if (!loaded.ok()) return loaded.status();
    scanned.path = std::move(path);
    scanned.text = *loaded;
    return true;
  };

  for (const std::string& key : StateScanKeys(files.highest_state_file_)) {
    Scanned scanned;
    Result<bool> found = scan(key, scanned);
    if (!found.ok()) return found.status();
    // Entries follow key order and are not made unique: when cns and st name the same file, two
    // entries share one text index.
    if (*found) files.state_scan_.push_back(std::move(scanned));
  }
  Result<bool> found = scan(kCommandKey, files.command_scan_);
  if (!found.ok()) return found.status();
  files.has_command_scan_ = *found;

  // Has to follow the last load. The indexes stored so far stay valid because the list moves over
  // whole, in the same order.
  files.texts_ = cache.Take();
  return files;
}

// Repeats the state search of CharacterFiles::Read without loading the command or animation file.
// Unlike Read, it answers a missing definition with an empty list and Ok, while other read
// failures are still returned.
Result<std::vector<std::shared_ptr<const std::string>>> ReadStateScanTexts(
    FileSystem& fs, const std::string& character_folder,
    const std::string& def_path) {
  std::vector<std::shared_ptr<const std::string>> texts;
  Result<std::string> def_bytes = fs.ReadFile(def_path);
  if (!def_bytes.ok()) {
    if (def_bytes.status().IsNotFound()) return texts;
    return def_bytes.status();
  }
  const IniFile def(std::move(def_bytes).value());
  std::vector<std::string> read;
  for (const std::string& key : StateScanKeys(HighestStateFileNumber(def))) {
    std::string path =
        FindScannedFile(fs, character_folder, def.Value(kFilesSection, key));
    // Each path counts once here, so a file named by both cns and st gives one text, at the place
    // of its first key.
    if (path.empty() ||
        std::find(read.begin(), read.end(), path) != read.end()) {
      continue;
    }
    Result<std::shared_ptr<const std::string>> bytes = fs.ReadFileShared(path);
    if (!bytes.ok()) return bytes.status();
    texts.push_back(std::move(bytes).value());
    read.push_back(std::move(path));
  }
  return texts;
}

std::string_view CharacterFiles::TextOf(const CharacterFile& file) const {
  return *SharedTextOf(file);
}

// The file is recognised by its address, not its contents: pass the reference to this object's own
// member. A copy, even an equal one, matches no branch and gets the empty text of slot 0.
const std::shared_ptr<const std::string>& CharacterFiles::SharedTextOf(
    const CharacterFile& file) const {
  size_t index = 0;
  if (&file == &states_) {
    index = states_text_;
  } else if (&file == &cns_) {
    index = cns_text_;
  } else if (&file == &command_) {
    index = command_text_;
  } else if (&file == &animation_) {
    index = animation_text_;
  }
  return texts_[index];
}

bool CharacterFiles::cns_is_states_file() const {
  // Compares the cleaned values, not the resolved paths, so "kfm.cns" and "KFM.CNS" count as the
  // same file, and so do two empty values.
  return EqualsIgnoreCase(cns_.value, states_.value);
}

// The views point into texts held by texts_, so they must not outlive the last owner of those
// texts. SharedStateScanTexts hands out ownership instead.
std::vector<std::string_view> CharacterFiles::StateScanTexts() const {
  std::vector<std::string_view> texts;
  texts.reserve(state_scan_.size());
  for (const Scanned& scanned : state_scan_) {
    texts.push_back(*texts_[scanned.text]);
  }
  return texts;
}

std::vector<std::string_view> CharacterFiles::VarScanTexts() const {
  std::vector<std::string_view> texts;
  // The command text comes first, ahead of the state texts, and is left out when no command file
  // was found. SharedVarScanTexts keeps the same order.
  if (has_command_scan_) texts.push_back(*texts_[command_scan_.text]);
  for (std::string_view text : StateScanTexts()) texts.push_back(text);
  return texts;
}

std::vector<std::shared_ptr<const std::string>>
CharacterFiles::SharedStateScanTexts() const {
  std::vector<std::shared_ptr<const std::string>> texts;
  for (const Scanned& scanned : state_scan_) {
    texts.push_back(texts_[scanned.text]);
  }
  return texts;
}

std::vector<std::shared_ptr<const std::string>>
CharacterFiles::SharedVarScanTexts() const {
  std::vector<std::shared_ptr<const std::string>> texts;
  if (has_command_scan_) texts.push_back(texts_[command_scan_.text]);
  for (const Scanned& scanned : state_scan_) {
    texts.push_back(texts_[scanned.text]);
  }
  return texts;
}

std::vector<std::string> CharacterFiles::StateScanPaths() const {
  std::vector<std::string> paths;
  for (const Scanned& scanned : state_scan_) paths.push_back(scanned.path);
  return paths;
}

// Gathers every spelling the definition's values may stand for. The paths are not checked for
// existence, so a caller must expect some that lead nowhere.
std::vector<std::string> DefinitionFilePaths(
    FileSystem& fs, const std::string& character_folder,
    const IniFile& definition) {
  std::vector<std::string> keys = {"cmd",      "cns",    "st",
                                   "anim",     "sprite", "sound",
                                   "stcommon", "ai",     "movelist"};
  for (int n = 0; n <= 13; ++n) keys.push_back("st" + std::to_string(n));
  for (int n = 1; n <= 12; ++n) keys.push_back("pal" + std::to_string(n));
  std::vector<std::string> values;
  for (const std::string& key : keys) {
    const std::string raw = definition.Value(kFilesSection, key);
    if (raw.empty()) continue;
    // One raw value can clean to three different names, and each is kept because different lookups
    // use different cleanings.
    for (std::string value :
         {CleanStateFileValue(raw), CleanCommandFileValue(raw),
          CleanFileNameValue(raw)}) {
      // Duplicates are dropped by exact text before resolving. Values that differ in letter case
      // both stay, so the result can hold the same path twice.
      if (!value.empty() &&
          std::find(values.begin(), values.end(), value) == values.end()) {
        values.push_back(std::move(value));
      }
    }
  }
  std::vector<std::string> paths;
  paths.reserve(values.size());
  for (const std::string& value : values) {
    paths.push_back(ResolveCharacterFile(fs, character_folder, value));
  }
  return paths;
}

}  // namespace zendri
