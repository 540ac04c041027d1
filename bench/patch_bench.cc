// How long a patch run over a few hundred characters takes, next to simply
// copying the files it reads. Patching reads each of a character's files
// once, works on them in memory and writes four files; the goal is to stay
// within 1.5 times a plain copy of the same files.
//
// The corpus is made once per run in the system's temporary folder: copies
// of the real characters beside this clone (../shared/data) and of the demo
// characters, in numbered folders, 400 characters in all. Counters:
//   reads_per_file      the most reads any one input file got in a run, per
//                       character that uses it (1 is the goal: each file
//                       read once; three definitions in one folder share
//                       files)
//   read_per_input_byte bytes read / bytes of the distinct input files
//   max_rss_kb          the process's peak memory after the benchmark; the
//                       100- and 400-character runs should show about the
//                       same figure, since nothing of a character is kept
//                       after it is done.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/batch_run.h"
#include "engine/character_files.h"
#include "foundation/file_system.h"
#include "foundation/paths.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;

constexpr int kCharacters = 400;

// Passes every call to the real disk and counts the reads of each path.
class CountingFileSystem : public FileSystem {
 public:
  Result<std::string> ReadFile(const std::string& path) override {
    Result<std::string> bytes = real_.ReadFile(path);
    ++reads_[path];
    if (bytes.ok()) bytes_ += bytes->size();
    return bytes;
  }
  FileInfo Stat(const std::string& path) override { return real_.Stat(path); }
  FileInfo StatFollow(const std::string& path) override {
    return real_.StatFollow(path);
  }
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    return real_.WriteFileAtomic(path, data);
  }
  Status RemoveFile(const std::string& path) override {
    return real_.RemoveFile(path);
  }
  Status RemoveEmptyDirectory(const std::string& path) override {
    return real_.RemoveEmptyDirectory(path);
  }
  Status MakeDirectory(const std::string& path) override {
    return real_.MakeDirectory(path);
  }
  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    return real_.ListDirectory(path);
  }
  void DeferFlushes(bool defer) override { real_.DeferFlushes(defer); }
  Status FlushDeferred() override { return real_.FlushDeferred(); }

  int ReadsOf(const std::string& path) const {
    auto found = reads_.find(path);
    return found == reads_.end() ? 0 : found->second;
  }
  uint64_t bytes() const { return bytes_; }
  void Reset() {
    reads_.clear();
    bytes_ = 0;
  }

 private:
  FileSystem& real_ = FileSystem::Default();
  std::map<std::string, int> reads_;
  uint64_t bytes_ = 0;
};

struct Character {
  CharacterEntry entry;
  std::vector<std::string> inputs;  // every file patching reads, once each
};

class Corpus {
 public:
  Corpus() {
    std::error_code error;
    root_ = stdfs::temp_directory_path() /
            ("zendri-patch-bench-" + std::to_string(::getpid()));
    stdfs::remove_all(root_, error);
    stdfs::create_directories(root_ / "chars");
    stdfs::create_directories(root_ / "home");
    stdfs::create_directories(root_ / "copies");
    stdfs::copy(
        stdfs::path(ZENDRI_SOURCE_DIR) / "examples/patches/zendri_tag.ini",
        root_ / "home/zendri_tag.ini");

    std::vector<stdfs::path> sources;
    const stdfs::path shared = stdfs::path(ZENDRI_SHARED_DATA_DIR) / "chars";
    if (stdfs::is_directory(shared, error)) {
      for (const auto& folder : stdfs::directory_iterator(shared)) {
        sources.push_back(folder.path());
      }
    } else {
      std::cerr << "../shared/data is absent: demo characters only\n";
    }
    for (const char* demo : {"ember", "Rook", "moss"}) {
      sources.push_back(stdfs::path(ZENDRI_SOURCE_DIR) / "examples/chars" /
                        demo);
    }
    std::sort(sources.begin(), sources.end());

    for (int copy = 0; static_cast<int>(characters_.size()) < kCharacters;
         ++copy) {
      const stdfs::path& from = sources[copy % sources.size()];
      const stdfs::path folder =
          root_ / "chars" /
          (std::to_string(copy) + "_" + from.filename().string());
      stdfs::copy(from, folder, stdfs::copy_options::recursive);
      // The shared copy has no write bits.
      for (const auto& item : stdfs::recursive_directory_iterator(folder)) {
        stdfs::permissions(item.path(), stdfs::perms::owner_all,
                           stdfs::perm_options::add);
      }
      stdfs::permissions(folder, stdfs::perms::owner_all,
                         stdfs::perm_options::add);
      std::vector<stdfs::path> defs;
      for (const auto& file : stdfs::directory_iterator(folder)) {
        if (file.path().extension() == ".def") defs.push_back(file.path());
      }
      std::sort(defs.begin(), defs.end());
      for (const stdfs::path& def : defs) {
        if (static_cast<int>(characters_.size()) == kCharacters) break;
        AddCharacter(folder.string(), def.string());
      }
    }
  }
  ~Corpus() {
    std::error_code error;
    stdfs::remove_all(root_, error);
  }

