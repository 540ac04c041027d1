// The small interface through which a batch run talks to whoever started it:
// the main window, the command line, or a test. Every call comes from the
// thread that runs the batch.
#ifndef ZENDRI_ENGINE_RUN_OBSERVER_H_
#define ZENDRI_ENGINE_RUN_OBSERVER_H_

#include <cstdint>
#include <string_view>

#include "engine/outcome.h"

namespace zendri {

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // The status line and the bar for the character in hand: "Status: Patching
  // (" + name + ")" and done / total as a percentage.
  virtual void OnProgress(int32_t /*done*/, int32_t /*total*/,
                          std::string_view /*shown_name*/) {}
  // Any other status text the run shows ("Loading Patches", the summary).
  virtual void OnStatusText(std::string_view /*text*/) {}
  // One character finished; `index` is its position in the character list.
  virtual void OnCharacterDone(size_t /*index*/,
                               const CharacterOutcome& /*outcome*/) {}
  // A new line of the state-number mismatch list.
  virtual void OnStateMismatch(std::string_view /*line*/) {}
  // The missing-move report after a line was added (the whole report text).
  virtual void OnMissingMoves(std::string_view /*report*/) {}
  // The Tag Def Files text after a line was added (the whole text).
  virtual void OnTagDefFiles(std::string_view /*text*/) {}
  // Called often during long work so a window can repaint and take clicks.
  virtual void Yield() {}
  // Read between characters: true ends the run after the character in hand.
  virtual bool StopRequested() { return false; }
};

}  // namespace zendri

#endif  // ZENDRI_ENGINE_RUN_OBSERVER_H_
