// A stand-in for the engine in the trial's tests, for every system the
// tests run on. It does what the plan file named by $ZENDRI_STAND_IN says,
// a line at a time:
//   args FILE     appends its working folder and arguments to FILE
//   say TEXT      prints TEXT on its console output
//   log TEXT      appends TEXT to Ikemen.log in its working folder
//   probe FIELDS  appends "zendri-probe FIELDS" to the probe's log, whose
//                 path it reads from save/config.json as the engine would
//   match         appends a short clean match of every -pN player: they
//                 tag, and the round ends
//   spawn FILE    starts a copy of itself that sleeps, its process id in FILE
//   sleep SECONDS
//   exit CODE
// With the single argument --sleep it sleeps a minute.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

std::string ProbeLogPath() {
  std::ifstream config("save/config.json");
  std::stringstream text;
  text << config.rdbuf();
  const std::string word = "zendri_probe_log = '";
  const std::string all = text.str();
  const size_t at = all.find(word);
  if (at == std::string::npos) return "";
  std::string path;
  for (size_t i = at + word.size(); i < all.size() && all[i] != '\''; ++i) {
    // JSON escapes a backslash, and Lua's quoting doubled it again.
    if (all[i] == '\\') {
      while (i + 1 < all.size() && all[i + 1] == '\\') ++i;
      path += '\\';
      continue;
    }
    path += all[i];
  }
  return path;
}

void Append(const std::string& path, const std::string& line) {
  std::ofstream file(path, std::ios::app | std::ios::binary);
  file << line << '\n';
}

long ProcessId() {
#ifdef _WIN32
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(getpid());
#endif
}

void Spawn(const std::string& self, const std::string& pid_file) {
#ifdef _WIN32
  std::string line = "\"" + self + "\" --sleep";
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     nullptr, &startup, &process)) {
    Append(pid_file, std::to_string(process.dwProcessId));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
#else
  const pid_t child = fork();
  if (child == 0) {
    execl(self.c_str(), self.c_str(), "--sleep", static_cast<char*>(nullptr));
    _exit(127);
  }
  Append(pid_file, std::to_string(child));
#endif
}

// In each team with two patched players (their definitions end in
// _tag.def) the first tags out to the second once; the round then ends.
// Every player is seen every tick, standing at 10 times its number, facing
// right, with control while in state 0.
void Match(const std::vector<std::pair<int, bool>>& players) {
  const std::string log = ProbeLogPath();
  int leaving[2] = {0, 0}, coming[2] = {0, 0};
  for (const auto& [p, patched] : players) {
    if (!patched) continue;
    int& first = leaving[p % 2];
    int& second = coming[p % 2];
    if (first == 0) {
      first = p;
    } else if (second == 0) {
      second = p;
    }
  }
  for (int tick = 1; tick <= 4; ++tick) {
    for (const auto& [p, patched] : players) {
      int state = 0;
      if (coming[p % 2] != 0 && p == leaving[p % 2]) {
        state = tick == 2 ? 4501 : tick >= 3 ? 4502 : 0;
      } else if (p == coming[p % 2]) {
        state = tick <= 2 ? 4502 : tick == 3 ? 4503 : 0;
      }
      const int round_state = tick == 4 ? 3 : 2;
      Append(log, "zendri-probe " + std::to_string(tick) + " " +
                      std::to_string(p) + " 1 " + std::to_string(round_state) +
                      " " + std::to_string(state) + (state == 0 ? " 1" : " 0") +
                      " 1000 1 " + std::to_string(p * 10) +
                      ".0 0.0 1 1 Stand In");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--sleep") {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
  }
  std::vector<std::pair<int, bool>> players;  // number, patched
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() == 3 && arg[0] == '-' && arg[1] == 'p' && arg[2] >= '1' &&
        arg[2] <= '8') {
      const std::string def = argv[i + 1];
      players.emplace_back(arg[2] - '0', def.ends_with("_tag.def"));
    }
  }
  const char* plan_path = std::getenv("ZENDRI_STAND_IN");
  if (plan_path == nullptr) return 3;
  std::ifstream plan(plan_path);
  std::string line;
  while (std::getline(plan, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string word = line.substr(0, line.find(' '));
    const std::string rest = line.find(' ') == std::string::npos
                                 ? ""
                                 : line.substr(line.find(' ') + 1);
    if (word == "args") {
      std::string text = std::filesystem::current_path().string();
      for (int i = 1; i < argc; ++i) text += std::string(" ") + argv[i];
      Append(rest, text);
    } else if (word == "say") {
      std::cout << rest << std::endl;
    } else if (word == "log") {
      Append("Ikemen.log", rest);
    } else if (word == "probe") {
      Append(ProbeLogPath(), "zendri-probe " + rest);
    } else if (word == "match") {
      Match(players);
    } else if (word == "spawn") {
      Spawn(argv[0], rest);
    } else if (word == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(
          static_cast<int>(std::atof(rest.c_str()) * 1000)));
    } else if (word == "exit") {
      return std::atoi(rest.c_str());
    } else if (word == "pid") {
      Append(rest, std::to_string(ProcessId()));
    }
  }
  return 0;
}
