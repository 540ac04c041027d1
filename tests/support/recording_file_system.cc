/*
 * Builds the table of calls that a wrapper test walks through. Each entry pairs the line a
 * RecordingFileSystem should note and the text of its answer with a lambda that makes the call on
 * the FileSystem it is given. The TextOf overloads turn the differing answer types into plain
 * strings, so one comparison serves them all. The expected texts are literals, so they must change
 * together with RecordingFileSystem.
 */
#include "support/recording_file_system.h"

namespace zendri::testing {
namespace {

std::string TextOf(const Status& status) {
  return status.ok() ? "ok" : status.message();
}

std::string TextOf(const Result<std::string>& result) {
  return result.ok() ? *result : result.status().message();
}

// The size alone tells the three stats apart: "d/a.cmd" has 7 characters, so Stat gives 7,
// StatFollow 14 and TryStat 21, and a wrapper that sends one to another shows the wrong number.
std::string TextOf(const FileInfo& info) {
  return "file of " + std::to_string(info.size);
}

std::string TextOf(const Result<FileInfo>& info) {
  return info.ok() ? TextOf(*info) : info.status().message();
}

}  // namespace

std::vector<ForwardedCall> EveryFileSystemCall() {
  return {
      {"ReadFile d/a.cmd", "bytes of d/a.cmd",
       [](FileSystem& fs) { return TextOf(fs.ReadFile("d/a.cmd")); }},
      {"Stat d/a.cmd", "file of 7",
       [](FileSystem& fs) { return TextOf(fs.Stat("d/a.cmd")); }},
      {"StatFollow d/a.cmd", "file of 14",
       [](FileSystem& fs) { return TextOf(fs.StatFollow("d/a.cmd")); }},
      {"TryStat d/a.cmd", "file of 21",
       [](FileSystem& fs) { return TextOf(fs.TryStat("d/a.cmd")); }},
      {"WriteFileAtomic d/b.def new", "ok",
       [](FileSystem& fs) {
         return TextOf(fs.WriteFileAtomic("d/b.def", "new"));
       }},
      {"WriteFileAtomicLike d/b.bak new d/b.def", "ok",
       [](FileSystem& fs) {
         // Path and model file differ, so swapped arguments change the noted line.
         return TextOf(fs.WriteFileAtomicLike("d/b.bak", "new", "d/b.def"));
       }},
      {"WriteFileInPlace d/select.def new", "ok",
       [](FileSystem& fs) {
         return TextOf(fs.WriteFileInPlace("d/select.def", "new"));
       }},
      {"ResolveLinks d/link", "/resolved/d/link",
       [](FileSystem& fs) { return TextOf(fs.ResolveLinks("d/link")); }},
      {"WriteFileAtomicUnflushed d/g.air new d/g.air", "ok",
       [](FileSystem& fs) {
         return TextOf(
             fs.WriteFileAtomicUnflushed("d/g.air", "new", "d/g.air"));
       }},
      {"Flush d/g.air", "ok",
       [](FileSystem& fs) { return TextOf(fs.Flush("d/g.air")); }},
      {"RemoveFile d/c.air", "ok",
       [](FileSystem& fs) { return TextOf(fs.RemoveFile("d/c.air")); }},
      {"RemoveEmptyDirectory d/e", "ok",
       [](FileSystem& fs) { return TextOf(fs.RemoveEmptyDirectory("d/e")); }},
      {"MakeDirectory d/f", "ok",
       [](FileSystem& fs) { return TextOf(fs.MakeDirectory("d/f")); }},
      {"ListDirectory d", "in d",
       [](FileSystem& fs) {
         Result<std::vector<DirEntry>> listing = fs.ListDirectory("d");
         if (!listing.ok()) return listing.status().message();
         // Any count but one gives "?", which cannot equal "in d"; the check also keeps [0] off an
         // empty listing.
         return listing->size() == 1 ? (*listing)[0].name : "?";
       }},
  };
}

}  // namespace zendri::testing
