#include "engine/character_walk.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <string>
#include <unordered_map>

#include "foundation/mutex.h"
#include "foundation/paths.h"
#include "foundation/thread_annotations.h"

namespace zendri {
namespace {

// Past a few threads the file system, not the work, sets the pace.
constexpr int32_t kMostFileSystemThreads = 8;
// Workers keep at most this many folders per thread ahead of the character
// delivered, so memory does not grow with the list when the caller is slow.
constexpr size_t kFoldersAheadPerThread = 4;
// How long the calling thread waits for a character before it yields.
constexpr std::chrono::milliseconds kYieldEvery(20);

// The walk with one thread: each folder's work kept until its last
// character is done.
void WalkOnCallingThread(std::vector<CharacterEntry>& entries,
                         RunObserver& observer, BatchResult& result,
                         const std::vector<std::vector<size_t>>& groups,
                         const std::vector<size_t>& group_of, WalkWork& work) {
  std::map<size_t, std::unique_ptr<WalkWork::FolderWork>> folders;
  std::vector<size_t> left(groups.size());
  for (size_t g = 0; g < groups.size(); ++g) left[g] = groups[g].size();
  WalkSelected(entries, observer, result, [&](CharacterEntry& entry) {
    const size_t g = group_of[static_cast<size_t>(&entry - entries.data())];
    std::unique_ptr<WalkWork::FolderWork>& folder = folders[g];
    if (!folder) folder = work.BeginFolder();
    std::unique_ptr<WalkWork::Finished> finished = folder->Work(entry);
    if (--left[g] == 0) folders.erase(g);
    return work.Deliver(entry, *finished);
  });
}

// What the workers and the calling thread share. Workers take folders in
// order and work their characters; the calling thread takes each
// character's finished work in list order.
class SharedWalk {
 public:
  SharedWalk(const std::vector<CharacterEntry>& entries,
             const std::vector<std::vector<size_t>>& groups, WalkWork& work,
             size_t ahead)
      : entries_(entries),
        groups_(groups),
        work_(work),
        ahead_(ahead),
        group_limit_(ahead),
        finished_(entries.size()) {}

  // A worker's whole life: folder after folder until none is left or the
  // walk stops. An exception from the work ends the walk and is kept.
  void Work() EXCLUDES(mutex_) {
    try {
      size_t g = 0;
      while (NextFolder(g)) {
        const std::unique_ptr<WalkWork::FolderWork> folder =
            work_.BeginFolder();
        for (size_t index : groups_[g]) {
          if (Abandoned()) return;
          std::unique_ptr<WalkWork::Finished> finished =
              folder->Work(entries_[index]);
          const MutexLock lock(mutex_);
          finished_[index] = std::move(finished);
          wake_caller_.SignalAll();
        }
      }
    } catch (...) {
      const MutexLock lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      stopping_ = true;
      wake_workers_.SignalAll();
      wake_caller_.SignalAll();
    }
  }

  // On the calling thread: the finished work of entry `index`, of folder
  // `group`, once a worker has done it, calling `yield` while it waits.
  // Null when it will not come: Stop was asked before its folder was
  // begun, or the work failed.
  std::unique_ptr<WalkWork::Finished> Take(size_t index, size_t group,
                                           RunObserver& observer)
      EXCLUDES(mutex_) {
    std::unique_ptr<WalkWork::Finished> finished;
    for (;;) {
      {
        const MutexLock lock(mutex_);
        const auto deadline = std::chrono::steady_clock::now() + kYieldEvery;
        while (!Settled(index, group) &&
               wake_caller_.WaitUntil(mutex_, deadline)) {
        }
        if (Settled(index, group)) {
          finished = std::move(finished_[index]);
          group_limit_ = std::max(group_limit_, group + ahead_);
          break;
        }
      }
      observer.Yield();
    }
    // The limit moved: a worker may begin another folder.
    wake_workers_.SignalAll();
    return finished;
  }

  // No folder is begun after this; idle workers end.
  void Stop() EXCLUDES(mutex_) {
    const MutexLock lock(mutex_);
    stopping_ = true;
    wake_workers_.SignalAll();
  }

  // As Stop, and workers end after the character in hand: the calling
  // thread is leaving the walk and will deliver nothing more.
  void Abandon() EXCLUDES(mutex_) {
    const MutexLock lock(mutex_);
    stopping_ = true;
    abandoned_ = true;
    wake_workers_.SignalAll();
  }

  std::exception_ptr Failure() EXCLUDES(mutex_) {
    const MutexLock lock(mutex_);
    return failure_;
  }

