// A run observer for tests: records every call of a batch run in order, and
// asks to stop once a chosen number of characters is done.
#ifndef ZENDRI_TESTS_SUPPORT_RECORDING_OBSERVER_H_
#define ZENDRI_TESTS_SUPPORT_RECORDING_OBSERVER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/outcome.h"
#include "engine/run_observer.h"

namespace zendri::testing {

class RecordingObserver : public RunObserver {
 public:
  // StopRequested() turns true once this many characters are done
  // (0: never).
  int stop_after = 0;

  // One line per call: "progress 1/3 Kai", "status Loading Patches",
  // "done 2", "mismatch ...", "missing", "tagdefs", "yield", "stop?".
  std::vector<std::string> calls;
  std::vector<CharacterOutcome> outcomes;
  std::vector<int32_t> percents_done;  // the done of each OnProgress
  std::string last_status;
  std::string tag_def_files;
  std::string missing_moves;
  std::vector<std::string> mismatches;

  void OnProgress(int32_t done, int32_t total,
                  std::string_view shown_name) override {
    calls.push_back("progress " + std::to_string(done) + "/" +
                    std::to_string(total) + " " + std::string(shown_name));
    percents_done.push_back(done);
  }
  void OnStatusText(std::string_view text) override {
    calls.push_back("status " + std::string(text));
    last_status = std::string(text);
  }
  void OnCharacterDone(size_t index, const CharacterOutcome& outcome) override {
    calls.push_back("done " + std::to_string(index));
    outcomes.push_back(outcome);
  }
  void OnStateMismatch(std::string_view line) override {
    calls.push_back("mismatch " + std::string(line));
    mismatches.push_back(std::string(line));
  }
  void OnMissingMoves(std::string_view report) override {
    calls.push_back("missing");
    missing_moves = std::string(report);
  }
  void OnTagDefFiles(std::string_view text) override {
    calls.push_back("tagdefs");
    tag_def_files = std::string(text);
  }
  void Yield() override { calls.push_back("yield"); }
  bool StopRequested() override {
    return stop_after > 0 && static_cast<int>(outcomes.size()) >= stop_after;
  }
};

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_RECORDING_OBSERVER_H_
