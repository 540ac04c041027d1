// The POSIX file layer's shortcuts: a listing that takes each name's kind
// from the directory itself, and a read that never opens what is not a
// regular file. Each is held against the plain way of asking.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using ::zendri::testing::TempDir;

// Leaves a Unix socket file at `path`; false where none can be made.
bool MakeSocketFile(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool bound =
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return bound;
}

std::string PlainRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PosixListingTest, KindsAgreeWithAskingEveryName) {
  TempDir dir;
  FileSystem& fs = FileSystem::Default();
  dir.Write("kfm.def", "x");
  dir.Write("empty.cns", "");
  dir.Write(".hidden.def", "x");
  dir.Write("sub/kfm.def", "x");
  dir.Write(".hidden_folder/kfm.def", "x");
  ASSERT_EQ(::symlink("kfm.def", dir.Path("file_link").c_str()), 0);
  ASSERT_EQ(::symlink("sub", dir.Path("folder_link").c_str()), 0);
  ASSERT_EQ(::symlink("folder_link", dir.Path("link_to_link").c_str()), 0);
  ASSERT_EQ(::symlink("gone", dir.Path("dangling").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", dir.Path("device_link").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0666), 0);
  const bool socket = MakeSocketFile(dir.Path("socket"));

  Result<std::vector<DirEntry>> listing = fs.ListDirectory(dir.path());
  ASSERT_OK(listing);
  EXPECT_EQ(listing->size(), socket ? 12u : 11u);
  for (const DirEntry& entry : *listing) {
    SCOPED_TRACE(entry.name);
    const std::string path = dir.Path(entry.name);
    const FileInfo itself = fs.Stat(path);
    EXPECT_EQ(entry.kind, itself.kind);
    EXPECT_EQ(entry.hidden, itself.hidden);
    EXPECT_EQ(entry.is_dir, fs.StatFollow(path).kind == FileKind::kDirectory);
  }
}

TEST(PosixReadTest, ReadsWhatAPlainReadReadsForGeneratedSizes) {
  TempDir dir;
  FileSystem& fs = FileSystem::Default();
  std::mt19937 rng(15);
  // Sizes around the points where the read's buffer is filled or grown.
  std::vector<size_t> sizes = {0, 1, 2, 4095, 4096, 4097, 16383, 16384, 16385};
  for (int i = 0; i < 20; ++i) sizes.push_back(rng() % 200000);
  for (size_t size : sizes) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    const std::string name = "f" + std::to_string(size) + ".air";
    dir.Write(name, bytes);
    Result<std::string> read = fs.ReadFile(dir.Path(name));
    ASSERT_OK(read);
    EXPECT_TRUE(*read == PlainRead(dir.Path(name))) << size;
    EXPECT_EQ(read->size(), size);
  }
}

TEST(PosixReadTest, RefusesSpecialFilesByWhatTheyAre) {
  TempDir dir;
  FileSystem& fs = FileSystem::Default();
  ASSERT_EQ(::mkfifo(dir.Path("kfm.cmd").c_str(), 0666), 0);
  dir.Write("sub/x", "x");
  ASSERT_EQ(::symlink("sub", dir.Path("folder_link").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", dir.Path("kfm.air").c_str()), 0);
  struct Case {
    std::string path;
    std::string message;
  };
  std::vector<Case> cases = {
      {dir.Path("kfm.cmd"), "not a regular file"},
      {dir.Path("sub"), "is a folder"},
      {dir.Path("folder_link"), "is a folder"},
      {"/dev/null", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir.Path("kfm.air"), "not a regular file"},
  };
  // A socket, which could not even be opened, is named for what it is too.
  if (MakeSocketFile(dir.Path("kfm.def"))) {
    cases.push_back({dir.Path("kfm.def"), "not a regular file"});
  }
  for (const Case& c : cases) {
    Result<std::string> read = fs.ReadFile(c.path);
    EXPECT_TRUE(read.status().IsIOError()) << c.path;
    EXPECT_NE(read.status().message().find(c.message), std::string::npos)
        << read.status().ToString();
    EXPECT_NE(read.status().message().find(c.path), std::string::npos)
        << read.status().ToString();
  }
}

#ifdef __linux__
// Opening a device can act by itself (a watchdog starts counting, a tape
// rewinds), and a character's definition may name any path. So a read must
// refuse such a path on what it is, before it opens it. The system reports
// every open of a watched file; a FIFO with no writer stands in for the
// device, as opening it for reading without waiting succeeds and shows up.
TEST(PosixReadTest, NeverOpensWhatIsNotARegularFile) {
  TempDir dir;
  FileSystem& fs = FileSystem::Default();
  const std::string fifo = dir.Path("kfm.cmd");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(::symlink(fifo.c_str(), dir.Path("link.cmd").c_str()), 0);
  const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watcher < 0) GTEST_SKIP() << "this system reports no opens";
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{watcher};
  ASSERT_GE(::inotify_add_watch(watcher, fifo.c_str(), IN_OPEN), 0);
  // Whether an open of the FIFO has been reported since the last call.
  auto opened = [watcher] {
    alignas(struct inotify_event) char events[4096];
    bool any = false;
    while (::read(watcher, events, sizeof(events)) > 0) any = true;
    return any;
  };

  for (const std::string& path : {fifo, dir.Path("link.cmd")}) {
    Result<std::string> read = fs.ReadFile(path);
    EXPECT_TRUE(read.status().IsIOError()) << path;
    EXPECT_NE(read.status().message().find("not a regular file"),
              std::string::npos)
        << read.status().ToString();
    EXPECT_FALSE(opened()) << path << " was opened";
  }

  // Nor is it opened to be flushed.
  EXPECT_OK(fs.Flush(fifo));
  EXPECT_FALSE(opened()) << fifo << " was opened to be flushed";

  // The watch itself sees an open of the FIFO, so the silence above means
  // something.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_TRUE(opened());
}
#endif  // __linux__

// An unflushed write leaves out only the flushes: each write still lands
// whole through a rename, takes the permissions of `like`, a failed one
// leaves the old state, and no temporary file stays.
TEST(PosixUnflushedWriteTest, WritesStayAtomicAndKeepPermissions) {
  FileSystem& fs = FileSystem::Default();
  TempDir dir;
  dir.Write("a/kfm_tag.def", "old");
  dir.Write("b/blocked/inside.txt", "x");
  dir.Write("private.ini", "secret");
  ASSERT_EQ(::chmod(dir.Path("private.ini").c_str(), 0600), 0);
  auto names = [&](const std::string& folder) {
    std::vector<std::string> found;
    Result<std::vector<DirEntry>> listed = fs.ListDirectory(dir.Path(folder));
    if (listed.ok()) {
      for (const DirEntry& entry : *listed) found.push_back(entry.name);
    }
    std::sort(found.begin(), found.end());
    return found;
  };

  const std::string replaced = dir.Path("a/kfm_tag.def");
  EXPECT_OK(fs.WriteFileAtomicUnflushed(replaced, "new", replaced));
  EXPECT_OK(fs.WriteFileAtomicUnflushed(dir.Path("b/kfm.cmd"), "made",
                                        dir.Path("b/kfm.cmd")));
  EXPECT_OK(fs.WriteFileAtomicUnflushed(dir.Path("b/private.bak"), "secret",
                                        dir.Path("private.ini")));
  const Status refused = fs.WriteFileAtomicUnflushed(
      dir.Path("b/blocked"), "new", dir.Path("b/blocked"));
  EXPECT_TRUE(refused.IsIOError()) << refused.ToString();

  EXPECT_EQ(dir.Read("a/kfm_tag.def"), "new");
  EXPECT_EQ(dir.Read("b/kfm.cmd"), "made");
  EXPECT_EQ(dir.Read("b/blocked/inside.txt"), "x");
  struct stat st;
  ASSERT_EQ(::stat(dir.Path("b/private.bak").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(names("a"), std::vector<std::string>{"kfm_tag.def"});
  EXPECT_EQ(names("b"),
            (std::vector<std::string>{"blocked", "kfm.cmd", "private.bak"}));
}

// Flush makes a file or a folder durable; what is not there, or is neither,
// has nothing to keep and is no failure.
TEST(PosixFlushTest, FlushesFilesAndFoldersAndPassesOverTheRest) {
  FileSystem& fs = FileSystem::Default();
  TempDir dir;
  dir.Write("kfm/kfm.def", "def");
  ASSERT_EQ(::symlink("kfm.def", dir.Path("kfm/link.def").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", dir.Path("kfm/dangling.def").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.Path("kfm/pipe").c_str(), 0666), 0);
  for (const char* relative :
       {"kfm/kfm.def", "kfm", "kfm/link.def", "kfm/dangling.def", "kfm/pipe",
        "kfm/gone.def", "gone/kfm.def"}) {
    SCOPED_TRACE(relative);
    EXPECT_OK(fs.Flush(dir.Path(relative)));
  }
  EXPECT_EQ(dir.Read("kfm/kfm.def"), "def");
}

}  // namespace
// Each refusal names the path and the reason in the words every message
// of Zendri uses.
TEST(PosixFileSystemTest, RefusalsSayTheRealReason) {
  TempDir dir;
  dir.Write("file.txt", "x");
  const std::string loop = dir.Path("loop");
  ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
  FileSystem& fs = FileSystem::Default();
  const struct {
    const char* name;
    Status status;
    std::string message;
  } kCases[] = {
      {"read a loop", fs.ReadFile(loop).status(), loop + ": a loop of links"},
      {"list a loop", fs.ListDirectory(loop).status(),
       loop + ": a loop of links"},
      {"follow a loop", fs.ResolveLinks(loop).status(),
       loop + ": a loop of links"},
      {"list a file", fs.ListDirectory(dir.Path("file.txt")).status(),
       dir.Path("file.txt") + ": not a folder"},
      {"read a folder", fs.ReadFile(dir.path()).status(),
       dir.path() + ": is a folder"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.status.message(), c.message) << c.name;
  }
}

// A file another program keeps appending to (a log written as fast as the
// disk takes it) is read up to the size it had when opened: the read ends,
// with at least those bytes, however long the writer goes on.
TEST(PosixReadTest, AFileThatKeepsGrowingIsReadToItsSizeWhenOpened) {
  TempDir dir;
  const std::string path = dir.Path("growing.log");
  dir.Write("growing.log", std::string(1 << 20, 'a'));
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    const std::string chunk(1 << 16, 'b');
    while (!stop.load() && ::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    ::close(fd);
  });
  const pid_t child = ::fork();
  if (child == 0) {
    // Ended by the alarm when the read never ends.
    ::alarm(30);
    Result<std::string> bytes = FileSystem::Default().ReadFile(path);
    ::_exit(bytes.ok() && bytes->size() >= (1u << 20) &&
                    bytes->compare(0, 1 << 20, std::string(1 << 20, 'a')) == 0
                ? 0
                : 1);
  }
  int raw = 0;
  ::waitpid(child, &raw, 0);
  stop = true;
  writer.join();
  ASSERT_TRUE(WIFEXITED(raw)) << "the read never ended";
  EXPECT_EQ(WEXITSTATUS(raw), 0);
}

// A change in place that cannot have the room it needs (here the largest
// file the process may write, as a full disk would refuse it) leaves the
// file as it was.
TEST(PosixFileSystemTest, AChangeInPlaceWithoutRoomLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string before(1000, 'a');
  dir.Write("select.def", before);
  const std::string path = dir.Path("select.def");
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const Status status =
        FileSystem::Default().WriteFileInPlace(path, std::string(8192, 'b'));
    ::_exit(status.ok()                                       ? 0
            : status.message().starts_with(path + ": cannot") ? 1
                                                              : 2);
  }
  int raw = 0;
  ASSERT_EQ(::waitpid(child, &raw, 0), child);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(PlainRead(path), before);
}

TEST(PosixFileSystemTest, AFileDeletedByAnotherRunMeanwhileIsGoneNotFailed) {
  // Two runs deleting one file: one deletes it, the other finds it gone;
  // neither may report a failure to delete.
  testing::TempDir dir;
  FileSystem& fs = FileSystem::Default();
  const std::string path = dir.Path("kfm.cmd");
  int deleted = 0;
  for (int round = 0; round < 500; ++round) {
    dir.Write("kfm.cmd", "x");
    Status first, second;
    std::thread other([&] { second = fs.RemoveFile(path); });
    first = fs.RemoveFile(path);
    other.join();
    for (const Status* status : {&first, &second}) {
      ASSERT_TRUE(status->ok() || status->IsNotFound()) << status->message();
      if (status->ok()) ++deleted;
    }
  }
  EXPECT_EQ(deleted, 500);
}

}  // namespace zendri

#endif  // _WIN32
