// Helpers shared by the tests: a temporary folder that cleans up after
// itself and writes files from strings, status matchers, and the location of
// the real characters (which may be absent).
#ifndef ZENDRI_TESTS_SUPPORT_TEST_SUPPORT_H_
#define ZENDRI_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"

#define EXPECT_OK(expr)                                                        \
  do {                                                                         \
    const ::zendri::Status zendri_status_ = ::zendri::testing::AsStatus(expr); \
    EXPECT_TRUE(zendri_status_.ok()) << zendri_status_.ToString();             \
  } while (0)
#define ASSERT_OK(expr)                                                        \
  do {                                                                         \
    const ::zendri::Status zendri_status_ = ::zendri::testing::AsStatus(expr); \
    ASSERT_TRUE(zendri_status_.ok()) << zendri_status_.ToString();             \
  } while (0)

namespace zendri::testing {

inline const Status& AsStatus(const Status& s) { return s; }
template <typename T>
const Status& AsStatus(const Result<T>& r) {
  static const Status kOk;
  return r.ok() ? kOk : r.status();
}

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative (relative uses '/'); on Windows every '/' is
  // written '\', as the code under test joins paths there.
  std::string Path(std::string_view relative) const;
  // Writes `bytes` to `relative`, creating the folders above it.
  void Write(std::string_view relative, std::string_view bytes) const;
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

 private:
  std::string path_;
};

// `text` with every `\` written `/` on Windows (unchanged elsewhere), so
// one expectation about a path or a message naming one fits every platform.
std::string Slashed(std::string_view text);

// Makes `link` a symbolic link to `target` (a link to a folder when
// `to_folder`). False where this system cannot make one (Windows without the
// right to, Wine), so the test can skip.
bool MakeSymlink(const std::string& target, const std::string& link,
                 bool to_folder = false);

// Every file below `folder` with its bytes, as "relative/path" -> bytes,
// for comparing a folder before and after.
std::string SnapshotTree(const std::string& folder);

// ../shared/data, or "" when it is not there (tests then GTEST_SKIP).
std::string SharedDataDir();
// Copies ../shared/data/chars (or one character of it) into `dest`;
// returns false when the data is absent.
bool CopySharedCharacters(const std::string& dest,
                          std::string_view only_folder = {});
// The project's own source folder (for examples/ and fixtures).
std::string SourceDir();
// A program folder and a character directory for a run: the bundled patch
// (examples/patches/zendri_tag.ini) copied into `home`, and the demo
// characters `names` (ember, moss, Rook) copied into `chars`.
void CopyBundledPatch(const TempDir& home);
void CopyDemoCharacters(const TempDir& chars,
                        const std::vector<std::string>& names);

}  // namespace zendri::testing

#define ZENDRI_REQUIRE_SHARED_DATA()                                  \
  do {                                                                \
    if (::zendri::testing::SharedDataDir().empty())                   \
      GTEST_SKIP() << "../shared/data is not beside this clone; the " \
                      "real-character tests need it";                 \
  } while (0)

#endif  // ZENDRI_TESTS_SUPPORT_TEST_SUPPORT_H_