  std::string home() const { return (root_ / "home").string(); }
  std::string copies() const { return (root_ / "copies").string(); }
  const std::vector<Character>& characters() const { return characters_; }
  // How many of the first `count` characters read each input file.
  std::map<std::string, int> Users(size_t count) const {
    std::map<std::string, int> users;
    for (size_t i = 0; i < count; ++i) {
      for (const std::string& path : characters_[i].inputs) ++users[path];
    }
    return users;
  }

 private:
  void AddCharacter(const std::string& folder, const std::string& def) {
    Character character;
    character.entry = {stdfs::path(def).stem().string(), def, true};
    Result<CharacterFiles> files =
        CharacterFiles::Read(FileSystem::Default(), folder, def);
    std::set<std::string> inputs = {def};
    if (files.ok()) {
      for (const CharacterFile* file :
           {&files->states(), &files->cns(), &files->command(),
            &files->animation()}) {
        if (file->exists) inputs.insert(file->path);
      }
      for (const std::string& path : files->StateScanPaths()) {
        inputs.insert(path);
      }
    }
    character.inputs.assign(inputs.begin(), inputs.end());
    characters_.push_back(std::move(character));
  }

  stdfs::path root_;
  std::vector<Character> characters_;
};

const Corpus* corpus = nullptr;

int64_t MaxRssKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // kilobytes on Linux
}

class NoObserver : public RunObserver {};

void BM_PatchRun(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  CountingFileSystem fs;
  uint64_t input_bytes = 0;
  for (size_t i = 0; i < count; ++i) {
    for (const std::string& path : corpus->characters()[i].inputs) {
      input_bytes += stdfs::file_size(path);
    }
  }
  const std::map<std::string, int> users = corpus->Users(count);
  double most_reads = 0;
  double read_ratio = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<CharacterEntry> entries;
    for (size_t i = 0; i < count; ++i) {
      entries.push_back(corpus->characters()[i].entry);
    }
    fs.Reset();
    NoObserver observer;
    state.ResumeTiming();

    Result<BatchResult> result =
        RunPatchBatch(fs, corpus->home(), "Zendri Tag", entries, observer);
    if (!result.ok() || result->done != static_cast<int32_t>(count)) {
      state.SkipWithError("not every character was patched");
      return;
    }

    state.PauseTiming();
    most_reads = 0;
    for (const auto& [path, readers] : users) {
      most_reads =
          std::max(most_reads, static_cast<double>(fs.ReadsOf(path)) / readers);
    }
    read_ratio =
        static_cast<double>(fs.bytes()) / static_cast<double>(input_bytes);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
  state.counters["reads_per_file"] = most_reads;
  state.counters["read_per_input_byte"] = read_ratio;
  state.counters["max_rss_kb"] = static_cast<double>(MaxRssKb());
}
BENCHMARK(BM_PatchRun)
    ->Arg(100)
    ->Arg(kCharacters)
    ->Unit(benchmark::kMillisecond);

// The floor: the same files copied with the system's plain file copy.
void BM_PlainCopy(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) {
      const std::string target = JoinPath(corpus->copies(), std::to_string(i));
      stdfs::create_directories(target);
      int n = 0;
      for (const std::string& path : corpus->characters()[i].inputs) {
        stdfs::copy_file(path, JoinPath(target, std::to_string(n++)),
                         stdfs::copy_options::overwrite_existing);
      }
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_PlainCopy)
    ->Arg(100)
    ->Arg(kCharacters)
    ->Unit(benchmark::kMillisecond);

// The same copy through Zendri's file layer, which flushes each file to the
// disk before renaming it into place: shows what the safe writes cost.
void BM_CopyThroughFileLayer(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  FileSystem& fs = FileSystem::Default();
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) {
      const std::string target = JoinPath(corpus->copies(), std::to_string(i));
      (void)fs.MakeDirectory(target);
      int n = 0;
      for (const std::string& path : corpus->characters()[i].inputs) {
        Result<std::string> bytes = fs.ReadFile(path);
        if (bytes.ok()) {
          (void)fs.WriteFileAtomic(JoinPath(target, std::to_string(n)), *bytes);
        }
        ++n;
      }
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_CopyThroughFileLayer)
    ->Arg(100)
    ->Arg(kCharacters)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zendri

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::cerr << "Copying " << zendri::kCharacters << " characters...\n";
  const zendri::Corpus corpus;
  zendri::corpus = &corpus;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
