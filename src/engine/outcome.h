// What happened to one character in a patch or un-patch run. The engine
// returns it; the window and the command line only show it.
#ifndef ZENDRI_ENGINE_OUTCOME_H_
#define ZENDRI_ENGINE_OUTCOME_H_

#include <string>
#include <string_view>

namespace zendri {

enum class OutcomeKind { kPatched, kUnpatched, kSkipped, kFailed };

struct CharacterOutcome {
  std::string def_path;
  OutcomeKind kind = OutcomeKind::kSkipped;
  // Why it was skipped or failed, naming the file and the problem; for a
  // patched or un-patched character a warning, or "".
  std::string reason;

  bool done() const {
    return kind == OutcomeKind::kPatched || kind == OutcomeKind::kUnpatched;
  }
};

// "patched", "unpatched", "skipped" or "failed".
std::string_view OutcomeName(OutcomeKind kind);

// A line of a run's report, as the window and the command line show it:
// "<label>: <def path>: <reason>". The label is OutcomeName or "warning";
// the front end passes the path and the reason as it shows text.
std::string OutcomeReportLine(std::string_view label, std::string_view def_path,
                              std::string_view reason);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_OUTCOME_H_
