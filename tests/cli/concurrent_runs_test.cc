// Real zendri-cli processes that meet: two runs on one folder, a signal in
// the middle of a run, a run killed at each of its renames. POSIX only (the
// processes are started with fork and exec).
#ifndef _WIN32
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/exit_codes.h"
#include "foundation/file_system.h"
#include "foundation/folder_lock.h"
#include "foundation/ini.h"
#include "support/file_tree.h"
#include "support/test_support.h"
#include "trial/stand_in.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One started process, its output kept in files.
class Child {
 public:
  // Starts `program args...`; with `hold_dir`, the held runner stops
  // before its `hold_at`-th change of the disk (held_cli_main.cc).
  Child(const std::string& program, const std::vector<std::string>& args,
        const std::string& output_dir, const std::string& hold_dir = "",
        int hold_at = 1)
      : out_(output_dir + "/out" + std::to_string(++count_)),
        err_(output_dir + "/err" + std::to_string(count_)) {
    std::vector<std::string> strings = {program};
    strings.insert(strings.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      if (!hold_dir.empty()) {
        ::setenv("ZENDRI_HOLD_DIR", hold_dir.c_str(), 1);
        ::setenv("ZENDRI_HOLD_AT", std::to_string(hold_at).c_str(), 1);
      }
      const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      std::vector<char*> argv;
      for (std::string& s : strings) argv.push_back(s.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }

  pid_t pid() const { return pid_; }
  // The exit status; 128 + the signal when a signal ended it.
  int Wait() {
    if (status_ >= 0) return status_;
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return status_;
  }
  bool Running() {
    if (status_ >= 0) return false;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == 0) return true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return false;
  }
  std::string Out() const { return ReadAll(out_); }
  std::string Err() const { return ReadAll(err_); }

 private:
  static inline int count_ = 0;
  std::string out_, err_;
  pid_t pid_ = -1;
  int status_ = -1;
};

bool WaitForFile(const std::string& path) {
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!stdfs::exists(path)) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The names in a tree that are Zendri's temporary files.
std::vector<std::string> Leftovers(const testing::FileTree& tree) {
  std::vector<std::string> found;
  for (const auto& [path, node] : tree) {
    if (IsTemporaryFileName(stdfs::path(path).filename().string())) {
      found.push_back(path);
    }
  }
  return found;
}

class ConcurrentRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::copy(testing::SourceDir() + "/examples/patches/zendri_tag.ini",
                home_.Path("zendri_tag.ini"));
    for (const char* name : {"ember", "moss", "Rook"}) {
      stdfs::copy(stdfs::path(testing::SourceDir()) / "examples/chars" / name,
                  stdfs::path(chars_.path()) / name,
                  stdfs::copy_options::recursive);
    }
    original_ = testing::SnapshotFileTree(chars_.path());
  }

  std::vector<std::string> PatchArgs() const {
    return {"--home",  home_.path(), "patch",
            "--patch", "Zendri Tag", chars_.path()};
  }
  std::vector<std::string> UnpatchArgs() const {
    return {"--home", home_.path(), "unpatch", chars_.path()};
  }
  int RunToEnd(const std::vector<std::string>& args) {
    Child child(ZENDRI_CLI, args, work_.path());
    return child.Wait();
  }
  // A fresh folder for one held run's marker files.
  std::string NewHoldDir() {
    const std::string dir = work_.Path("hold" + std::to_string(++holds_));
    stdfs::create_directories(dir);
    return dir;
  }
  void Release(const std::string& hold_dir) {
    std::ofstream(hold_dir + "/release") << "go";
  }
  std::string Changes() const {
    return testing::TreeChanges(original_,
                                testing::SnapshotFileTree(chars_.path()));
  }
  // Every character has its tag definition, and every file it names in its
  // tag folder is there.
  void ExpectAllPatched() const {
    for (const char* name : {"ember", "moss", "Rook"}) {
      const std::string folder = chars_.Path(name);
      const std::string def = folder + "/" + name + "_tag.def";
      ASSERT_TRUE(stdfs::exists(def)) << def;
      for (const char* key : {"st", "cmd", "st9"}) {
        const std::string value =
            ReadIniValue(FileSystem::Default(), def, "Files", key);
        ASSERT_FALSE(value.empty()) << def << " " << key;
        EXPECT_TRUE(stdfs::exists(folder + "/" + value)) << value;
      }
    }
  }

  testing::TempDir home_, chars_, work_;
  testing::FileTree original_;
  int holds_ = 0;
};

