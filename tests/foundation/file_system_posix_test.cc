// The POSIX file layer's shortcuts: a listing that takes each name's kind
// from the directory itself, and a read that looks at a file only through
// its open descriptor. Each is held against the plain way of asking.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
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
  struct Case {
    std::string path;
    std::string message;
  };
  std::vector<Case> cases = {
      {dir.Path("kfm.cmd"), "not a regular file"},
      {dir.Path("sub"), "is a folder"},
      {dir.Path("folder_link"), "is a folder"},
      {"/dev/null", "not a regular file"},
  };
  // A socket cannot even be opened: it is still named for what it is.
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

}  // namespace
}  // namespace zendri

#endif  // _WIN32
