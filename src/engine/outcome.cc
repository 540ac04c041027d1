/*
 * Maps an outcome kind to a fixed word and joins caller-supplied texts into a report line, keeping
 * no state.
 */
#include "engine/outcome.h"

namespace zendri {

std::string_view OutcomeName(OutcomeKind kind) {
  switch (kind) {
    case OutcomeKind::kPatched:
      return "patched";
    case OutcomeKind::kUnpatched:
      return "unpatched";
    case OutcomeKind::kSkipped:
      return "skipped";
    case OutcomeKind::kFailed:
      return "failed";
  }
  // Reached only when a cast produced a value outside the four enumerators; it then reads as a
  // failure.
  return "failed";
}

std::string OutcomeReportLine(std::string_view label, std::string_view def_path,
                              std::string_view reason) {
  std::string line(label);
  line += ": ";
  line += def_path;
  line += ": ";
  line += reason;
  return line;
}

}  // namespace zendri
