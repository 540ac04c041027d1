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
  return "failed";
}

}  // namespace zendri
