// How long a patch run takes next to copying the same character folders,
// on disk with warm caches, medians of 5 in one run.
//
// The collections are made in the system's temporary folder from the real
// characters beside this clone (../shared/data) and the demo characters:
// numbered copies of their folders, each with a second definition beside
// the first that names the same files (one real folder already has three),
// so that a folder's definitions share their states, command and animation
// files as collections do. Measured at 300 and 3,000 folders:
//   cp -r        the character folders copied with `cp -r`
//   8 x cp -r    the same split over 8 `cp -r` processes at once
//   floor        each distinct input file read once and each output the
//                patch run writes written once (one thread, no patching)
//   patch        RunPatchBatch over every definition, its final flush
//                included (shown too), on the machine's cores, held to 2
//                threads and on 1 (the walk as it was before the pool)
//   unpatch      RunUnpatchBatch over every definition, beside `rm -rf`
//                of the tag folders and tag definitions
// and, from one run on a counting file system: the bytes read over the
// distinct input, and the process's peak memory after each size.
// With --beside-writes: patch and un-patch runs on a quiet disk and right
// after another program's 200 MB of unflushed writes (BesideOtherWrites).
//
// Usage: patch_bench [folders...]   (default: 300 3000)
//        patch_bench --beside-writes [folders] [folder]
//        patch_bench --side-by-side [folders...]   (default: 1000 10000)
// --side-by-side sets the runs side by side in memory (/dev/shm) and on
// the disk ($TMPDIR), each held to 1 core, 2 cores and all of them with
// the process's CPU affinity (as `taskset` does; the command-line programs
// inherit it): `cp -r`, on disk followed by a flush of its file system as
// a patch run ends with one; the floor with 1 and 8 threads, with and
// without that flush; the patch run on as many threads as cores; the
// un-patch run beside `rm -rf` of the outputs. Every step starts after a
// flush of what the one before wrote. It prints the ratios itself.
// ZENDRI_BENCH_REPEATS sets the rounds (3), ZENDRI_BENCH_PLACES=memory or
// disk one place only.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/batch_run.h"
#include "engine/character_files.h"
#include "foundation/file_system.h"
#include "foundation/forwarding_file_system.h"
#include "foundation/paths.h"
#include "unpatch/unpatch_batch.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;

constexpr int kRepeats = 5;