// A patch run and an un-patch run of one directory, each in turn the one
// that started first: the second is refused at once, saying why, and the
// first ends as if it had been alone.
TEST_F(ConcurrentRunsTest, ASecondRunOnTheSameDirectoryIsRefused) {
  constexpr int kTries = 8;
  int refused = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const bool patch_first = attempt % 2 == 0;
    if (!patch_first) {
      ASSERT_EQ(RunToEnd(PatchArgs()), kExitOk);
    }
    const std::string hold = NewHoldDir();
    // Held at its second change: inside the run, after its first step.
    Child first(ZENDRI_HELD_CLI, patch_first ? PatchArgs() : UnpatchArgs(),
                work_.path(), hold, 2);
    ASSERT_TRUE(WaitForFile(hold + "/held")) << first.Err();
    Child second(ZENDRI_CLI, patch_first ? UnpatchArgs() : PatchArgs(),
                 work_.path());
    const int second_status = second.Wait();
    Release(hold);
    EXPECT_EQ(first.Wait(), kExitOk) << first.Err();
    EXPECT_EQ(second_status, kExitRefused) << second.Out();
    EXPECT_NE(second.Err().find(kFolderBusyText), std::string::npos)
        << second.Err();
    if (second_status == kExitRefused) ++refused;
    if (patch_first) {
      ExpectAllPatched();
      ASSERT_EQ(RunToEnd(UnpatchArgs()), kExitOk);
    }
    EXPECT_EQ(Changes(), "") << "attempt " << attempt;
  }
  EXPECT_EQ(refused, kTries);
  RecordProperty("tries", kTries);
  RecordProperty("refused", refused);
}

// A second character directory whose entries link to the first's folders,
// as players keep two games' lists: a run over it meets the folder a run
// over the first holds, however it reaches it. The characters of a folder
// another run works on fail, naming it (never "patched" for work not done),
// the others are worked on, and no tag definition ever names files that
// are gone.
TEST_F(ConcurrentRunsTest, RunsOverLinkedDirectoriesShareTheFolderLocks) {
  testing::TempDir linked;
  for (const char* name : {"ember", "moss", "Rook"}) {
    if (!testing::MakeSymlink(chars_.Path(name), linked.Path(name),
                              /*to_folder=*/true)) {
      GTEST_SKIP() << "this system makes no symbolic links";
    }
  }
  auto args_over = [&](const std::string& directory, bool patch) {
    std::vector<std::string> args = {"--home", home_.path()};
    if (patch) {
      args.insert(args.end(), {"patch", "--patch", "Zendri Tag"});
    } else {
      args.push_back("unpatch");
    }
    args.push_back(directory);
    return args;
  };
  // No tag definition without its files, in any folder.
  auto expect_whole = [&] {
    for (const char* name : {"ember", "moss", "Rook"}) {
      const std::string folder = chars_.Path(name);
      const std::string def = folder + "/" + name + "_tag.def";
      if (!stdfs::exists(def)) continue;
      for (const char* key : {"st", "cmd", "st9"}) {
        const std::string value =
            ReadIniValue(FileSystem::Default(), def, "Files", key);
        EXPECT_TRUE(stdfs::exists(folder + "/" + value)) << def << " " << key;
      }
    }
    EXPECT_TRUE(Leftovers(testing::SnapshotFileTree(chars_.path())).empty());
  };
  for (const bool second_patches : {true, false}) {
    SCOPED_TRACE(second_patches ? "patch and patch" : "patch and un-patch");
    (void)RunToEnd(UnpatchArgs());
    const std::string hold = NewHoldDir();
    // Held inside the walk, at a character folder's first write, holding
    // that folder.
    std::vector<std::string> first_args = args_over(chars_.path(), true);
    Child first(ZENDRI_HELD_CLI, first_args, work_.path(), hold, 2);
    ASSERT_TRUE(WaitForFile(hold + "/held")) << first.Err();
    Child second(ZENDRI_CLI, args_over(linked.path(), second_patches),
                 work_.path());
    const int second_status = second.Wait();
    Release(hold);
    EXPECT_EQ(first.Wait(), kExitOk) << first.Out() << first.Err();
    EXPECT_EQ(second_status, kExitProblem) << second.Out();
    EXPECT_NE(second.Out().find(kFolderBusyText), std::string::npos)
        << second.Out();
    expect_whole();
  }

  // Free races, each run over its own directory.
  constexpr int kTries = 6;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    SCOPED_TRACE("race " + std::to_string(attempt));
    Child a(ZENDRI_CLI, args_over(chars_.path(), true), work_.path());
    Child b(ZENDRI_CLI, args_over(linked.path(), attempt % 2 == 0),
            work_.path());
    for (Child* run : {&a, &b}) {
      const int status = run->Wait();
      if (status != kExitOk) {
        EXPECT_EQ(status, kExitProblem) << run->Err();
        // Whatever was not done is named, with the reason.
        EXPECT_NE(run->Out().find(kFolderBusyText), std::string::npos)
            << run->Out();
      }
    }
    expect_whole();
  }
  (void)RunToEnd(UnpatchArgs());
  EXPECT_EQ(Changes(), "");
}

