#include "trial/engine_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "foundation/text.h"
#include "support/test_support.h"
#include "trial/stand_in.h"

#ifdef _WIN32
#include "foundation/windows_api.h"
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zendri {
namespace {

using testing::TempDir;

// Each call overwrites `plan.txt` in `dir`, so a command made earlier for the same folder would
// run the newer plan.
EngineCommand StandIn(const TempDir& dir, const std::string& plan) {
  dir.Write("plan.txt", plan);
  SetStandInPlan(dir.Path("plan.txt"));
  EngineCommand command;
  command.program = StandInEngine();
  command.working_folder = dir.Path("");
  command.output_path = dir.Path("output.txt");
  command.timeout_seconds = 30;
  return command;
}

TEST(EngineProcessTest, ReportsTheExitCodeAndKeepsTheOutput) {
  TempDir dir;
  const EngineRun run = RunEngine(StandIn(dir, "say hello there\nexit 3\n"));
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.problem, "");
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_FALSE(run.timed_out);
  EXPECT_NE(dir.Read("output.txt").find("hello there"), std::string::npos);

  EngineCommand missing = StandIn(dir, "");
  missing.program = dir.Path("no-such-engine");
  EXPECT_NE(RunEngine(missing).problem, "");
}

// Stopped or out of time, the engine goes and so does everything it
// started.
TEST(EngineProcessTest, EndsTheEngineAndWhatItStarted) {
  struct Case {
    const char* what;
    int timeout_seconds;
    bool stop;
  };
  const Case cases[] = {{"asked to stop", 30, true}, {"out of time", 1, false}};
  for (const Case& c : cases) {
    TempDir dir;
    // The plan sleeps for 30 seconds, well over the 10 allowed below, so the case passes only if
    // the engine is cut short.
    EngineCommand command =
        StandIn(dir, "pid " + dir.Path("pids.txt") + "\nspawn " +
                         dir.Path("pids.txt") + "\nsleep 30\n");
    command.timeout_seconds = c.timeout_seconds;
    const auto started = std::chrono::steady_clock::now();
    // The run goes on while this returns true. When asked to stop, it turns false only after both
    // ids are on file, so the engine is not ended before its child exists; otherwise it stays true
    // and the one-second limit ends the run.
    const EngineRun run = RunEngine(command, [&] {
      return !c.stop ||
             SplitLines(ReadOrEmpty(dir.Path("pids.txt"))).size() < 2;
    });
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::seconds(10))
        << c.what;
    EXPECT_EQ(run.ended_early, c.stop) << c.what;
    EXPECT_EQ(run.timed_out, !c.stop) << c.what;
    const std::vector<long> pids = ProcessIds(dir.Path("pids.txt"));
    ASSERT_EQ(pids.size(), 2u) << c.what;
    for (long pid : pids) {
      EXPECT_TRUE(ProcessEnds(pid)) << c.what << ": process " << pid;
    }
  }
}

#ifdef __linux__
// However the trial's process ends, even killed outright, the engine goes
// with it.
TEST(EngineProcessTest, TheEngineNeverOutlivesTheTrial) {
  TempDir dir;
  const EngineCommand command =
      StandIn(dir, "pid " + dir.Path("pids.txt") + "\nsleep 30\n");
  const pid_t trial = fork();
  ASSERT_GE(trial, 0);
  if (trial == 0) {
    RunEngine(command);
    // `_exit` keeps the forked copy from going on into the rest of the test program.
    _exit(0);
  }
  std::vector<long> pids;
  for (int i = 0; i < 100 && pids.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pids = ProcessIds(dir.Path("pids.txt"));
  }
  ASSERT_EQ(pids.size(), 1u);
  // SIGKILL cannot be caught, so the trial has no chance to end the engine itself.
  kill(trial, SIGKILL);
  waitpid(trial, nullptr, 0);
  EXPECT_TRUE(ProcessEnds(pids[0]));
}
#endif

}  // namespace
}  // namespace zendri