double Now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The real disk, counting the bytes read outside the program folder (the
// characters' files); thread-safe like the disk.
class CountingFileSystem : public ForwardingFileSystem {
 public:
  explicit CountingFileSystem(std::string home)
      : ForwardingFileSystem(FileSystem::Default()), home_(std::move(home)) {}
  bool ThreadSafe() const override { return true; }
  Result<std::string> ReadFile(const std::string& path) override {
    Result<std::string> bytes = inner().ReadFile(path);
    if (bytes.ok() && path.rfind(home_, 0) != 0) bytes_ += bytes->size();
    return bytes;
  }
  Status Flush(const std::string& path) override {
    const double start = Now();
    Status status = inner().Flush(path);
    const double end = Now();
    const std::lock_guard<std::mutex> lock(flush_mutex_);
    if (flush_start_ == 0 || start < flush_start_) flush_start_ = start;
    flush_end_ = std::max(flush_end_, end);
    return status;
  }

  uint64_t bytes() const { return bytes_; }
  // How long the run's final flush took: from the first file flushed to the
  // last folder.
  double flush_seconds() const {
    const std::lock_guard<std::mutex> lock(flush_mutex_);
    return flush_end_ - flush_start_;
  }

 private:
  const std::string home_;
  std::atomic<uint64_t> bytes_{0};
  mutable std::mutex flush_mutex_;
  double flush_start_ = 0;  // guarded by flush_mutex_
  double flush_end_ = 0;    // guarded by flush_mutex_
};

class NoObserver : public RunObserver {};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Starts `argv` as a child process and gives its id.
pid_t Spawn(const std::vector<std::string>& argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
      args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

// Runs `argv` and waits; false when it failed.
bool RunProgram(const std::vector<std::string>& argv) {
  int status = 0;
  ::waitpid(Spawn(argv), &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts all of `commands` at once and waits for them all.
void RunTogether(const std::vector<std::vector<std::string>>& commands) {
  std::vector<pid_t> pids;
  for (const std::vector<std::string>& argv : commands) {
    pids.push_back(Spawn(argv));
  }
  for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
}

void AllowWriting(const stdfs::path& folder) {
  stdfs::permissions(folder, stdfs::perms::owner_all, stdfs::perm_options::add);
  for (const auto& item : stdfs::recursive_directory_iterator(folder)) {
    stdfs::permissions(item.path(), stdfs::perms::owner_all,
                       stdfs::perm_options::add);
  }
}

class Collection {
 public:
  Collection(const stdfs::path& root, int folders) : root_(root) {
    std::error_code error;
    stdfs::remove_all(root_, error);
    stdfs::create_directories(root_ / "chars");
    stdfs::create_directories(root_ / "home");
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

    for (int copy = 0; copy < folders; ++copy) {
      const stdfs::path& from = sources[copy % sources.size()];
      const std::string name =
          std::to_string(copy) + "_" + from.filename().string();
      const stdfs::path folder = root_ / "chars" / name;
      stdfs::copy(from, folder, stdfs::copy_options::recursive);
      AllowWriting(folder);
      folders_.push_back(name);
      std::vector<stdfs::path> defs;
      for (const auto& file : stdfs::directory_iterator(folder)) {
        if (file.path().extension() == ".def") defs.push_back(file.path());
      }
      std::sort(defs.begin(), defs.end());
      if (defs.size() == 1) {
        // A second definition of the same character, as many folders have.
        const stdfs::path alt = folder / (defs[0].stem().string() + " alt.def");
        stdfs::copy_file(defs[0], alt);
        defs.push_back(alt);
      }
      for (const stdfs::path& def : defs) {
        entries_.push_back({def.stem().string(), def.string(), true});
        AddInputs(folder.string(), def.string());
      }
    }
    for (const std::string& input : inputs_) {
      input_bytes_ += stdfs::file_size(input);
    }
  }
  ~Collection() {
    std::error_code error;
    stdfs::remove_all(root_, error);
  }

  std::string home() const { return (root_ / "home").string(); }
  std::string chars() const { return (root_ / "chars").string(); }
  std::string copies() const { return (root_ / "copies").string(); }
  const std::vector<std::string>& folders() const { return folders_; }
  std::vector<CharacterEntry> entries() const { return entries_; }
  const std::set<std::string>& inputs() const { return inputs_; }
  uint64_t input_bytes() const { return input_bytes_; }

  // Every file and folder a patch run wrote, read after one: the tag
  // definitions and tag folders.
  void NoteOutputs() {
    outputs_.clear();
    output_paths_.clear();
    for (const std::string& name : folders_) {
      for (const auto& item :
           stdfs::directory_iterator(root_ / "chars" / name)) {
        const std::string file = item.path().filename().string();
        const bool tag_def =
            file.size() > 8 && file.substr(file.size() - 8) == "_tag.def";
        const bool tag_folder = item.is_directory() && file.size() > 4 &&
                                file.substr(file.size() - 4) == "_tag";
        if (!tag_def && !tag_folder) continue;
        output_paths_.push_back(item.path().string());
        if (tag_def) outputs_.push_back(item.path());
        if (tag_folder) {
          for (const auto& inner : stdfs::directory_iterator(item.path())) {
            outputs_.push_back(inner.path());
          }
        }
      }
    }
  }
  const std::vector<stdfs::path>& outputs() const { return outputs_; }
  const std::vector<std::string>& output_paths() const { return output_paths_; }

 private:
  void AddInputs(const std::string& folder, const std::string& def) {
    inputs_.insert(def);
    Result<CharacterFiles> files =
        CharacterFiles::Read(FileSystem::Default(), folder, def);
    if (!files.ok()) return;
    for (const CharacterFile* file : {&files->states(), &files->cns(),
                                      &files->command(), &files->animation()}) {
      if (file->exists) inputs_.insert(file->path);
    }
    for (const std::string& path : files->StateScanPaths()) {
      inputs_.insert(path);
    }
  }

  stdfs::path root_;
  std::vector<std::string> folders_;
  std::vector<CharacterEntry> entries_;
  std::set<std::string> inputs_;
  uint64_t input_bytes_ = 0;
  std::vector<stdfs::path> outputs_;
  std::vector<std::string> output_paths_;
};

// One file a patch run writes: the folder it goes in (a tag folder, or ""
// for a tag definition, which goes beside the character's own files) and
// its size.
struct OutputFile {
  std::string folder;
  uint64_t size = 0;
};

// One thread's share of the floor: every `parts`-th input read once and
// every `parts`-th output written once, starting at `part`, as many bytes
// into as many folders (one per tag folder; tag definitions 64 to a folder,
// as they sit among a character's files) below `into`.
void FloorShare(const std::vector<std::string>& inputs,
                const std::vector<OutputFile>& outputs, const std::string& into,
                size_t part, size_t parts) {
  std::vector<char> buffer(1 << 20);
  for (size_t i = part; i < inputs.size(); i += parts) {
    const int fd = ::open(inputs[i].c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
  }
  std::map<std::string, std::string> folders;
  for (size_t n = part; n < outputs.size(); n += parts) {
    const OutputFile& output = outputs[n];
    const std::string key =
        output.folder.empty() ? "defs" + std::to_string(n / 64) : output.folder;
    auto [folder, added] =
        folders.try_emplace(key, into + "/" + std::to_string(folders.size()));
    if (added) ::mkdir(folder->second.c_str(), 0755);
    const std::string target = folder->second + "/" + std::to_string(n);
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) continue;
    for (uint64_t left = output.size; left > 0;) {
      const size_t chunk =
          static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
      if (::write(fd, buffer.data(), chunk) <= 0) break;
      left -= chunk;
    }
    ::close(fd);
  }
}

// Reads every distinct input once and writes each output once into `into`,
// on one thread: what no patch run can go below.
void Floor(const Collection& collection, const std::string& into,
           const std::vector<OutputFile>& outputs) {
  const std::vector<std::string> inputs(collection.inputs().begin(),
                                        collection.inputs().end());
  FloorShare(inputs, outputs, into, 0, 1);
}

double Time(const std::function<void()>& work) {
  const double start = Now();
  work();
  return Now() - start;
}

void RemovePath(const std::string& path) {
  std::error_code error;
  stdfs::remove_all(path, error);
}

// `rm -rf` of every tag folder and tag definition a patch run wrote: one
// `rm` for each thousand, one after the other, as `xargs rm -rf` would run
// them, since tens of thousands of paths pass the system's limit on the
// length of a command line.
void RemoveOutputsWithRm(const Collection& collection) {
  constexpr size_t kPathsPerRm = 1000;
  const std::vector<std::string>& paths = collection.output_paths();
  for (size_t first = 0; first < paths.size(); first += kPathsPerRm) {
    std::vector<std::string> argv = {"rm", "-rf"};
    const size_t last = std::min(paths.size(), first + kPathsPerRm);
    argv.insert(argv.end(), paths.begin() + first, paths.begin() + last);
    if (!RunProgram(argv)) {
      std::cerr << "rm -rf of the outputs failed\n";
      std::exit(1);
    }
  }
}

// Patches every definition; `flush` gets how long the final flush took.
bool Patch(const Collection& collection, int32_t threads,
           double* flush = nullptr) {
  std::vector<CharacterEntry> entries = collection.entries();
  NoObserver observer;
  CountingFileSystem fs(collection.home());
  Result<BatchResult> result =
      RunPatchBatch(fs, collection.home(), "Zendri Tag", entries, observer,
                    SteadyClock(), threads);
  if (flush) *flush = fs.flush_seconds();
  return result.ok() && result->done == result->total;
}

bool Unpatch(const Collection& collection, int32_t threads) {
  std::vector<CharacterEntry> entries = collection.entries();
  NoObserver observer;
  Result<BatchResult> result = RunUnpatchBatch(
      FileSystem::Default(), entries, observer, SteadyClock(), threads);
  return result.ok() && result->done == result->total;
}

// After a patch run: notes what it wrote, then un-patches every
// definition. Gives the files written, for the floor.
std::vector<OutputFile> NoteOutputsAndUnpatch(Collection& collection) {
  collection.NoteOutputs();
  std::vector<OutputFile> outputs;
  for (const stdfs::path& output : collection.outputs()) {
    const bool tag_def = output.extension() == ".def";
    outputs.push_back({tag_def ? "" : output.parent_path().string(),
                       stdfs::file_size(output)});
  }
  if (!Unpatch(collection, 0)) {
    std::cerr << "not every character was un-patched\n";
    std::exit(1);
  }
  return outputs;
}

int64_t MaxRssKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // kilobytes on Linux
}

// The CPU time this process has used so far, on all its threads.
struct CpuSeconds {
  double user = 0;
  double system = 0;
};

CpuSeconds CpuNow() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) +
           static_cast<double>(time.tv_usec) / 1e6;
  };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

struct Row {
  int folders = 0;
  size_t definitions = 0;
  double cp = 0, parallel_cp = 0, floor = 0, patch = 0, patch2 = 0, patch1 = 0;
  double unpatch = 0, unpatch2 = 0, rm = 0;
  double flush = 0;  // of the patch run: its final flush
  double read_ratio = 0;
  int64_t rss_kb = 0;
};

Row Measure(int folders) {
  const stdfs::path root = stdfs::temp_directory_path() /
                           ("zendri-patch-bench-" + std::to_string(::getpid()));
  std::cerr << "Making " << folders << " folders...\n";
  Collection collection(root, folders);
  Row row;
  row.folders = folders;
  row.definitions = collection.entries().size();

  // One run first: warms the caches and shows what is read and written.
  {
    CountingFileSystem counting(collection.home());
    std::vector<CharacterEntry> entries = collection.entries();
    NoObserver observer;
    Result<BatchResult> result = RunPatchBatch(counting, collection.home(),
                                               "Zendri Tag", entries, observer);
    if (!result.ok() || result->done != result->total) {
      std::cerr << "not every character was patched\n";
      std::exit(1);
    }
    row.read_ratio = static_cast<double>(counting.bytes()) /
                     static_cast<double>(collection.input_bytes());
  }
  const std::vector<OutputFile> outputs = NoteOutputsAndUnpatch(collection);

  std::vector<double> cp, parallel_cp, floor, patch, patch2, patch1, unpatch,
      unpatch2, rm, flush;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    std::cerr << "  round " << repeat + 1 << "\n";
    RemovePath(collection.copies());
    stdfs::create_directories(collection.copies());
    cp.push_back(Time([&] {
      RunProgram(
          {"cp", "-r", collection.chars(), collection.copies() + "/all"});
    }));
    RemovePath(collection.copies());
    stdfs::create_directories(collection.copies());
    parallel_cp.push_back(Time([&] {
      std::vector<std::vector<std::string>> commands(8);
      for (size_t i = 0; i < commands.size(); ++i) {
        commands[i] = {"cp", "-r"};
      }
      for (size_t i = 0; i < collection.folders().size(); ++i) {
        commands[i % commands.size()].push_back(collection.chars() + "/" +
                                                collection.folders()[i]);
      }
      for (size_t i = 0; i < commands.size(); ++i) {
        const std::string into = collection.copies() + "/" + std::to_string(i);
        stdfs::create_directories(into);
        commands[i].push_back(into);
      }
      RunTogether(commands);
    }));
    RemovePath(collection.copies());
    stdfs::create_directories(collection.copies());
    floor.push_back(
        Time([&] { Floor(collection, collection.copies(), outputs); }));
    RemovePath(collection.copies());

    bool ok = true;
    double flushed = 0;
    patch.push_back(Time([&] { ok = ok && Patch(collection, 0, &flushed); }));
    flush.push_back(flushed);
    unpatch.push_back(Time([&] { ok = ok && Unpatch(collection, 0); }));
    patch2.push_back(Time([&] { ok = ok && Patch(collection, 2); }));
    unpatch2.push_back(Time([&] { ok = ok && Unpatch(collection, 2); }));
    // One thread: the walk as it was before the pool.
    patch1.push_back(Time([&] { ok = ok && Patch(collection, 1); }));
    ok = ok && Unpatch(collection, 0);
    ok = ok && Patch(collection, 0);
    rm.push_back(Time([&] { RemoveOutputsWithRm(collection); }));
    if (!ok) {
      std::cerr << "a run did not do every character\n";
      std::exit(1);
    }
  }
  row.cp = Median(cp);
  row.parallel_cp = Median(parallel_cp);
  row.floor = Median(floor);
  row.patch = Median(patch);
  row.patch2 = Median(patch2);
  row.patch1 = Median(patch1);
  row.unpatch = Median(unpatch);
  row.unpatch2 = Median(unpatch2);
  row.rm = Median(rm);
  row.flush = Median(flush);
  row.rss_kb = MaxRssKb();
  return row;
}