// Two changes of one select.def: the second is refused while the first
// works, and both lines are there once it is tried again.
TEST_F(ConcurrentRunsTest, TwoSelectChangesNeverLoseALine) {
  constexpr int kTries = 5;
  const std::string select = work_.Path("select.def");
  std::ofstream(select) << "[Characters]\nkfm\n\n[ExtraStages]\n";
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const std::string a = "a" + std::to_string(attempt) + "/a_tag.def";
    const std::string b = "b" + std::to_string(attempt) + "/b_tag.def";
    const std::string hold = NewHoldDir();
    Child first(ZENDRI_HELD_CLI, {"select", "add", select, a}, work_.path(),
                hold, 1);
    ASSERT_TRUE(WaitForFile(hold + "/held")) << first.Err();
    Child second(ZENDRI_CLI, {"select", "add", select, b}, work_.path());
    EXPECT_EQ(second.Wait(), kExitRefused) << second.Out();
    EXPECT_NE(second.Err().find(kFolderBusyText), std::string::npos)
        << second.Err();
    Release(hold);
    EXPECT_EQ(first.Wait(), kExitOk) << first.Err();
    EXPECT_EQ(RunToEnd({"select", "add", select, b}), kExitOk);
    const std::string bytes = ReadAll(select);
    EXPECT_NE(bytes.find(a), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(b), std::string::npos) << bytes;
  }
  RecordProperty("tries", kTries);
}

// One select.def reached by two names: a symbolic link in another
// folder, or a second name (hard link) in another folder. A change through
// one name is held; one through the other is refused while it works, and
// once tried again both lines are there, in the one file both names show.
TEST_F(ConcurrentRunsTest, TwoSelectChangesThroughTwoNamesNeverLoseALine) {
  const struct {
    const char* name;
    bool hard;
  } kLinks[] = {{"symbolic link", false}, {"hard link", true}};
  for (const auto& link : kLinks) {
    SCOPED_TRACE(link.name);
    const std::string games = work_.Path(link.hard ? "hard" : "soft");
    stdfs::create_directories(games + "/one/data");
    stdfs::create_directories(games + "/two/data");
    const std::string one = games + "/one/data/select.def";
    const std::string two = games + "/two/data/select.def";
    std::ofstream(one) << "[Characters]\nkfm\n\n[ExtraStages]\n";
    if (link.hard) {
      stdfs::create_hard_link(one, two);
    } else {
      stdfs::create_symlink(one, two);
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::string a = "a" + std::to_string(attempt) + "/a_tag.def";
      const std::string b = "b" + std::to_string(attempt) + "/b_tag.def";
      const std::string hold = NewHoldDir();
      Child first(ZENDRI_HELD_CLI, {"select", "add", one, a}, work_.path(),
                  hold, 1);
      ASSERT_TRUE(WaitForFile(hold + "/held")) << first.Err();
      Child second(ZENDRI_CLI, {"select", "add", two, b}, work_.path());
      EXPECT_EQ(second.Wait(), kExitRefused) << second.Out();
      EXPECT_NE(second.Err().find(kFolderBusyText), std::string::npos)
          << second.Err();
      Release(hold);
      EXPECT_EQ(first.Wait(), kExitOk) << first.Err();
      EXPECT_EQ(RunToEnd({"select", "add", two, b}), kExitOk);
      const std::string bytes = ReadAll(one);
      EXPECT_NE(bytes.find(a), std::string::npos) << bytes;
      EXPECT_NE(bytes.find(b), std::string::npos) << bytes;
      EXPECT_EQ(ReadAll(two), bytes);
    }
    if (link.hard) {
      EXPECT_EQ(stdfs::hard_link_count(one), 2u);
    }
  }
}

