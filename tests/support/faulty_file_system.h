// A FileSystem for tests that wraps another one (the real disk by default),
// counts what passes through it, and fails chosen reads, writes and deletes
// on purpose, to show that a failed write leaves nothing half-done and that
// a file that cannot be read is named.
//
//   FaultyFileSystem fs;                 // over FileSystem::Default()
//   fs.FailNthWrite(2);                  // the 2nd WriteFileAtomic fails
//   fs.FailWritesWhere([](const std::string& p) { return EndsWith(p, ".def");
//   });
//   ... run the code under test with `fs` ...
//   EXPECT_EQ(fs.calls().read_file, 3);
//   EXPECT_EQ(fs.ReadsOf(path), 1);
//
// An injected failure returns IOError(path, "injected failure") without
// calling the wrapped file system, so the target keeps its old bytes as a
// real failed atomic write would. Calls are counted from construction
// (failed ones included); ResetCounts() starts the counts again but keeps
// the faults. Not thread-safe.
#ifndef ZENDRI_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
#define ZENDRI_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/forwarding_file_system.h"

namespace zendri::testing {

class FaultyFileSystem : public ForwardingFileSystem {
 public:
  using PathPredicate = std::function<bool(const std::string& path)>;

  // Calls per operation since construction or the last ResetCounts().
  struct Calls {
    int read_file = 0;
    int stat = 0;
    int stat_follow = 0;
    int try_stat = 0;
    int write_file_atomic = 0;  // every kind of write, flushed or not
    int remove_file = 0;
    int remove_empty_directory = 0;
    int make_directory = 0;
    int list_directory = 0;
    int flush = 0;
  };

  FaultyFileSystem() : FaultyFileSystem(FileSystem::Default()) {}
  explicit FaultyFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  // --- Faults ---
  // The n-th write (1-based, counted as calls().write_file_atomic counts)
  // fails. Several may be set.
  void FailNthWrite(int n) { failing_write_numbers_.push_back(n); }
  // Every write whose path satisfies `predicate` fails.
  void FailWritesWhere(PathPredicate predicate) {
    write_predicates_.push_back(std::move(predicate));
  }
  // The same for RemoveFile.
  void FailNthRemove(int n) { failing_remove_numbers_.push_back(n); }
  void FailRemovesWhere(PathPredicate predicate) {
    remove_predicates_.push_back(std::move(predicate));
  }
  // ReadFile of `path` (as passed) fails.
  void FailReadsOf(const std::string& path) { failing_reads_.insert(path); }
  // Looks at a path satisfying `predicate` fail as an I/O error does: Stat
  // and StatFollow answer kMissing, as the real ones must when they cannot
  // ask, and TryStat gives IOError. The n-th look (Stat, StatFollow and
  // TryStat counted together, 1-based) fails the same way.
  void FailStatsWhere(PathPredicate predicate) {
    stat_predicates_.push_back(std::move(predicate));
  }
  void FailNthStat(int n) { failing_stat_numbers_.push_back(n); }
  // ListDirectory of a path satisfying `predicate` fails with IOError.
  void FailListingsWhere(PathPredicate predicate) {
    listing_predicates_.push_back(std::move(predicate));
  }
  // Every Flush whose path satisfies `predicate` fails, without being
  // passed on.
  void FailFlushesWhere(PathPredicate predicate) {
    flush_predicates_.push_back(std::move(predicate));
  }
  // Drops every fault set so far.
  void ClearFaults();

  // --- What happened ---
  const Calls& calls() const { return calls_; }
  // ReadFile calls for `path` (as passed) and the bytes they returned.
  int ReadsOf(const std::string& path) const;
  // Every path ReadFile was called with, in byte order.
  std::vector<std::string> ReadPaths() const;
  uint64_t BytesReadOf(const std::string& path) const;
  uint64_t TotalBytesRead() const;
  // Paths of the writes and removals that succeeded, in call order.
  const std::vector<std::string>& written_paths() const { return written_; }
  const std::vector<std::string>& removed_paths() const { return removed_; }
  // The successful writes made without flushing (WriteFileAtomicUnflushed),
  // and the paths Flush was called with, in call order.
  const std::vector<std::string>& unflushed_paths() const { return unflushed_; }
  const std::vector<std::string>& flushed_paths() const { return flushed_; }
  // How many failures were injected.
  int injected_failures() const { return injected_failures_; }
  void ResetCounts();

  // --- FileSystem ---
  Result<std::string> ReadFile(const std::string& path) override;
  FileInfo Stat(const std::string& path) override;
  FileInfo StatFollow(const std::string& path) override;
  Result<FileInfo> TryStat(const std::string& path) override;
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override;
  // Counted, failed and recorded as WriteFileAtomic.
  Status WriteFileAtomicLike(const std::string& path, std::string_view data,
                             const std::string& like) override;
  Status WriteFileInPlace(const std::string& path,
                          std::string_view data) override;
  Status WriteFileAtomicUnflushed(const std::string& path,
                                  std::string_view data,
                                  const std::string& like) override;
  Status Flush(const std::string& path) override;
  Status RemoveFile(const std::string& path) override;
  Status RemoveEmptyDirectory(const std::string& path) override;
  Status MakeDirectory(const std::string& path) override;
  Result<std::vector<DirEntry>> ListDirectory(const std::string& path) override;

 private:
  struct ReadCount {
    int calls = 0;
    uint64_t bytes = 0;
  };

  // True when this look at `path` is to fail (counted).
  bool LookFails(const std::string& path);
  // One write, `write` doing it on the inner file system.
  Status Write(const std::string& path, bool flushed,
               const std::function<Status()>& write);

  Calls calls_;
  std::map<std::string, ReadCount> reads_;
  std::vector<std::string> written_;
  std::vector<std::string> removed_;
  std::vector<std::string> unflushed_;
  std::vector<std::string> flushed_;
  std::set<std::string> failing_reads_;
  std::vector<int> failing_write_numbers_;
  std::vector<PathPredicate> write_predicates_;
  std::vector<int> failing_remove_numbers_;
  std::vector<PathPredicate> remove_predicates_;
  std::vector<PathPredicate> stat_predicates_;
  std::vector<int> failing_stat_numbers_;
  std::vector<PathPredicate> listing_predicates_;
  int looks_ = 0;  // Stat, StatFollow and TryStat together
  std::vector<PathPredicate> flush_predicates_;
  int injected_failures_ = 0;
};

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