// ---- Side by side: memory and disk, 1, 2 and all cores ----

// Makes durable everything written to the file system holding `folder`,
// as a patch run's final flush does.
void FlushFileSystemOf(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

// The cores this process may run on when the run began.
std::vector<int> AllowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return {0};
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cores.push_back(cpu);
  }
  return cores;
}

// Holds this process, its threads and the programs it starts to the first
// `count` of `cores`; gives the list as `taskset -c` takes it.
std::string HoldToCores(const std::vector<int>& cores, size_t count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::string list;
  for (size_t i = 0; i < count && i < cores.size(); ++i) {
    CPU_SET(cores[i], &set);
    if (!list.empty()) list += ',';
    list += std::to_string(cores[i]);
  }
  ::sched_setaffinity(0, sizeof set, &set);
  return list;
}

// The floor on `threads` threads: the inputs and the outputs dealt out in
// turn, each thread writing its share into folders of its own.
void FloorOnThreads(const Collection& collection, const std::string& into,
                    const std::vector<OutputFile>& outputs, int threads) {
  const std::vector<std::string> inputs(collection.inputs().begin(),
                                        collection.inputs().end());
  const size_t parts = static_cast<size_t>(threads);
  auto work = [&](size_t part) {
    const std::string own = into + "/t" + std::to_string(part);
    ::mkdir(own.c_str(), 0755);
    FloorShare(inputs, outputs, own, part, parts);
  };
  std::vector<std::thread> pool;
  for (size_t part = 1; part < parts; ++part) pool.emplace_back(work, part);
  work(0);
  for (std::thread& thread : pool) thread.join();
}