// Two `select add` started together, again and again, through two links
// to one select.def: whatever the timing, a run that says it added its
// line has it in the file; the other waits its turn or is refused.
TEST_F(ConcurrentRunsTest, RacingSelectChangesThroughLinksKeepEveryLine) {
  constexpr int kTries = 20;
  stdfs::create_directories(work_.Path("one"));
  stdfs::create_directories(work_.Path("two"));
  const std::string real = work_.Path("one/select.def");
  const std::string soft = work_.Path("two/select.def");
  const std::string hard = work_.Path("hard.def");
  std::ofstream(real) << "[Characters]\nkfm\n\n[ExtraStages]\n";
  stdfs::create_symlink(real, soft);
  stdfs::create_hard_link(real, hard);
  int broken = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const std::string lines[] = {"a" + std::to_string(attempt) + "/a.def",
                                 "b" + std::to_string(attempt) + "/b.def",
                                 "c" + std::to_string(attempt) + "/c.def"};
    Child a(ZENDRI_CLI, {"select", "add", real, lines[0]}, work_.path());
    Child b(ZENDRI_CLI, {"select", "add", soft, lines[1]}, work_.path());
    Child c(ZENDRI_CLI, {"select", "add", hard, lines[2]}, work_.path());
    Child* runs[] = {&a, &b, &c};
    std::vector<int> statuses;
    for (Child* run : runs) statuses.push_back(run->Wait());
    const std::string bytes = ReadAll(real);
    bool lost = false;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(statuses[i] == kExitOk || statuses[i] == kExitRefused)
          << runs[i]->Err();
      if (statuses[i] == kExitOk && bytes.find(lines[i]) == std::string::npos) {
        lost = true;
      }
    }
    if (lost) ++broken;
    EXPECT_EQ(ReadAll(hard), bytes);
  }
  EXPECT_EQ(broken, 0);
  RecordProperty("tries", kTries);
  RecordProperty("broken", broken);
  std::cout << "tries: " << kTries << ", lines lost in: " << broken << "\n";
}

// Two program folders whose Config.ini is one file (one a link to the
// other's): two scans storing their directories both land, the later one
// first in the list of recent directories and the earlier one behind it.
TEST_F(ConcurrentRunsTest, TwoSettingsWritersThroughALinkBothLand) {
  const std::string other_home = work_.Path("other-home");
  stdfs::create_directories(other_home);
  testing::TempDir other_chars;
  stdfs::copy(chars_.Path("moss"), other_chars.Path("moss"),
              stdfs::copy_options::recursive);
  const std::string config = home_.Path("Config.ini");
  std::ofstream(config) << "[Options]\n";
  stdfs::create_symlink(config, other_home + "/Config.ini");
  const std::string hold = NewHoldDir();
  Child first(ZENDRI_HELD_CLI, {"--home", home_.path(), "scan", chars_.path()},
              work_.path(), hold, 1);
  ASSERT_TRUE(WaitForFile(hold + "/held")) << first.Err();
  Child second(ZENDRI_CLI, {"--home", other_home, "scan", other_chars.path()},
               work_.path());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(second.Running()) << "the second scan did not wait";
  Release(hold);
  EXPECT_EQ(first.Wait(), kExitOk) << first.Err();
  EXPECT_EQ(second.Wait(), kExitOk) << second.Err();
  FileSystem& disk = FileSystem::Default();
  EXPECT_EQ(ReadIniValue(disk, config, "Directories", "dir1"),
            other_chars.path());
  EXPECT_EQ(ReadIniValue(disk, config, "Directories", "dir2"), chars_.path());
  EXPECT_TRUE(stdfs::is_symlink(other_home + "/Config.ini"));
}

