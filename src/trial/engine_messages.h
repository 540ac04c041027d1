// What the engine says on its console and in its log, sorted: errors (a
// character's or the game's file that does not compile, a crash) end a
// match at once; warnings are quoted; the sound system's complaints about a
// sound server or card the machine does not have are left out.
#ifndef ZENDRI_TRIAL_ENGINE_MESSAGES_H_
#define ZENDRI_TRIAL_ENGINE_MESSAGES_H_

#include <string>
#include <string_view>
#include <vector>

namespace zendri {

enum class EngineLineKind { kOrdinary, kHarmless, kWarning, kError };

// What one line (trimmed or not) of the engine's output or log is. Pure.
EngineLineKind ClassifyEngineLine(std::string_view line);

struct EngineMessages {
  std::vector<std::string> errors;    // trimmed, in order
  std::vector<std::string> warnings;  // trimmed, in order
};
// The errors and warnings among the lines of `output`. Pure.
EngineMessages SortEngineMessages(std::string_view output);

}  // namespace zendri

#endif  // ZENDRI_TRIAL_ENGINE_MESSAGES_H_