// Medians of one place, one size and one number of cores.
struct SideRow {
  std::string place;
  int folders = 0;
  size_t definitions = 0;
  size_t cores = 0;
  std::string core_list;
  double cp = 0, cp_flushed = 0;
  double floor1 = 0, floor1_flushed = 0, floor8 = 0, floor8_flushed = 0;
  double patch = 0, patch_flush = 0;
  double unpatch = 0, rm = 0;
};

SideRow MeasureOnCores(Collection& collection,
                       const std::vector<OutputFile>& outputs,
                       const std::vector<int>& cores, size_t count,
                       int repeats) {
  SideRow row;
  row.cores = std::min(count, cores.size());
  row.core_list = HoldToCores(cores, row.cores);
  const int32_t threads = static_cast<int32_t>(row.cores);
  const std::string copies = collection.copies();
  auto fresh = [&] {
    RemovePath(copies);
    stdfs::create_directories(copies);
    FlushFileSystemOf(copies);
  };
  std::vector<double> cp, cp_flushed, floor1, floor1_flushed, floor8,
      floor8_flushed, patch, patch_flush, unpatch, rm;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    std::cerr << "  " << row.cores << " cores (" << row.core_list << "), round "
              << repeat + 1 << "\n";
    // cp -r alone, and cp -r with the flush that ends a patch run.
    for (bool flush : {false, true}) {
      fresh();
      (flush ? cp_flushed : cp).push_back(Time([&] {
        RunProgram({"cp", "-r", collection.chars(), copies + "/all"});
        if (flush) FlushFileSystemOf(copies);
      }));
    }
    for (int floor_threads : {1, 8}) {
      for (bool flush : {false, true}) {
        fresh();
        std::vector<double>& into = floor_threads == 1
                                        ? (flush ? floor1_flushed : floor1)
                                        : (flush ? floor8_flushed : floor8);
        into.push_back(Time([&] {
          FloorOnThreads(collection, copies, outputs, floor_threads);
          if (flush) FlushFileSystemOf(copies);
        }));
      }
    }
    RemovePath(copies);
    FlushFileSystemOf(collection.chars());
    bool ok = true;
    double flushed = 0;
    patch.push_back(
        Time([&] { ok = ok && Patch(collection, threads, &flushed); }));
    patch_flush.push_back(flushed);
    FlushFileSystemOf(collection.chars());
    unpatch.push_back(Time([&] { ok = ok && Unpatch(collection, threads); }));
    ok = ok && Patch(collection, threads);
    FlushFileSystemOf(collection.chars());
    rm.push_back(Time([&] { RemoveOutputsWithRm(collection); }));
    if (!ok) {
      std::cerr << "a run did not do every character\n";
      std::exit(1);
    }
  }
  HoldToCores(cores, cores.size());
  row.cp = Median(cp);
  row.cp_flushed = Median(cp_flushed);
  row.floor1 = Median(floor1);
  row.floor1_flushed = Median(floor1_flushed);
  row.floor8 = Median(floor8);
  row.floor8_flushed = Median(floor8_flushed);
  row.patch = Median(patch);
  row.patch_flush = Median(patch_flush);
  row.unpatch = Median(unpatch);
  row.rm = Median(rm);
  return row;
}

