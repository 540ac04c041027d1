/*
 * Checks where the program folder is looked for, which files belong to it, and where the location
 * file with the program's path is written. The choice depends on environment variables, so most
 * tests set them through ScopedEnv, whose destructor restores them at the end of a block. The
 * variables belong to the whole process, which means tests using them must not run at the same
 * time in one process. The location file has separate tests for Windows, where its path is fixed,
 * and for other systems, where it follows the user's configuration folder.
 */
#include "foundation/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/ini.h"
#include "foundation/paths.h"
#include "support/test_support.h"

namespace zendri {
namespace {

// Sets or unsets an environment variable for one test and puts the old
// value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before Set runs, because the pointer from getenv may no longer be
    // good once the environment changes.
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }
  // A copy would put the old value back a second time, possibly over a later change.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
#ifdef _WIN32
    // An empty value removes the variable on Windows, so unset and empty are the same thing there.
    _putenv_s(name_.c_str(), value ? value->c_str() : "");
#else
    if (value) {
      // The 1 lets setenv overwrite a value that is already there.
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
#endif
  }
  std::string name_;
  // Holds no value if the variable was not set, so that the destructor unsets it again instead of
  // leaving it empty.
  std::optional<std::string> old_;
};

TEST(ProgramFolderTest, OptionThenEnvironmentThenExecutableFolder) {
  const std::string exe_folder = ExecutableFolder("");
  ASSERT_FALSE(exe_folder.empty());
#ifdef __linux__
  // The link /proc/self/exe leads to the running program, which gives an expected folder found
  // without ExecutableFolder.
  EXPECT_EQ(
      exe_folder,
      std::filesystem::canonical("/proc/self/exe").parent_path().string());
#endif
  {
#ifdef _WIN32
    // Rooted, not absolute: the folder is on the current drive.
    const std::string root =
        std::filesystem::current_path().root_name().string();
#else
    const std::string root;
#endif
    ScopedEnv home("ZENDRI_HOME", "/opt/zendri-env");
    // With both given the option wins; the next call leaves it empty, and the variable takes over.
    EXPECT_EQ(ResolveProgramFolder("/opt/zendri-option", ""),
              root + "/opt/zendri-option");
    EXPECT_EQ(ResolveProgramFolder("", ""), root + "/opt/zendri-env");
  }
  {
    // A relative folder is stored in settings as a full path, so it must
    // come back absolute.
    const std::string current = std::filesystem::current_path().string();
    ScopedEnv home("ZENDRI_HOME", "env-home");
    EXPECT_EQ(ResolveProgramFolder("option-home", ""),
              JoinPath(current, "option-home"));
    EXPECT_EQ(ResolveProgramFolder("", ""), JoinPath(current, "env-home"));
  }
  {
    // An empty variable counts as none, so the search falls through to the executable's folder.
    ScopedEnv home("ZENDRI_HOME", "");
    EXPECT_EQ(ResolveProgramFolder("", "whatever"), exe_folder);
  }
  {
    ScopedEnv home("ZENDRI_HOME", std::nullopt);
    EXPECT_EQ(ResolveProgramFolder("", ""), exe_folder);
  }
}

TEST(ProgramFolderTest, FilesOfTheProgramFolder) {
  const std::string folder = JoinPath("zendri", "home");
  EXPECT_EQ(ConfigPath(folder), JoinPath(folder, "Config.ini"));
  EXPECT_EQ(ReadMePath(folder), JoinPath(folder, "read me.txt"));
}

#ifdef _WIN32
TEST(LocationFileTest, OnWindowsItIsAtTheRootOfDriveC) {
  const std::string path = "C:\\zendri.ini";
  EXPECT_EQ(LocationFilePath(), path);
  FileSystem& fs = FileSystem::Default();
  // The machine's own location file is put back afterwards.
  const Result<std::string> before = fs.ReadFile(path);
  // This writes to the real drive, so the outcome depends on the rights of whoever runs the test,
  // and either one is accepted.
  const Status status = WriteLocationFile(fs, "D:\\Games\\zendri.exe");
  if (status.ok()) {
    EXPECT_EQ(ReadIniValue(fs, path, "location", "zendri"),
              "D:\\Games\\zendri.exe");
    if (before.ok()) {
      EXPECT_OK(fs.WriteFileAtomic(path, *before));
    } else {
      // If no earlier file could be read, the one just written is taken away.
      EXPECT_OK(fs.RemoveFile(path));
    }
  } else {
    // Without the right to write at the root of C: the failure is told.
    EXPECT_TRUE(status.IsIOError()) << status.ToString();
    EXPECT_NE(status.message().find(path), std::string::npos);
  }
}
#else
TEST(LocationFileTest, ConfigurationFolderOfTheUser) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/x/config");
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(LocationFilePath(), "/x/config/zendri.ini");
  }
  // Unset, empty and relative values are all passed over, and the path is built from HOME instead.
  for (const std::optional<std::string>& xdg_value :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/config")}) {
    ScopedEnv xdg("XDG_CONFIG_HOME", xdg_value);
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(LocationFilePath(), "/home/u/.config/zendri.ini");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    // With neither variable there is no place for the file: the path is empty, and writing reports
    // NotFound.
    EXPECT_EQ(LocationFilePath(), "");
    const Status status = WriteLocationFile(FileSystem::Default(), "/a/zendri");
    EXPECT_TRUE(status.IsNotFound()) << status.ToString();
  }
}

TEST(LocationFileTest, WritesTheLaterStartsPathCreatingFolders) {
  testing::TempDir dir;
  ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  // HOME points into the temporary folder, so the user's own file is not touched, and `.config`
  // has yet to be created by the write.
  ScopedEnv home("HOME", dir.path());
  FileSystem& fs = FileSystem::Default();
  ASSERT_OK(WriteLocationFile(fs, "/first/zendri"));
  EXPECT_EQ(dir.Read(".config/zendri.ini"),
            "[location]\r\nzendri=/first/zendri\r\n");
  ASSERT_OK(WriteLocationFile(fs, "/second place/zendri"));
  EXPECT_EQ(ReadIniValue(fs, LocationFilePath(), "location", "zendri"),
            "/second place/zendri");

  // Sets the same variable as `xdg` above. Destructors run in reverse order, so this one goes back
  // to unset first and `xdg` then restores the value from before the test.
  ScopedEnv deeper("XDG_CONFIG_HOME", dir.Path("a/b/c"));
  ASSERT_OK(WriteLocationFile(fs, "/third/zendri"));
  EXPECT_EQ(dir.Read("a/b/c/zendri.ini"),
            "[location]\r\nzendri=/third/zendri\r\n");
}

TEST(LocationFileTest, FolderThatCannotBeMadeIsReported) {
  testing::TempDir dir;
  // No folder can be created below a plain file, so the write has to fail, and it must leave this
  // file as it is.
  dir.Write("blocker", "a file where the folder should be");
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.Path("blocker/config"));
  const Status status = WriteLocationFile(FileSystem::Default(), "/a/zendri");
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(dir.Read("blocker"), "a file where the folder should be");
}
#endif

}  // namespace
}  // namespace zendri
