/*
 * Drives the command line the way a user would and checks exit code, standard output and standard
 * error. Most cases run in-process through RunCliForTest, so they share this process's
 * environment, which ScopedEnv changes and puts back. The last one, on POSIX, starts the built
 * program through a shell. Runs of scan that succeed get a temporary home, by ZENDRI_HOME or
 * --home, because they leave a Config.ini there.
 */
#include "cli/app.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::CliRun;
using testing::RunCliForTest;

TEST(AppTest, Version) {
  CliRun run = RunCliForTest({"--version"});
  EXPECT_EQ(run.exit_code, kExitOk);
  EXPECT_EQ(run.out, std::string("zendri-cli ") + ZENDRI_VERSION_TEXT + "\n");
  EXPECT_EQ(run.err, "");
}

TEST(AppTest, HelpListsEveryCommandWithAnExample) {
  CliRun run = RunCliForTest({"--help"});
  EXPECT_EQ(run.exit_code, kExitOk);
  EXPECT_NE(run.out.find("--home"), std::string::npos);
  for (const auto& command : AllCommands()) {
    SCOPED_TRACE(command->name());
    // The spaces on both sides tie the match to a whole name: "  patch " is not found in "
    // unpatch ".
    EXPECT_NE(run.out.find("  " + std::string(command->name()) + " "),
              std::string::npos);
    EXPECT_NE(run.out.find(command->example()), std::string::npos);
    EXPECT_TRUE(command->example().starts_with("zendri-cli "));

    CliRun own = RunCliForTest({std::string(command->name()), "--help"});
    EXPECT_EQ(own.exit_code, kExitOk);
    EXPECT_NE(own.out.find(command->example()), std::string::npos);
  }
}

TEST(AppTest, UsageErrorsAreRefusedWithTheReason) {
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } kCases[] = {
      {{}, "A subcommand is required"},
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"--home", "/tmp", "frobnicate", "x"}, "unknown command frobnicate"},
      {{"--bogus", "scan", "/tmp"}, "--bogus"},
      {{"scan"}, "CHARDIR is required"},
      {{"scan", "/a", "/b"}, "not expected: /b"},
      {{"check"}, "DEFPATH is required"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reason);
    CliRun run = RunCliForTest(c.args);
    EXPECT_EQ(run.exit_code, kExitRefused);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // Keeps the name pointer itself, so the name must outlive the object; a literal does. The old
  // value is copied before Set runs, since changing the variable may invalidate what getenv
  // returned.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value.c_str());
  }
  ~ScopedEnv() { Set(old_.has_value() ? old_->c_str() : nullptr); }

 private:
  // Sets the variable, or removes it for nullptr.
  void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(name_, value != nullptr ? value : "");  // "" removes it
#else
    if (value != nullptr) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
#endif
  }

  const char* name_;
  // Empty when the variable was not set, so the destructor removes it instead of leaving it set to
  // "".
  std::optional<std::string> old_;
};

TEST(AppTest, HomeOptionOverridesTheEnvironment) {
  testing::TempDir chars, from_env, from_option;
  chars.Write("kfm/kfm.def", "[Info]\r\nname=kfm\r\n");
  // Declared after the folders, so it is destroyed before them and the variable is restored while
  // from_env still exists.
  ScopedEnv env("ZENDRI_HOME", from_env.path());

  EXPECT_EQ(RunCliForTest({"scan", chars.path()}).exit_code, kExitOk);
  EXPECT_TRUE(from_env.Exists("Config.ini"));

  // Before or after the command's name.
  EXPECT_EQ(RunCliForTest({"--home", from_option.path(), "scan", chars.path()})
                .exit_code,
            kExitOk);
  EXPECT_TRUE(from_option.Exists("Config.ini"));
  // Without this the last check would pass on the file left by the run above.
  std::filesystem::remove(from_option.Path("Config.ini"));
  EXPECT_EQ(RunCliForTest({"scan", "--home", from_option.path(), chars.path()})
                .exit_code,
            kExitOk);
  EXPECT_TRUE(from_option.Exists("Config.ini"));
}

#ifndef _WIN32
// The built program itself, when it sits beside this test program.
TEST(AppTest, BuiltBinary) {
  std::error_code error;
  const std::filesystem::path binary =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path() /
      "zendri-cli";
  // On failure read_symlink returns an empty path, which makes binary a bare "zendri-cli" relative
  // to the working directory, so the error is tested first.
  if (error || !std::filesystem::exists(binary)) {
    GTEST_SKIP() << "zendri-cli is not built beside the tests";
  }
  testing::TempDir chars;
  chars.Write("kfm/kfm.def", "[Info]\r\nname=\"Kung Fu Man\"\r\n");
  // Standard error is merged in, so the exact comparison below also fails on a stray warning.
  const std::string command = "'" + binary.string() + "' --home '" +
                              chars.path() + "' scan '" + chars.path() +
                              "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) {
    output.append(buffer, got);
  }
  // pclose returns a wait status, from which WEXITSTATUS takes the exit code.
  const int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_EQ(output, "Kung Fu Man\t" + chars.path() + "/kfm/kfm.def\n");
}
#endif  // _WIN32

}  // namespace
}  // namespace zendri
