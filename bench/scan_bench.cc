// How long the folder scan of a large character directory takes, next to
// simply reading every character's definition file once. The scan lists the
// folders, sorts them, tests file names and reads each definition once; the
// goal is to stay within twice the cost of the bare reads.
//
// The directory is generated once per run in the system's temporary folder:
// 10,000 character folders, each with a definition, a command, animation and
// states file, sprites and sounds, a sound.def, and in every fifth folder
// the tag definition that patching writes. It is removed at the end.
//
// A bare walk over the folders' names is measured too: listing 10,000
// folders is a cost the scan cannot avoid, whatever it does with the names.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "characters/character_scan.h"
#include "foundation/file_system.h"
#include "foundation/program_folder.h"

namespace zendri {
namespace {

constexpr int kCharacters = 10000;

std::string Definition(const std::string& name) {
  return "; Definition file for " + name +
         "\r\n; Contains all the filenames needed for the character\r\n"
         "\r\n; Player information\r\n[Info]\r\n"
         "name = \"" +
         name +
         "\"        ;Name of character\r\n"
         "displayname = \"" +
         name +
         "\" ;Name of character to display\r\n"
         "versiondate = 09,30,2009    ;Version date of character\r\n"
         "mugenversion = 1.0          ;Version of M.U.G.E.N character works "
         "on\r\n"
         "author = \"Someone\"          ;Character author name\r\n"
         "pal.defaults = 1,2,3,4      ;Default palettes in order of "
         "preference\r\n"
         "localcoord = 320,240        ;Local coordinate space\r\n"
         "\r\n; Files for the player\r\n[Files]\r\n"
         "cmd     = " +
         name +
         ".cmd           ;Command set\r\n"
         "cns     = " +
         name +
         ".cns           ;Constants\r\n"
         "st      = " +
         name +
         ".cns           ;States\r\n"
         "stcommon = common1.cns      ;Common states\r\n"
         "sprite  = " +
         name +
         ".sff           ;Sprite\r\n"
         "anim    = " +
         name +
         ".air           ;Animation\r\n"
         "sound   = " +
         name +
         ".snd           ;Sound\r\n"
         "\r\n[Palette Keymap]\r\nx = 1\r\ny = 2\r\nz = 3\r\n"
         "a = 4\r\nb = 5\r\nc = 6\r\n"
         "\r\n[Arcade]\r\nintro.storyboard =\r\nending.storyboard =\r\n";
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The generated character directory, removed when the run ends.
class Corpus {
 public:
  Corpus() {
    std::error_code error;
    root_ = std::filesystem::temp_directory_path() /
            ("zendri-scan-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_, error);
    std::filesystem::create_directories(root_ / "chars");
    std::filesystem::create_directories(root_ / "home");
    const std::string commands =
        "[Command]\r\nname = \"QCF_x\"\r\ncommand = ~D, DF, F, x\r\n"
        "time = 15\r\n\r\n[Statedef -1]\r\n";
    const std::string animation =
        "[Begin Action 0]\r\n0,0, 0,0, 10\r\n0,1, 0,0, 10\r\n";
    for (int i = 0; i < kCharacters; ++i) {
      const std::string name = "fighter" + std::to_string(i);
      const std::filesystem::path folder = root_ / "chars" / name;
      std::filesystem::create_directory(folder);
      const std::filesystem::path def = folder / (name + ".def");
      WriteFile(def, Definition(name));
      def_paths_.push_back(def.string());
      WriteFile(folder / (name + ".cmd"), commands);
      WriteFile(folder / (name + ".air"), animation);
      WriteFile(folder / (name + ".cns"), "[Data]\r\nlife = 1000\r\n");
      WriteFile(folder / (name + ".sff"), std::string(64, '\0'));
      WriteFile(folder / (name + ".snd"), std::string(64, '\0'));
      WriteFile(folder / "sound.def", "[Info]\r\nname = sounds\r\n");
      WriteFile(folder / "readme.txt", "How to play " + name + "\r\n");
      if (i % 5 == 0) {
        WriteFile(folder / (name + "_tag.def"), Definition(name));
      }
    }
    // The 90,000 new files go to the disk before anything is measured, so
    // that their write-back does not land in the middle of a measurement.
    ::sync();
  }
  ~Corpus() {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }

  std::string directory() const { return (root_ / "chars").string(); }
  std::string config() const { return ConfigPath((root_ / "home").string()); }
  const std::vector<std::string>& def_paths() const { return def_paths_; }

 private:
  std::filesystem::path root_;
  std::vector<std::string> def_paths_;
};

const Corpus* corpus = nullptr;

void BM_ScanCharacterDirectory(benchmark::State& state,
                               NameDisplayOption option) {
  FileSystem& fs = FileSystem::Default();
  size_t found = 0;
  for (auto _ : state) {
    Result<CharacterScan> scan = ScanCharacterDirectory(
        fs, corpus->directory(), option, corpus->config());
    if (!scan.ok() || scan->entries.size() != kCharacters) {
      state.SkipWithError("the scan did not find every character");
      return;
    }
    found = scan->entries.size();
    benchmark::DoNotOptimize(scan->entries.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * found));
}
BENCHMARK_CAPTURE(BM_ScanCharacterDirectory, by_display_name,
                  NameDisplayOption::kByDisplayName)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanCharacterDirectory, by_folder_name,
                  NameDisplayOption::kByFolderName)
    ->Unit(benchmark::kMillisecond);

// The floor: every character's definition read once, nothing else.
void BM_ReadEveryDefinition(benchmark::State& state) {
  FileSystem& fs = FileSystem::Default();
  for (auto _ : state) {
    size_t bytes = 0;
    for (const std::string& path : corpus->def_paths()) {
      Result<std::string> read = fs.ReadFile(path);
      if (read.ok()) bytes += read->size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(
      static_cast<int64_t>(state.iterations() * corpus->def_paths().size()));
}
BENCHMARK(BM_ReadEveryDefinition)->Unit(benchmark::kMillisecond);

// The second floor: the folders listed as bare names straight from the
// system (no kinds, no order, nothing opened), the one thing a scan cannot
// leave out besides the reads.
void BM_ListEveryFolder(benchmark::State& state) {
  for (auto _ : state) {
    size_t names = 0;
    DIR* root = ::opendir(corpus->directory().c_str());
    if (root == nullptr) {
      state.SkipWithError("the character directory cannot be listed");
      return;
    }
    while (const struct dirent* folder = ::readdir(root)) {
      if (folder->d_name[0] == '.') continue;
      const std::string path = corpus->directory() + "/" + folder->d_name;
      DIR* dir = ::opendir(path.c_str());
      if (dir == nullptr) continue;
      while (const struct dirent* file = ::readdir(dir)) {
        if (file->d_name[0] != '.') ++names;
      }
      ::closedir(dir);
    }
    ::closedir(root);
    benchmark::DoNotOptimize(names);
  }
  state.SetItemsProcessed(
      static_cast<int64_t>(state.iterations() * corpus->def_paths().size()));
}
BENCHMARK(BM_ListEveryFolder)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zendri

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::cerr << "Generating " << zendri::kCharacters
            << " character folders...\n";
  const zendri::Corpus corpus;
  zendri::corpus = &corpus;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