 private:
  // Takes the next folder for a worker, waiting while it would run too far
  // ahead; false when the worker should end.
  bool NextFolder(size_t& group) EXCLUDES(mutex_) {
    const MutexLock lock(mutex_);
    while (!stopping_ && next_group_ < groups_.size() &&
           next_group_ >= group_limit_) {
      wake_workers_.Wait(mutex_);
    }
    if (stopping_ || next_group_ >= groups_.size()) return false;
    group = next_group_++;
    return true;
  }

  bool Abandoned() EXCLUDES(mutex_) {
    const MutexLock lock(mutex_);
    return abandoned_;
  }

  // Whether the wait for entry `index` is over.
  bool Settled(size_t index, size_t group) const REQUIRES(mutex_) {
    // A folder no worker began stays as it is once Stop is asked.
    return finished_[index] != nullptr || failure_ != nullptr ||
           (stopping_ && group >= next_group_);
  }

  // Read by every thread, changed by none while the walk runs.
  const std::vector<CharacterEntry>& entries_;
  const std::vector<std::vector<size_t>>& groups_;
  WalkWork& work_;
  const size_t ahead_;

  Mutex mutex_;
  CondVar wake_workers_;
  CondVar wake_caller_;
  // The first folder no worker has begun.
  size_t next_group_ GUARDED_BY(mutex_) = 0;
  // Workers begin only folders below it.
  size_t group_limit_ GUARDED_BY(mutex_);
  bool stopping_ GUARDED_BY(mutex_) = false;
  bool abandoned_ GUARDED_BY(mutex_) = false;
  std::exception_ptr failure_ GUARDED_BY(mutex_);
  // Per entry, its work once finished and until the calling thread takes
  // it.
  std::vector<std::unique_ptr<WalkWork::Finished>> finished_ GUARDED_BY(mutex_);
};

}  // namespace

int32_t WalkThreads(const FileSystem& fs, int32_t requested, WalkPace pace) {
  if (!fs.ThreadSafe()) return 1;
  if (requested > 0) return requested;
  const int32_t processors = UsableProcessors();
  return pace == WalkPace::kFileSystem
             ? std::min(processors, kMostFileSystemThreads)
             : processors;
}

std::vector<std::vector<size_t>> GroupSelectedByFolder(
    const std::vector<CharacterEntry>& entries) {
  std::vector<std::vector<size_t>> groups;
  std::unordered_map<std::string, size_t> group_of_folder;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].selected) continue;
    auto [it, added] = group_of_folder.try_emplace(
        FolderOfPath(entries[i].def_path), groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  return groups;
}

void WalkSelectedOnThreads(FileSystem& fs, std::vector<CharacterEntry>& entries,
                           RunObserver& observer, BatchResult& result,
                           int32_t threads, WalkPace pace, WalkWork& work,
                           const ThreadStart& start) {
  const std::vector<std::vector<size_t>> groups =
      GroupSelectedByFolder(entries);
  std::vector<size_t> group_of(entries.size(), 0);
  for (size_t g = 0; g < groups.size(); ++g) {
    for (size_t index : groups[g]) group_of[index] = g;
  }
  threads = WalkThreads(fs, threads, pace);
  if (threads <= 1) {
    WalkOnCallingThread(entries, observer, result, groups, group_of, work);
    return;
  }

  SharedWalk shared(entries, groups, work,
                    static_cast<size_t>(threads) * kFoldersAheadPerThread);
  // Declared after `shared`, so the workers are stopped and joined before
  // what they use goes, however the walk is left.
  WorkerThreads workers(start, [&shared] { shared.Abandon(); });
  if (workers.Start(threads, [&shared] { shared.Work(); }) == 0) {
    // Not one thread to be had: the calling thread does it all.
    WalkOnCallingThread(entries, observer, result, groups, group_of, work);
    return;
  }

  bool stop_seen = false;
  const size_t n = entries.size();
  for (size_t i = 0; i < n; ++i) {
    CharacterEntry& entry = entries[i];
    if (entry.selected) {
      const std::unique_ptr<WalkWork::Finished> finished =
          shared.Take(i, group_of[i], observer);
      if (finished) {
        CharacterOutcome outcome = work.Deliver(entry, *finished);
        entry.selected = false;
        result.outcomes.push_back(outcome);
        observer.OnCharacterDone(i, outcome);
        observer.Yield();
      }
    }
    if (!stop_seen && observer.StopRequested()) {
      stop_seen = true;
      shared.Stop();
    }
  }
  if (shared.Failure()) {
    // Nothing more is delivered: the others end after the character in
    // hand.
    shared.Abandon();
  } else {
    shared.Stop();
  }
  workers.Join();
  if (const std::exception_ptr failure = shared.Failure()) {
    std::rethrow_exception(failure);
  }
  if (stop_seen) result.stopped = CountSelected(entries) > 0;
}

}  // namespace zendri
