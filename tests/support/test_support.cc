/*
 * Gives tests scratch folders on the real disk, and ways to fill them, link inside them and
 * compare them as text. A TempDir owns one folder from constructor to destructor, and its Write,
 * Read and Exists all find their file through Path. The shared character data may be absent, which
 * callers learn from an empty string or false. The copies from the source folder use the throwing
 * calls of std::filesystem instead, so a missing source raises an exception.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace zendri::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p =
        fs::temp_directory_path() /
        ("zendri-test-" + std::to_string(rd()) + "-" + std::to_string(attempt));
    std::error_code ec;
    // True only when this call made the folder. A name already taken gives false and the loop
    // draws another, so two test runs do not share a folder.
    if (fs::create_directory(p, ec)) {
      path_ = p.string();
      return;
    }
  }
  ADD_FAILURE() << "cannot make a temporary folder";
}

TempDir::~TempDir() {
  // Still empty when all 100 attempts failed, so there is nothing to remove.
  if (path_.empty()) return;
  std::error_code ec;
  // Tests may leave read-only folders behind; make them writable first.
  for (auto it = fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Setting permissions follows links, so a linked folder is left out; otherwise the mode of its
    // target, perhaps outside this tree, would change. A folder is visited before its contents, so
    // the added rights are in place when the walk steps into it.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      ec);
    }
  }
  // The walk yields only what lies below path_, so the top folder needs its own call.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::Path(std::string_view relative) const {
#ifdef _WIN32
  // The form the code under test builds its paths in, so they compare equal.
  std::string native(relative);
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  return path_ + "\\" + native;
#else
  return path_ + "/" + std::string(relative);
#endif
}

void TempDir::Write(std::string_view relative, std::string_view bytes) const {
  fs::path p = Path(relative);
  fs::create_directories(p.parent_path());
  // Binary mode keeps "\n" from becoming "\r\n" on Windows, so tests control the exact line ends.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << p;
}

// A missing file reads as "", just like an empty one; Exists tells them apart.
std::string TempDir::Read(std::string_view relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::Exists(std::string_view relative) const {
  std::error_code ec;
  // Looks at the link itself, so a link whose target is gone still counts as existing.
  return fs::exists(fs::symlink_status(Path(relative), ec));
}

std::string Slashed(std::string_view text) {
  std::string out(text);
#ifdef _WIN32
  // Only on Windows, since elsewhere a backslash is an ordinary character in a file name.
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
#endif
  return out;
}

bool MakeSymlink(const std::string& target, const std::string& link,
                 bool to_folder) {
#ifdef _WIN32
  const std::wstring wide_link = fs::path(link).wstring();
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  // Windows stores in the link whether it leads to a folder, so the caller has to say.
  if (to_folder) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  if (!CreateSymbolicLinkW(wide_link.c_str(),
                           fs::path(target).wstring().c_str(), flags)) {
    return false;
  }
  // Some systems report success and make nothing.
  const DWORD attributes = GetFileAttributesW(wide_link.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so the reparse point test alone would pass for a
  // link that was never made.
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
  std::error_code ec;
  if (to_folder) {
    fs::create_directory_symlink(target, link, ec);
  } else {
    fs::create_symlink(target, link, ec);
  }
  return !ec;
#endif
}

// The map sorts by path, so equal trees give equal text whatever order the disk lists them in. A
// file a.txt holding "hi" becomes "== a.txt (2)" and then "hi"; for folders and links the number
// is the length of the placeholder, 5 for "<dir>".
std::string SnapshotTree(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::string rel = fs::relative(it->path(), folder, ec).generic_string();
    // Asked before is_directory, which follows links and would record a link to a folder as
    // "<dir>".
    if (it->is_symlink(ec)) {
      files[rel] = "<link>";
    } else if (it->is_directory(ec)) {
      files[rel + "/"] = "<dir>";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream ss;
      ss << in.rdbuf();
      files[rel] = ss.str();
    }
  }
  std::string out;
  for (const auto& [name, bytes] : files) {
    out += "== " + name + " (" + std::to_string(bytes.size()) + ")\n" + bytes +
           "\n";
  }
  return out;
}

std::string SharedDataDir() {
  const char* env = std::getenv("ZENDRI_SHARED_DATA");
  // A variable that is set but empty counts as unset, and the folder fixed at build time is used.
  std::string dir = env && *env ? env : ZENDRI_SHARED_DATA_DIR;
  std::error_code ec;
  return fs::is_directory(fs::path(dir) / "chars", ec) ? dir : "";
}

bool CopySharedCharacters(const std::string& dest,
                          std::string_view only_folder) {
  std::string data = SharedDataDir();
  if (data.empty()) return false;
  fs::path from = fs::path(data) / "chars";
  // With only_folder "Kai", chars/Kai goes to dest/Kai; when it is empty, the contents of chars go
  // straight into dest.
  if (!only_folder.empty()) from /= std::string(only_folder);
  fs::path to = dest;
  if (!only_folder.empty()) to /= std::string(only_folder);
  std::error_code ec;
  fs::create_directories(to, ec);
  fs::copy(from, to, fs::copy_options::recursive, ec);
  if (ec) return false;
  // The shared copy has no write bits; the copies must be writable.
  for (auto it = fs::recursive_directory_iterator(to, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add, ec);
    // A folder also needs the execute bit to be entered, and gets it here before the walk descends
    // into it.
    if (it->is_directory(ec))
      fs::permissions(it->path(), fs::perms::owner_exec, fs::perm_options::add,
                      ec);
  }
  return true;
}

std::string SourceDir() { return ZENDRI_SOURCE_DIR; }

// Throws if home already holds a zendri_tag.ini, because copy does not overwrite by default.
void CopyBundledPatch(const TempDir& home) {
  std::filesystem::copy(SourceDir() + "/examples/patches/zendri_tag.ini",
                        home.Path("zendri_tag.ini"));
}

void CopyDemoCharacters(const TempDir& chars,
                        const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::filesystem::copy(
        std::filesystem::path(SourceDir()) / "examples/chars" / name,
        std::filesystem::path(chars.path()) / name,
        std::filesystem::copy_options::recursive);
  }
}

}  // namespace zendri::testing