// `scan` storing the directory while `patch` stores the patch: the second
// writer waits for the first, and Config.ini keeps both settings.
TEST_F(ConcurrentRunsTest, TwoSettingsWritersBothLand) {
  constexpr int kTries = 5;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    stdfs::remove(home_.Path("Config.ini"));
    const std::string hold = NewHoldDir();
    Child scan(ZENDRI_HELD_CLI, {"--home", home_.path(), "scan", chars_.path()},
               work_.path(), hold, 1);
    ASSERT_TRUE(WaitForFile(hold + "/held")) << scan.Err();
    Child patch(ZENDRI_CLI, PatchArgs(), work_.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(patch.Running()) << "the patch run did not wait";
    Release(hold);
    EXPECT_EQ(scan.Wait(), kExitOk) << scan.Err();
    EXPECT_EQ(patch.Wait(), kExitOk) << patch.Err();
    FileSystem& disk = FileSystem::Default();
    const std::string config = home_.Path("Config.ini");
    EXPECT_EQ(ReadIniValue(disk, config, "Directories", "dir1"), chars_.path());
    EXPECT_EQ(ReadIniValue(disk, config, "Options", "patch"),
              home_.Path("zendri_tag.ini"));
    ASSERT_EQ(RunToEnd(UnpatchArgs()), kExitOk);
  }
  RecordProperty("tries", kTries);
}

// Ctrl+C, SIGTERM and SIGHUP in the middle of the first character: it is
// finished, the summary printed, the others untouched, and the status says
// the run was stopped.
TEST_F(ConcurrentRunsTest, ASignalStopsTheRunAfterTheCharacterInHand) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::string hold = NewHoldDir();
    // Change 1 stores the patch in Config.ini, 2 makes the first
    // character's tag folder.
    Child run(ZENDRI_HELD_CLI, PatchArgs(), work_.path(), hold, 3);
    ASSERT_TRUE(WaitForFile(hold + "/held")) << run.Err();
    ::kill(run.pid(), signal);
    Release(hold);
    EXPECT_EQ(run.Wait(), kExitStopped) << run.Err();
    EXPECT_NE(run.Out().find("Patched 1/3 characters"), std::string::npos)
        << run.Out();
    // The list is in name order without regard to case: ember first.
    EXPECT_TRUE(stdfs::exists(chars_.Path("ember/ember_tag.def")));
    EXPECT_FALSE(stdfs::exists(chars_.Path("moss/moss_tag.def")));
    EXPECT_FALSE(stdfs::exists(chars_.Path("Rook/Rook_tag.def")));
    // 1: the characters never patched are reported skipped.
    ASSERT_EQ(RunToEnd(UnpatchArgs()), kExitProblem);
    EXPECT_EQ(Changes(), "");
  }
}

