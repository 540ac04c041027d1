// The walk of a batch run over the selected characters, spread over a few
// threads. Each character's work (reading, working out, writing) runs off
// the calling thread; everything the user sees - progress, reports, the
// outcome, Stop - happens on the calling thread in list order, exactly as a
// walk on one thread shows it.
#ifndef ZENDRI_ENGINE_CHARACTER_WALK_H_
#define ZENDRI_ENGINE_CHARACTER_WALK_H_

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "characters/character_definition.h"
#include "engine/batch_run.h"
#include "engine/folder_cache.h"
#include "engine/outcome.h"
#include "engine/run_observer.h"
#include "foundation/file_system.h"
#include "foundation/paths.h"

namespace zendri {

// How many threads a run uses for `requested` (0: the machine's cores, at
// most a few; otherwise as asked, at least 1) on `fs`: 1 when fs is not
// ThreadSafe().
int32_t WalkThreads(const FileSystem& fs, int32_t requested);

// The selected entries of `entries` grouped by character folder, in the
// order each folder first appears; within a group, list order.
std::vector<std::vector<size_t>> GroupSelectedByFolder(
    const std::vector<CharacterEntry>& entries);

// Walks the selected entries as WalkSelected does. `work` does a
// character's work and may run on another thread: it reads only the entry
// it is given and touches the disk only through the `Folder` it is handed,
// made from `fs` for the characters of one folder and shared by them (then
// dropped): a FolderCacheFileSystem, or a type holding one and whatever
// else a folder's characters share. `deliver` then runs on the calling
// thread, in list order, with the entry and what work returned: it makes
// the observer calls of that character and returns its outcome; the walk
// then deselects the entry, appends the outcome and calls OnCharacterDone
// and Yield, and reads StopRequested() after each position. Once Stop is
// asked, no folder is begun; the folders in hand are finished and their
// characters delivered, so no character is left half-done. While it waits
// for a character, Yield() is called now and then. With one thread
// everything runs on the calling thread, character by character.
// An exception thrown by `work` is thrown again here, after the threads
// have stopped.
template <typename Done, typename Folder = FolderCacheFileSystem>
void WalkSelectedOnThreads(
    FileSystem& fs, std::vector<CharacterEntry>& entries, RunObserver& observer,
    BatchResult& result, int32_t threads,
    const std::function<Done(const CharacterEntry&, Folder&)>& work,
    const std::function<CharacterOutcome(CharacterEntry&, Done&)>& deliver) {
  const std::vector<std::vector<size_t>> groups =
      GroupSelectedByFolder(entries);
  std::vector<size_t> group_of(entries.size(), 0);
  for (size_t g = 0; g < groups.size(); ++g) {
    for (size_t index : groups[g]) group_of[index] = g;
  }
  threads = WalkThreads(fs, threads);

  if (threads <= 1) {
    // One cache per folder, kept until the folder's last character is done.
    std::map<size_t, std::unique_ptr<Folder>> caches;
    std::vector<size_t> left(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) left[g] = groups[g].size();
    WalkSelected(entries, observer, result, [&](CharacterEntry& entry) {
      const size_t g = group_of[static_cast<size_t>(&entry - entries.data())];
      std::unique_ptr<Folder>& cache = caches[g];
      if (!cache) cache = std::make_unique<Folder>(fs);
      Done done = work(entry, *cache);
      if (--left[g] == 0) caches.erase(g);
      return deliver(entry, done);
    });
    return;
  }

  // Shared between the calling thread and the workers, under `mutex`.
  std::mutex mutex;
  std::condition_variable wake_workers;
  std::condition_variable wake_caller;
  size_t next_group = 0;   // the first group no worker has begun
  size_t group_limit = 0;  // workers begin only groups below it
  bool stopping = false;
  std::exception_ptr failure;
  std::vector<std::unique_ptr<Done>> finished(entries.size());
  // Workers keep at most this many groups ahead of the one delivered, so
  // memory does not grow with the list when the caller is slow.
  const size_t ahead = static_cast<size_t>(threads) * 4;
  group_limit = ahead;

  auto worker = [&] {
    for (;;) {
      size_t g = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake_workers.wait(lock, [&] {
          return stopping || next_group >= groups.size() ||
                 next_group < group_limit;
        });
        if (stopping || next_group >= groups.size()) return;
        g = next_group++;
      }
      Folder cache(fs);
      for (size_t index : groups[g]) {
        std::unique_ptr<Done> done;
        try {
          done = std::make_unique<Done>(work(entries[index], cache));
        } catch (...) {
          const std::lock_guard<std::mutex> lock(mutex);
          if (!failure) failure = std::current_exception();
          stopping = true;
          wake_workers.notify_all();
          wake_caller.notify_all();
          return;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        finished[index] = std::move(done);
        wake_caller.notify_all();
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(threads));
  for (int32_t t = 0; t < threads; ++t) pool.emplace_back(worker);

  bool stop_seen = false;
  const size_t n = entries.size();
  for (size_t i = 0; i < n; ++i) {
    CharacterEntry& entry = entries[i];
    if (entry.selected) {
      std::unique_ptr<Done> done;
      {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
          if (finished[i]) break;
          // A folder no worker began stays as it is once Stop is asked.
          if ((stopping && group_of[i] >= next_group) || failure) break;
          if (!wake_caller.wait_for(lock, std::chrono::milliseconds(20),
                                    [&] { return finished[i] != nullptr; })) {
            lock.unlock();
            observer.Yield();
            lock.lock();
          }
        }
        done = std::move(finished[i]);
        group_limit = std::max(group_limit, group_of[i] + ahead);
      }
      wake_workers.notify_all();
      if (done) {
        CharacterOutcome outcome = deliver(entry, *done);
        entry.selected = false;
        result.outcomes.push_back(outcome);
        observer.OnCharacterDone(i, outcome);
        observer.Yield();
      }
    }
    if (!stop_seen && observer.StopRequested()) {
      stop_seen = true;
      const std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
      wake_workers.notify_all();
    }
  }
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  wake_workers.notify_all();
  for (std::thread& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
  if (stop_seen) result.stopped = CountSelected(entries) > 0;
}

}  // namespace zendri

#endif  // ZENDRI_ENGINE_CHARACTER_WALK_H_