// Every core count for one place and size.
std::vector<SideRow> MeasurePlace(const std::string& place,
                                  const stdfs::path& base, int folders,
                                  int repeats) {
  const stdfs::path root =
      base / ("zendri-patch-bench-" + std::to_string(::getpid()));
  std::cerr << place << ": making " << folders << " folders...\n";
  Collection collection(root, folders);
  // One run first: warms the caches and shows what is written.
  if (!Patch(collection, 0)) {
    std::cerr << "not every character was patched\n";
    std::exit(1);
  }
  const std::vector<OutputFile> outputs = NoteOutputsAndUnpatch(collection);
  const std::vector<int> cores = AllowedCores();
  std::vector<size_t> counts = {1, 2};
  if (cores.size() > 2) counts.push_back(cores.size());
  std::vector<SideRow> rows;
  for (size_t count : counts) {
    SideRow row = MeasureOnCores(collection, outputs, cores, count, repeats);
    row.place = place;
    row.folders = folders;
    row.definitions = collection.entries().size();
    rows.push_back(row);
  }
  return rows;
}

void PrintSideBySide(const std::vector<SideRow>& rows) {
  std::printf(
      "\nMedians; every step after a flush of the one before. cp+flush and "
      "floor+flush end with a flush of the file system, as the patch run "
      "does (its own share shown).\n\n"
      "| place | folders | definitions | cores (taskset -c) | cp -r | "
      "cp -r + flush | floor 1 thread | floor 1 + flush | floor 8 threads | "
      "floor 8 + flush | patch (of it flush) | patch/(cp+flush) | "
      "patch/best floor+flush | unpatch | rm -rf outputs | unpatch/rm |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const SideRow& row : rows) {
    const double best_floor = std::min(row.floor1_flushed, row.floor8_flushed);
    std::printf(
        "| %s | %d | %zu | %zu (%s) | %.3f s | %.3f s | %.3f s | %.3f s | "
        "%.3f s | %.3f s | %.3f s (%.3f s) | %.2f | %.2f | %.3f s | %.3f s | "
        "%.2f |\n",
        row.place.c_str(), row.folders, row.definitions, row.cores,
        row.core_list.c_str(), row.cp, row.cp_flushed, row.floor1,
        row.floor1_flushed, row.floor8, row.floor8_flushed, row.patch,
        row.patch_flush, row.patch / row.cp_flushed, row.patch / best_floor,
        row.unpatch, row.rm, row.unpatch / row.rm);
    std::fflush(stdout);
  }
}

