#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "foundation/file_system.h"
#include "foundation/paths.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using ::zendri::testing::TempDir;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Names of every length up to the longest a file system takes: the
// temporary name fits too, and is known for that name and no other.
TEST(TemporaryFilesTest, EveryNameThatFitsHasATemporaryNameThatFits) {
  const std::string utf8_letter = "\xc3\xa9";  // two bytes
  for (const std::string& name :
       {std::string("kfm_tag.def"), std::string(210, 'a'),
        std::string(236, 'b') + "_tag.def", std::string(255, 'c'),
        std::string(1, 'x') + [&] {
          std::string s;
          for (int i = 0; i < 127; ++i) s += utf8_letter;
          return s;
        }()}) {
    SCOPED_TRACE(name.size());
    const std::string temporary = FileNameOfPath(TemporaryPathFor(name));
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_TRUE(IsTemporaryFileOf(temporary, name));
    EXPECT_TRUE(IsTemporaryFileName(temporary));
    EXPECT_FALSE(IsTemporaryFileOf(temporary, name + "x"));
    // A cut never splits a UTF-8 character.
    if (name.find(utf8_letter) != std::string::npos) {
      const size_t tilde = temporary.find('~');
      ASSERT_NE(tilde, std::string::npos);
      EXPECT_EQ((tilde - 2) % 2, 0u) << temporary;
    }
  }
  // Two long names alike in what is kept still differ.
  const std::string a = std::string(240, 'd') + "1";
  const std::string b = std::string(240, 'd') + "2";
  EXPECT_FALSE(IsTemporaryFileOf(FileNameOfPath(TemporaryPathFor(a)), b));
}

TEST(TemporaryFilesTest, OnlyZendrisOwnPatternCounts) {
  for (const char* name :
       {"kfm.cmd", ".kfm.cmd", ".kfm.cmd.zendri-tmp-", ".kfm.cmd.zendri-tmp-12",
        ".kfm.cmd.zendri-tmp-12-", ".kfm.cmd.zendri-tmp-a-1",
        "kfm.cmd.zendri-tmp-1-2", ".kfm.cmd.zendri-tmp-1-2.bak"}) {
    EXPECT_FALSE(IsTemporaryFileName(name)) << name;
    EXPECT_FALSE(IsTemporaryFileOf(name, "kfm.cmd")) << name;
  }
  EXPECT_TRUE(IsTemporaryFileName(".kfm.cmd.zendri-tmp-12-0"));
  EXPECT_TRUE(IsTemporaryFileOf(".kfm.cmd.zendri-tmp-12-0", "kfm.cmd"));
  EXPECT_FALSE(IsTemporaryFileOf(".kfm.cmd.zendri-tmp-12-0", "kfm.cns"));
}

// A real write of a 236-byte base name's tag definition: the temporary
// name is no reason for it to fail.
TEST(TemporaryFilesTest, AFileWithTheLongestNameIsWritten) {
  TempDir dir;
  const std::string name = std::string(236, 'k') + "_tag.def";  // 244 bytes
  const std::string path = dir.Path(name);
  ASSERT_TRUE(FileSystem::Default().WriteFileAtomic(path, "x").ok());
  ASSERT_TRUE(FileSystem::Default().WriteFileAtomic(path, "yy").ok());
  EXPECT_EQ(dir.Read(name), "yy");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{name});
}

TEST(TemporaryFilesTest, LeftoversOfTheNamedFileGoAndNothingElse) {
  TempDir dir;
  FileSystem& fs = FileSystem::Default();
  const std::string mine = FileNameOfPath(TemporaryPathFor("a_tag.def"));
  const std::string other = FileNameOfPath(TemporaryPathFor("kfm.cmd"));
  for (const std::string& name :
       {mine, other, std::string("a_tag.def"), std::string(".a_tag.def.bak"),
        std::string("notes.zendri-tmp-1-1")}) {
    dir.Write(name, "bytes");
  }
  std::filesystem::create_directory(dir.Path(".a_tag.def.zendri-tmp-1-9"));
  EXPECT_EQ(RemoveLeftoverTemporaryFiles(fs, dir.path(), "a_tag.def"), 1);
  EXPECT_EQ(
      Names(dir.path()),
      (std::vector<std::string>{".a_tag.def.bak", ".a_tag.def.zendri-tmp-1-9",
                                other, "a_tag.def", "notes.zendri-tmp-1-1"}));
  // Any name's, with none given; folders stay.
  EXPECT_EQ(RemoveLeftoverTemporaryFiles(fs, dir.path(), ""), 1);
  EXPECT_EQ(Names(dir.path()).size(), 4u);
  EXPECT_EQ(RemoveLeftoverTemporaryFiles(fs, dir.Path("missing"), ""), 0);
}

#ifndef _WIN32
// A temporary file goes only once the process that writes it is gone: one
// of a process that runs stays (another run may be writing it right now,
// having reached the folder another way), one of a process that ended goes,
// and so does one whose process id now belongs to a process started after
// the file was last written. This process's own are left over unless a
// write of its own is under way.
TEST(TemporaryFilesTest, OnlyLeftoversOfProcessesThatAreGoneAreRemoved) {
  TempDir dir;
  FileSystem& fs = FileSystem::Default();
  const pid_t running = ::fork();
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  auto name = [](long pid, int n) {
    return ".kfm.cmd.zendri-tmp-" + std::to_string(pid) + "-" +
           std::to_string(n);
  };
  const std::string of_running = name(running, 1);
  const std::string of_ended = name(ended, 2);
  const std::string of_earlier_holder = name(running, 3);
  const std::string never_a_process = name(4194305, 4);
  const std::string of_this_one = name(::getpid(), 5);
  for (const std::string& file : {of_running, of_ended, of_earlier_holder,
                                  never_a_process, of_this_one}) {
    dir.Write(file, "half");
  }
  // Written long before the running process started: not its file.
  std::filesystem::last_write_time(
      dir.Path(of_earlier_holder),
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

  EXPECT_EQ(RemoveLeftoverTemporaryFiles(fs, dir.path(), "kfm.cmd"), 4);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{of_running});

  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
  EXPECT_EQ(RemoveLeftoverTemporaryFiles(fs, dir.path(), "kfm.cmd"), 1);
  EXPECT_TRUE(Names(dir.path()).empty());
}
#endif

}  // namespace
}  // namespace zendri
