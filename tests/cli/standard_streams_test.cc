// zendri-cli as a script sees it: output that cannot be written (standard
// output closed, or a full disk behind it) makes the exit status a
// failure, whichever command printed it. Real processes, POSIX only.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "support/child_process.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;
using testing::ChildOptions;
using testing::ChildResult;
using testing::ChildStream;
using testing::RunChild;

class StandardStreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::CopyBundledPatch(home_);
    testing::CopyDemoCharacters(chars_, {"moss"});
    game_.Write("select.def", "[Characters]\nkfm\n\n[ExtraStages]\n");
  }

  // Every command that prints to standard output when it succeeds.
  std::vector<std::vector<std::string>> Commands() const {
    const std::string home = home_.path();
    const std::string chars = chars_.path();
    return {
        {"--version"},
        {"--help"},
        {"--home", home, "patches"},
        {"--home", home, "info", "Zendri Tag"},
        {"--home", home, "scan", chars},
        {"--home", home, "check", chars + "/moss/moss.def"},
        {"--home", home, "patch", "--patch", "Zendri Tag", chars},
        {"--home", home, "unpatch", chars},
        {"select", "add", game_.Path("select.def"), "moss/moss_tag.def"},
    };
  }

  testing::TempDir home_, chars_, game_, scratch_;
};

TEST_F(StandardStreamsTest, EveryCommandSucceedsWithItsOutputReadable) {
  for (const auto& args : Commands()) {
    const ChildResult run = RunChild(ZENDRI_CLI, args, scratch_.path());
    EXPECT_EQ(run.status, kExitOk) << args.back() << "\n" << run.err;
    EXPECT_FALSE(run.out.empty()) << args.back();
  }
}

TEST_F(StandardStreamsTest, OutputThatCannotBeWrittenFailsEveryCommand) {
  const struct {
    ChildStream out;
    const char* reason;
  } kCases[] = {
      {ChildStream::kFull, "No space left on device"},
      {ChildStream::kClosed, "it is closed"},
  };
  for (const auto& c : kCases) {
    for (const auto& args : Commands()) {
      ChildOptions options;
      options.out = c.out;
      const ChildResult run =
          RunChild(ZENDRI_CLI, args, scratch_.path(), options);
      EXPECT_EQ(run.status, kExitProblem) << c.reason << ": " << args.back();
      EXPECT_NE(
          run.err.find("zendri-cli: standard output: " + std::string(c.reason)),
          std::string::npos)
          << args.back() << "\n"
          << run.err;
    }
  }
}

// Nothing the run opens takes the place of a closed standard output: the
// files it writes hold their own bytes, not the report.
TEST_F(StandardStreamsTest, AClosedOutputNeverLandsInAFileTheRunWrites) {
  ChildOptions options;
  options.out = ChildStream::kClosed;
  const std::string select = game_.Path("select.def");
  const ChildResult run =
      RunChild(ZENDRI_CLI, {"select", "add", select, "moss/moss_tag.def"},
               scratch_.path(), options);
  EXPECT_EQ(run.status, kExitProblem) << run.err;
  const std::string bytes = game_.Read("select.def");
  EXPECT_EQ(bytes.find("added:"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("moss/moss_tag.def"), std::string::npos) << bytes;
}

// A failure the command reports itself keeps its own status.
TEST_F(StandardStreamsTest, AFailureKeepsItsOwnStatus) {
  ChildOptions options;
  options.out = ChildStream::kFull;
  options.err = ChildStream::kFull;
  const ChildResult run =
      RunChild(ZENDRI_CLI, {"--home", home_.path(), "info", "No Such Title"},
               scratch_.path(), options);
  EXPECT_EQ(run.status, kExitRefused);
  // Standard error full as well: the status is all that is left to say it.
  const ChildResult help =
      RunChild(ZENDRI_CLI, {"--help"}, scratch_.path(), options);
  EXPECT_EQ(help.status, kExitProblem);
}

}  // namespace
}  // namespace zendri
#endif  // _WIN32