int SideBySide(const std::vector<int>& sizes, int repeats) {
  std::vector<SideRow> rows;
  const stdfs::path memory = "/dev/shm";
  // ZENDRI_BENCH_PLACES=memory (or disk) measures one place only.
  const char* places = std::getenv("ZENDRI_BENCH_PLACES");
  const std::string only = places ? places : "";
  for (int folders : sizes) {
    std::error_code error;
    if (only != "disk" && stdfs::is_directory(memory, error)) {
      for (SideRow& row : MeasurePlace("memory", memory, folders, repeats)) {
        rows.push_back(row);
      }
    }
    if (only != "memory") {
      for (SideRow& row : MeasurePlace("disk", stdfs::temp_directory_path(),
                                       folders, repeats)) {
        rows.push_back(row);
      }
    }
    PrintSideBySide(rows);
  }
  std::printf("peak RSS %.1f MB\n", static_cast<double>(MaxRssKb()) / 1024.0);
  return 0;
}

// --- A run beside another program's writes ------------------------------
//
// A run's final flush covers the files and folders it changed and nothing
// else, so another program's unwritten data on the same disk should cost it
// nothing. Patch and un-patch runs over `folders` folders in `dir` (on the
// disk to measure, not in memory), each on a quiet disk (everything synced
// first) and right after a child has written 200 MB beside them without
// flushing, medians of kBesideRepeats taken in turn; and how long a sync of
// the whole file system (syncfs, what a run's flush once was) takes right
// after such writes.