// zendri-cli killed by the system at each rename of a patch run, in turn,
// and then at each delete of an un-patch run: the temporary files it left
// go with the next run, so patching and un-patching after a kill, or
// un-patching alone, give the folder back byte for byte.
TEST_F(ConcurrentRunsTest, AKilledRunLeavesNothingBehind) {
  if (::system("strace -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed";
  }
  auto killed_at = [&](const std::string& calls, int n,
                       const std::vector<std::string>& args) {
    // The leak checker cannot work under a tracer and would end a run
    // that gets through with an abort, so it is off for traced runs.
    std::vector<std::string> traced = {
        "-f",
        "-o",
        "/dev/null",
        "-E",
        "ASAN_OPTIONS=detect_leaks=0",
        "-e",
        "inject=" + calls + ":signal=SIGKILL:when=" + std::to_string(n),
        ZENDRI_CLI};
    traced.insert(traced.end(), args.begin(), args.end());
    Child child("/usr/bin/strace", traced, work_.path());
    return child.Wait();
  };
  int kills = 0;
  int with_leftovers = 0;
  // The patch run killed at its n-th rename (the temporary file written
  // whole) or at its n-th write (the temporary file made, its bytes not
  // yet), for every n until a run gets through. The system counts calls
  // per thread, and the characters are patched on several threads, so the
  // kill comes in whichever thread gets there first.
  for (const std::string calls : {"rename,renameat,renameat2", "write"}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(calls + " " + std::to_string(n));
      int status = 0;
      // Killed, then un-patched; killed again, then patched and un-patched.
      for (const bool patch_again : {false, true}) {
        status = killed_at(calls, n, PatchArgs());
        if (status != 128 + SIGKILL) break;
        ++kills;
        const bool left =
            !Leftovers(testing::SnapshotFileTree(chars_.path())).empty() ||
            !Leftovers(testing::SnapshotFileTree(home_.path())).empty();
        if (left) ++with_leftovers;
        if (patch_again) {
          ASSERT_EQ(RunToEnd(PatchArgs()), kExitOk);
          EXPECT_TRUE(
              Leftovers(testing::SnapshotFileTree(home_.path())).empty());
          ExpectAllPatched();
        }
        // Characters the killed run never reached are reported skipped.
        Child unpatch(ZENDRI_CLI, UnpatchArgs(), work_.path());
        EXPECT_LE(unpatch.Wait(), kExitProblem) << unpatch.Out();
        EXPECT_EQ(unpatch.Out().find("warning"), std::string::npos)
            << unpatch.Out();
        EXPECT_EQ(Changes(), "");
      }
      if (status != 128 + SIGKILL) {
        ASSERT_EQ(status, kExitOk);
        ASSERT_LE(RunToEnd(UnpatchArgs()), kExitProblem);
        ASSERT_GT(n, 1) << "never killed";
        break;
      }
      ASSERT_LT(n, 100) << "the run never ends";
    }
  }
  EXPECT_GT(with_leftovers, 0);
  RecordProperty("patch_kills", kills);
  RecordProperty("patch_kills_with_leftovers", with_leftovers);
  // Un-patching killed at each delete, then un-patched again.
  for (int n = 1;; ++n) {
    SCOPED_TRACE("delete " + std::to_string(n));
    ASSERT_EQ(RunToEnd(PatchArgs()), kExitOk);
    const int status = killed_at("unlink,unlinkat,rmdir", n, UnpatchArgs());
    EXPECT_LE(RunToEnd(UnpatchArgs()), kExitProblem);
    EXPECT_EQ(Changes(), "");
    if (status != 128 + SIGKILL) break;
    ++kills;
  }
  RecordProperty("all_kills", kills);
  std::cout << "kills: " << kills
            << ", patch kills leaving temporary files: " << with_leftovers
            << "\n";
}

// Ctrl+C, SIGTERM and SIGHUP during a trial's match: the engine and what it
// started are ended, what the match showed so far is printed, and the trial
// says it was stopped.
TEST(TrialSignalTest, ASignalEndsTheEngineAndPrintsWhatWasSeen) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    testing::TempDir dir;
    const std::string pids = dir.Path("pids.txt");
    MakeStandInGame(dir,
                    "pid " + pids + "\nspawn " + pids + "\nmatch\nsleep 30\n");
    Child trial(ZENDRI_CLI,
                {"--home", testing::SourceDir() + "/examples/patches", "trial",
                 "--patch", "Zendri Tag", "--engine", StandInEngine(), "--game",
                 dir.Path("game"), "--scratch", dir.Path("scratch"),
                 dir.Path("game/chars/ember/ember.def")},
                dir.Path(""));
    for (int i = 0; i < 600 && ProcessIds(pids).size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(ProcessIds(pids).size(), 2u) << trial.Out() << trial.Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(trial.pid(), signal);
    EXPECT_EQ(trial.Wait(), kExitStopped) << signal << trial.Err();
    const std::string out = trial.Out();
    EXPECT_NE(out.find("  stopped: asked to stop; the engine was ended\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("round ended: yes (1 round)"), std::string::npos) << out;
    EXPECT_NE(out.find("trial stopped\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("match 2:"), std::string::npos) << out;
    for (long pid : ProcessIds(pids)) {
      EXPECT_TRUE(ProcessEnds(pid)) << signal << ": process " << pid;
    }
  }
}

}  // namespace
}  // namespace zendri
#endif  // _WIN32
