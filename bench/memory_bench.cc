// How much memory patching one character with a very large file takes,
// next to the size of that file: the demo character Moss with its command
// file, its animation file or its states file grown to N MB by repeating
// its own blocks. Each patch runs in a child process of its own, so the
// figure is that run's peak resident memory and nothing else's.
//
// Usage: memory_bench [megabytes]   (default: 200)
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "foundation/file_system.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;

std::string ReadAll(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// `file` grown to at least `megabytes` MB by appending, again and again,
// its blocks from the first that starts with `from` up to the first that
// starts with `until` (or to its end).
uint64_t Grow(const stdfs::path& file, std::string_view from,
              std::string_view until, uint64_t megabytes) {
  const std::string bytes = ReadAll(file);
  size_t start = bytes.find(from);
  if (start == std::string::npos) start = 0;
  const size_t end =
      until.empty() ? std::string::npos : bytes.find(until, start);
  const std::string body = "\r\n" + bytes.substr(start, end - start);
  std::ofstream out(file, std::ios::binary | std::ios::app);
  uint64_t size = bytes.size();
  while (size < megabytes << 20) {
    out << body;
    size += body.size();
  }
  return size;
}

// The peak resident memory, in kilobytes, of a child that patches the one
// character of `chars`; -1 when the run failed.
int64_t PatchInChild(const stdfs::path& home, const stdfs::path& chars) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<CharacterEntry> entries = {
        {"Moss", (chars / "moss" / "moss.def").string(), true}};
    RunObserver observer;
    Result<BatchResult> result = RunPatchBatch(
        FileSystem::Default(), home.string(), "Zendri Tag", entries, observer);
    ::_exit(result.ok() && result->done == 1 ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;  // kilobytes on Linux
}

}  // namespace
}  // namespace zendri

int main(int argc, char** argv) {
  namespace stdfs = std::filesystem;
  const uint64_t megabytes =
      argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200;
  const stdfs::path source = ZENDRI_SOURCE_DIR;
  const stdfs::path work =
      stdfs::temp_directory_path() /
      ("zendri-memory-bench-" + std::to_string(::getpid()));
  // The states file's special -2 block stays one: patching inserts its
  // own code at each.
  const struct {
    const char* file;
    const char* blocks_from;
    const char* blocks_until;
  } kCases[] = {
      {"moss.cmd", "[State -1", ""},
      {"moss.air", "[Begin Action", ""},
      {"moss.cns", "[Statedef 200]", "[Statedef -2]"},
  };
  std::printf(
      "| grown file | its size | peak RSS | peak / size |\n"
      "|---|---|---|---|\n");
  int failed = 0;
  for (const auto& c : kCases) {
    stdfs::remove_all(work);
    stdfs::create_directories(work / "home");
    stdfs::create_directories(work / "chars");
    stdfs::copy(source / "examples/patches/zendri_tag.ini",
                work / "home/zendri_tag.ini");
    stdfs::copy(source / "examples/chars/moss", work / "chars/moss",
                stdfs::copy_options::recursive);
    const uint64_t size = zendri::Grow(
        work / "chars/moss" / c.file, c.blocks_from, c.blocks_until, megabytes);
    const int64_t peak_kb = zendri::PatchInChild(work / "home", work / "chars");
    if (peak_kb < 0) {
      std::printf("| %s | %.1f MB | the run failed | |\n", c.file,
                  static_cast<double>(size) / 1048576.0);
      ++failed;
      continue;
    }
    const double peak = static_cast<double>(peak_kb) * 1024.0;
    std::printf("| %s | %.1f MB | %.1f MB | %.2f |\n", c.file,
                static_cast<double>(size) / 1048576.0, peak / 1048576.0,
                peak / static_cast<double>(size));
    std::fflush(stdout);
  }
  stdfs::remove_all(work);
  return failed == 0 ? 0 : 1;
}