// Writes 200 MB into `path` through a child process, without flushing, and
// waits for it.
void WriteUnflushedBeside(const std::string& path) {
  if (!RunProgram({"dd", "if=/dev/zero", "of=" + path, "bs=1M", "count=200",
                   "status=none"})) {
    std::cerr << "dd could not write " << path << "\n";
    std::exit(1);
  }
}

// More rounds than the main table: a shared disk is noisy.
constexpr int kBesideRepeats = 9;

void BesideOtherWrites(int folders, const stdfs::path& dir) {
  const stdfs::path root =
      dir / ("zendri-beside-writes-" + std::to_string(::getpid()));
  const std::string neighbour =
      (dir / ("zendri-neighbour-" + std::to_string(::getpid()))).string();
  std::cerr << "Making " << folders << " folders in " << dir.string()
            << "...\n";
  Collection collection(root, folders);
  bool ok = Patch(collection, 0) && Unpatch(collection, 0);  // warms caches

  std::vector<double> quiet, quiet_flush, busy, busy_flush, quiet_unpatch,
      busy_unpatch, whole_sync;
  // A patch and an un-patch run, each on a quiet disk or right after the
  // neighbour's writes (removed unwritten after, so their data never
  // reaches the disk).
  auto round = [&](bool beside) {
    double flushed = 0;
    ::sync();
    if (beside) WriteUnflushedBeside(neighbour);
    (beside ? busy : quiet).push_back(Time([&] {
      ok = ok && Patch(collection, 0, &flushed);
    }));
    (beside ? busy_flush : quiet_flush).push_back(flushed);
    ::unlink(neighbour.c_str());
    ::sync();
    if (beside) WriteUnflushedBeside(neighbour);
    (beside ? busy_unpatch : quiet_unpatch).push_back(Time([&] {
      ok = ok && Unpatch(collection, 0);
    }));
    ::unlink(neighbour.c_str());
  };
  for (int repeat = 0; repeat < kBesideRepeats && ok; ++repeat) {
    std::cerr << "  round " << repeat + 1 << "\n";
    // Taken in turn, first one way round then the other, so that a drift
    // in the machine's load falls on both alike.
    round(repeat % 2 == 1);
    round(repeat % 2 == 0);
    ::sync();
    WriteUnflushedBeside(neighbour);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    whole_sync.push_back(Time([&] { ::syncfs(fd); }));
    ::close(fd);
    ::unlink(neighbour.c_str());
  }
  if (!ok) {
    std::cerr << "a run did not do every character\n";
    std::exit(1);
  }
  const double quiet_run = Median(quiet), busy_run = Median(busy);
  std::printf(
      "\nBeside another program's 200 MB of unflushed writes, in %s:\n"
      "| folders | definitions | patch, quiet disk | of it flush | patch "
      "beside the writes | of it flush | beside/quiet | unpatch, quiet disk "
      "| unpatch beside the writes | beside/quiet | syncfs beside the writes "
      "|\n|---|---|---|---|---|---|---|---|---|---|---|\n"
      "| %d | %zu | %.3f s | %.3f s | %.3f s | %.3f s | %.2f | %.3f s | %.3f "
      "s | %.2f | %.3f s |\n",
      dir.string().c_str(), folders, collection.entries().size(), quiet_run,
      Median(quiet_flush), busy_run, Median(busy_flush), busy_run / quiet_run,
      Median(quiet_unpatch), Median(busy_unpatch),
      Median(busy_unpatch) / Median(quiet_unpatch), Median(whole_sync));
}

}  // namespace
}  // namespace zendri

