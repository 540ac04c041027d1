// The trial tests' stand-in engine (stand_in_engine.cc) and what they ask
// of the processes it starts.
#ifndef ZENDRI_TESTS_TRIAL_STAND_IN_H_
#define ZENDRI_TESTS_TRIAL_STAND_IN_H_

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

#ifdef _WIN32
#include "foundation/windows_api.h"
#else
#include <signal.h>
#endif

namespace zendri {

// The stand-in's program, built beside the tests.
inline std::string StandInEngine() { return ZENDRI_STAND_IN_ENGINE; }

// The plan every stand-in started from now on follows.
inline void SetStandInPlan(const std::string& path) {
#ifdef _WIN32
  _putenv_s("ZENDRI_STAND_IN", path.c_str());
#else
  setenv("ZENDRI_STAND_IN", path.c_str(), 1);
#endif
}

// A game folder at `dir`/game holding the demo character ember
// (game/chars/ember/ember.def), with the stand-in following `plan`.
inline void MakeStandInGame(const testing::TempDir& dir,
                            const std::string& plan) {
  std::filesystem::create_directories(dir.Path("game/chars"));
  std::filesystem::copy(testing::SourceDir() + "/examples/chars/ember",
                        dir.Path("game/chars/ember"),
                        std::filesystem::copy_options::recursive);
  dir.Write("game/data/system.def", "motif");
  dir.Write("plan.txt", plan);
  SetStandInPlan(dir.Path("plan.txt"));
}

inline std::string ReadOrEmpty(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The process ids the stand-in wrote to `path`, one a line.
inline std::vector<long> ProcessIds(const std::string& path) {
  std::vector<long> pids;
  std::istringstream lines(ReadOrEmpty(path));
  long pid = 0;
  while (lines >> pid) pids.push_back(pid);
  return pids;
}

inline bool ProcessAlive(long pid) {
#ifdef _WIN32
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                               static_cast<DWORD>(pid));
  if (process == nullptr) return false;
  DWORD code = 0;
  const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return alive;
#else
  if (kill(static_cast<pid_t>(pid), 0) != 0) return false;
  // A process that has ended but not yet been reaped is no longer running.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const size_t paren = text.rfind(')');
  return paren == std::string::npos || paren + 2 >= text.size() ||
         text[paren + 2] != 'Z';
#endif
}

// True once the process has ended, waiting up to five seconds for it.
inline bool ProcessEnds(long pid) {
  for (int i = 0; i < 100; ++i) {
    if (!ProcessAlive(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace zendri

#endif  // ZENDRI_TESTS_TRIAL_STAND_IN_H_
