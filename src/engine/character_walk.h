// The walk of a batch run over the selected characters, spread over a few
// threads. Each character's work (reading, working out, writing) runs off
// the calling thread; everything the user sees - progress, reports, the
// outcome, Stop - happens on the calling thread in list order, exactly as a
// walk on one thread shows it.
#ifndef ZENDRI_ENGINE_CHARACTER_WALK_H_
#define ZENDRI_ENGINE_CHARACTER_WALK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "characters/character_definition.h"
#include "engine/batch_run.h"
#include "engine/folder_cache.h"
#include "engine/outcome.h"
#include "engine/run_observer.h"
#include "foundation/file_system.h"
#include "foundation/worker_threads.h"

namespace zendri {

// What sets the pace of a character's work, and so how many threads pay.
enum class WalkPace {
  // Working out the files: as many threads as the processors allow.
  kProcessor,
  // Mostly asking the file system to change folders: a few threads keep it
  // busy, more would only crowd out the rest of the machine.
  kFileSystem,
};

// How many threads a run uses for `requested` (0: as `pace` suits the
// processors this process may use; otherwise as asked, at least 1) on
// `fs`: 1 when fs is not ThreadSafe().
int32_t WalkThreads(const FileSystem& fs, int32_t requested, WalkPace pace);

// The selected entries of `entries` grouped by character folder, in the
// order each folder first appears; within a group, list order.
std::vector<std::vector<size_t>> GroupSelectedByFolder(
    const std::vector<CharacterEntry>& entries);

// The work a walk does, its types hidden; the template below fills it in.
class WalkWork {
 public:
  // What one character's work gave, kept until it is delivered.
  class Finished {
   public:
    virtual ~Finished() = default;
  };
  // The work on one folder's characters and what they share; made, used
  // and dropped on one thread.
  class FolderWork {
   public:
    virtual ~FolderWork() = default;
    virtual std::unique_ptr<Finished> Work(const CharacterEntry& entry) = 0;
  };

  virtual ~WalkWork() = default;
  // On any thread, on several at once.
  virtual std::unique_ptr<FolderWork> BeginFolder() = 0;
  // On the calling thread, in list order: the character's observer calls
  // and its outcome.
  virtual CharacterOutcome Deliver(CharacterEntry& entry,
                                   Finished& finished) = 0;
};

// Walks the selected entries as WalkSelected does, on `threads` threads
// chosen by WalkThreads. The characters of one folder are worked on one
// thread, in list order, by one FolderWork (then dropped); Deliver then runs
// on the calling thread, in list order, and the walk deselects the entry,
// appends the outcome and calls OnCharacterDone and Yield, and reads
// StopRequested() after each position. Once Stop is asked, no folder is
// begun; the folders in hand are finished and their characters delivered,
// so no character is left half-done. While it waits for a character,
// Yield() is called now and then. With one thread everything runs on the
// calling thread, character by character.
// Threads are started with `start`; when the system gives fewer than asked
// the walk goes on with those it has, and with none on the calling thread
// alone. An exception thrown by the work is thrown again here once every
// thread has ended; one thrown on the calling thread (by Deliver or the
// observer) leaves after the threads end too, each after the character in
// hand.
void WalkSelectedOnThreads(FileSystem& fs, std::vector<CharacterEntry>& entries,
                           RunObserver& observer, BatchResult& result,
                           int32_t threads, WalkPace pace, WalkWork& work,
                           const ThreadStart& start = StartThread);

// The same with the types written out: `work` does a character's work and
// may run on another thread; it reads only the entry it is given and
// touches the disk only through the `Folder` it is handed, made from `fs`
// for the characters of one folder and shared by them (then dropped): a
// FolderCacheFileSystem, or a type holding one and whatever else a
// folder's characters share. `deliver` runs on the calling thread with the
// entry and what work returned: it makes the observer calls of that
// character and returns its outcome.
template <typename Done, typename Folder = FolderCacheFileSystem>
void WalkSelectedOnThreads(
    FileSystem& fs, std::vector<CharacterEntry>& entries, RunObserver& observer,
    BatchResult& result, int32_t threads, WalkPace pace,
    const std::function<Done(const CharacterEntry&, Folder&)>& work,
    const std::function<CharacterOutcome(CharacterEntry&, Done&)>& deliver,
    const ThreadStart& start = StartThread) {
  using WorkFn = std::function<Done(const CharacterEntry&, Folder&)>;
  using DeliverFn = std::function<CharacterOutcome(CharacterEntry&, Done&)>;
  struct Held : WalkWork::Finished {
    explicit Held(Done done) : done(std::move(done)) {}
    Done done;
  };
  struct HeldFolder : WalkWork::FolderWork {
    HeldFolder(FileSystem& fs, const WorkFn& work) : folder(fs), work(work) {}
    std::unique_ptr<WalkWork::Finished> Work(
        const CharacterEntry& entry) override {
      return std::make_unique<Held>(work(entry, folder));
    }
    Folder folder;
    const WorkFn& work;
  };
  struct Typed : WalkWork {
    Typed(FileSystem& fs, const WorkFn& work, const DeliverFn& deliver)
        : fs(fs), work(work), deliver(deliver) {}
    std::unique_ptr<FolderWork> BeginFolder() override {
      return std::make_unique<HeldFolder>(fs, work);
    }
    CharacterOutcome Deliver(CharacterEntry& entry,
                             Finished& finished) override {
      return deliver(entry, static_cast<Held&>(finished).done);
    }
    FileSystem& fs;
    const WorkFn& work;
    const DeliverFn& deliver;
  };
  Typed typed(fs, work, deliver);
  WalkSelectedOnThreads(fs, entries, observer, result, threads, pace, typed,
                        start);
}

}  // namespace zendri

#endif  // ZENDRI_ENGINE_CHARACTER_WALK_H_