int main(int argc, char** argv) {
  // patch_bench --beside-writes [folders] [folder]: a run on a quiet disk
  // and beside another program's unflushed writes (100 folders in the
  // current folder unless told).
  if (argc >= 2 && std::string(argv[1]) == "--beside-writes") {
    zendri::BesideOtherWrites(argc > 2 ? std::atoi(argv[2]) : 100,
                              argc > 3 ? zendri::stdfs::path(argv[3])
                                       : zendri::stdfs::current_path());
    return 0;
  }
  // patch_bench --profile N [threads]: only patch and un-patch runs over N
  // folders, for perf; prints the median of each, and the patch runs' CPU
  // time.
  if (argc >= 3 && std::string(argv[1]) == "--profile") {
    const int32_t threads = argc > 3 ? std::atoi(argv[3]) : 0;
    const zendri::Collection collection(
        zendri::stdfs::temp_directory_path() /
            ("zendri-patch-bench-" + std::to_string(::getpid())),
        std::atoi(argv[2]));
    std::vector<double> patch, unpatch, user, system;
    for (int repeat = 0; repeat < zendri::kRepeats; ++repeat) {
      const zendri::CpuSeconds before = zendri::CpuNow();
      patch.push_back(
          zendri::Time([&] { (void)zendri::Patch(collection, threads); }));
      const zendri::CpuSeconds after = zendri::CpuNow();
      user.push_back(after.user - before.user);
      system.push_back(after.system - before.system);
      unpatch.push_back(
          zendri::Time([&] { (void)zendri::Unpatch(collection, threads); }));
    }
    const double definitions = static_cast<double>(collection.entries().size());
    std::printf(
        "patch %.3f s, unpatch %.3f s, peak RSS %.1f MB; patch CPU %.3f s "
        "user + %.3f s system, %.3f ms a definition\n",
        zendri::Median(patch), zendri::Median(unpatch),
        static_cast<double>(zendri::MaxRssKb()) / 1024.0, zendri::Median(user),
        zendri::Median(system),
        1000.0 * (zendri::Median(user) + zendri::Median(system)) / definitions);
    return 0;
  }
  if (argc >= 2 && std::string(argv[1]) == "--side-by-side") {
    // ZENDRI_BENCH_REPEATS sets the rounds (3 unless told).
    const char* repeats = std::getenv("ZENDRI_BENCH_REPEATS");
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000};
    return zendri::SideBySide(sizes, repeats ? std::atoi(repeats) : 3);
  }
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {300, 3000};
  std::vector<zendri::Row> rows;
  for (int folders : sizes) rows.push_back(zendri::Measure(folders));

  std::printf(
      "| folders | definitions | cp -r | 8 x cp -r | floor | patch | "
      "patch/cp | patch/floor | of it flush | patch, 2 threads | patch, 1 "
      "thread | unpatch | "
      "unpatch, 2 threads | rm -rf outputs | read/input | peak RSS |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const zendri::Row& row : rows) {
    std::printf(
        "| %d | %zu | %.3f s | %.3f s | %.3f s | %.3f s | %.2f | %.2f | "
        "%.3f s | %.3f s | %.3f s | %.3f s | %.3f s | %.3f s | %.3f | %.1f MB "
        "|\n",
        row.folders, row.definitions, row.cp, row.parallel_cp, row.floor,
        row.patch, row.patch / row.cp, row.patch / row.floor, row.flush,
        row.patch2, row.patch1, row.unpatch, row.unpatch2, row.rm,
        row.read_ratio, static_cast<double>(row.rss_kb) / 1024.0);
  }
  return 0;
}
