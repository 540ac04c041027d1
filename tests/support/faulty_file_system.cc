/*
 * Each overridden operation first advances a counter, then consults the faults set for it, and
 * only then reaches the wrapped file system. The four kinds of write meet in Write and the three
 * kinds of look in LookFails, so each family shares one running number. ShouldFail compares that
 * number with the numbered faults and offers the path to the predicates. The lists of faults and
 * the records of what happened are separate state: ClearFaults empties the first, ResetCounts the
 * second.
 */
#include "support/faulty_file_system.h"

#include <algorithm>

namespace zendri::testing {

namespace {

// `call_number` must already include the current call, so the first call is 1. The predicates run
// only when the number did not match, and stop at the first that answers true.
bool ShouldFail(int call_number, const std::vector<int>& numbers,
                const std::vector<FaultyFileSystem::PathPredicate>& predicates,
                const std::string& path) {
  if (std::find(numbers.begin(), numbers.end(), call_number) != numbers.end()) {
    return true;
  }
  return std::any_of(
      predicates.begin(), predicates.end(),
      [&path](const auto& predicate) { return predicate(path); });
}

}  // namespace

// The counters go on running: FailNthWrite(2) set after three writes does not fire until
// ResetCounts() starts the numbering again.
void FaultyFileSystem::ClearFaults() {
  failing_reads_.clear();
  failing_write_numbers_.clear();
  write_predicates_.clear();
  failing_remove_numbers_.clear();
  remove_predicates_.clear();
  stat_predicates_.clear();
  failing_stat_numbers_.clear();
  listing_predicates_.clear();
  flush_predicates_.clear();
}

int FaultyFileSystem::ReadsOf(const std::string& path) const {
  // A lookup with find, since reads_[path] would add an entry and ReadPaths() would then list a
  // file nobody read.
  auto it = reads_.find(path);
  return it == reads_.end() ? 0 : it->second.calls;
}

std::vector<std::string> FaultyFileSystem::ReadPaths() const {
  std::vector<std::string> paths;
  for (const auto& [path, count] : reads_) paths.push_back(path);
  return paths;
}

uint64_t FaultyFileSystem::BytesReadOf(const std::string& path) const {
  auto it = reads_.find(path);
  return it == reads_.end() ? 0 : it->second.bytes;
}

uint64_t FaultyFileSystem::TotalBytesRead() const {
  uint64_t total = 0;
  for (const auto& [path, count] : reads_) total += count.bytes;
  return total;
}

void FaultyFileSystem::ResetCounts() {
  // Numbered faults are compared with these counters, so after a reset FailNthWrite(2) fires again
  // on the second write.
  calls_ = Calls();
  reads_.clear();
  written_.clear();
  removed_.clear();
  unflushed_.clear();
  flushed_.clear();
  injected_failures_ = 0;
  looks_ = 0;
}

Result<std::string> FaultyFileSystem::ReadFile(const std::string& path) {
  ++calls_.read_file;
  // The entry is made before the fault is tested, so a failed read still appears in ReadPaths(),
  // with its call counted and no bytes added.
  ReadCount& count = reads_[path];
  ++count.calls;
  if (failing_reads_.count(path) > 0) {
    ++injected_failures_;
    return Status::IOError(path, "injected failure");
  }
  Result<std::string> bytes = inner().ReadFile(path);
  if (bytes.ok()) count.bytes += bytes->size();
  return bytes;
}

bool FaultyFileSystem::LookFails(const std::string& path) {
  // For Stat, TryStat, Stat the looks are 1, 2, 3: FailNthStat(2) hits the TryStat although
  // calls_.try_stat is only 1.
  ++looks_;
  if (!ShouldFail(looks_, failing_stat_numbers_, stat_predicates_, path)) {
    return false;
  }
  ++injected_failures_;
  return true;
}

FileInfo FaultyFileSystem::Stat(const std::string& path) {
  ++calls_.stat;
  if (LookFails(path)) return FileInfo{};
  return inner().Stat(path);
}

FileInfo FaultyFileSystem::StatFollow(const std::string& path) {
  ++calls_.stat_follow;
  if (LookFails(path)) return FileInfo{};
  return inner().StatFollow(path);
}

Result<FileInfo> FaultyFileSystem::TryStat(const std::string& path) {
  ++calls_.try_stat;
  if (LookFails(path)) return Status::IOError(path, "injected failure");
  return inner().TryStat(path);
}

Status FaultyFileSystem::WriteFileAtomic(const std::string& path,
                                         std::string_view data) {
  // The lambda captures by reference, which holds because Write runs it before returning and does
  // not keep it.
  return Write(path, true, [&] { return inner().WriteFileAtomic(path, data); });
}

Status FaultyFileSystem::WriteFileAtomicLike(const std::string& path,
                                             std::string_view data,
                                             const std::string& like) {
  return Write(path, true,
               [&] { return inner().WriteFileAtomicLike(path, data, like); });
}

Status FaultyFileSystem::WriteFileInPlace(const std::string& path,
                                          std::string_view data) {
  return Write(path, true,
               [&] { return inner().WriteFileInPlace(path, data); });
}

Status FaultyFileSystem::WriteFileAtomicUnflushed(const std::string& path,
                                                  std::string_view data,
                                                  const std::string& like) {
  return Write(path, false, [&] {
    return inner().WriteFileAtomicUnflushed(path, data, like);
  });
}

Status FaultyFileSystem::Flush(const std::string& path) {
  ++calls_.flush;
  // Recorded before the fault is tested, so flushed_ also holds flushes that failed, unlike
  // written_ and removed_.
  flushed_.push_back(path);
  // The empty list means a flush has no numbered faults; only predicates can fail it.
  if (ShouldFail(calls_.flush, {}, flush_predicates_, path)) {
    ++injected_failures_;
    return Status::IOError(path, "injected failure");
  }
  return inner().Flush(path);
}

Status FaultyFileSystem::Write(const std::string& path, bool flushed,
                               const std::function<Status()>& write) {
  ++calls_.write_file_atomic;
  if (ShouldFail(calls_.write_file_atomic, failing_write_numbers_,
                 write_predicates_, path)) {
    ++injected_failures_;
    return Status::IOError(path, "injected failure");
  }
  Status status = write();
  if (status.ok()) {
    written_.push_back(path);
    // An unflushed write stands in both lists, so written_ alone gives the full order of
    // successful writes.
    if (!flushed) unflushed_.push_back(path);
  }
  return status;
}

Status FaultyFileSystem::RemoveFile(const std::string& path) {
  ++calls_.remove_file;
  if (ShouldFail(calls_.remove_file, failing_remove_numbers_,
                 remove_predicates_, path)) {
    ++injected_failures_;
    return Status::IOError(path, "injected failure");
  }
  Status status = inner().RemoveFile(path);
  if (status.ok()) removed_.push_back(path);
  return status;
}

Status FaultyFileSystem::RemoveEmptyDirectory(const std::string& path) {
  // Making and removing directories is only counted; no fault can be set for either.
  ++calls_.remove_empty_directory;
  return inner().RemoveEmptyDirectory(path);
}

Status FaultyFileSystem::MakeDirectory(const std::string& path) {
  ++calls_.make_directory;
  return inner().MakeDirectory(path);
}

Result<std::vector<DirEntry>> FaultyFileSystem::ListDirectory(
    const std::string& path) {
  ++calls_.list_directory;
  for (const PathPredicate& predicate : listing_predicates_) {
    if (predicate(path)) {
      // Returning at the first match counts one failure per call, however many predicates match.
      ++injected_failures_;
      return Status::IOError(path, "injected failure");
    }
  }
  return inner().ListDirectory(path);
}

}  // namespace zendri::testing
