#include "trial/engine_messages.h"

#include <cctype>

#include "foundation/text.h"

namespace zendri {

namespace {

// "chars/x/x.cns:263: Nothing assigned": a file of the game or of a
// character named with a line number, as the engine reports a file it
// cannot compile.
bool NamesAFileLine(std::string_view lower) {
  for (std::string_view ending :
       {".cns:", ".st:", ".cmd:", ".air:", ".def:", ".zss:", ".lua:", ".st0:",
        ".st1:", ".st2:", ".st3:", ".st4:", ".st5:", ".st6:", ".st7:", ".st8:",
        ".st9:"}) {
    const size_t at = lower.find(ending);
    if (at == std::string_view::npos) continue;
    const size_t digits = at + ending.size();
    if (digits < lower.size() &&
        std::isdigit(static_cast<unsigned char>(lower[digits]))) {
      return true;
    }
  }
  return false;
}

}  // namespace

EngineLineKind ClassifyEngineLine(std::string_view line) {
  const std::string lower = ToLowerAscii(TrimBlanks(line, kAsciiSpaces));
  if (lower.empty()) return EngineLineKind::kOrdinary;
  // A machine without a sound server or card: the engine plays on silent.
  for (std::string_view word :
       {"alsa lib", "cannot connect to server socket", "jack server", "jackshm",
        "jack_client", "pulseaudio", "pa_context", "pulse audio",
        "cannot connect to server request channel", "alsa:", "libasound",
        "no sound device", "failed to open audio"}) {
    if (Contains(lower, word)) return EngineLineKind::kHarmless;
  }
  if (NamesAFileLine(lower)) return EngineLineKind::kError;
  for (std::string_view word :
       {"panic", "error", "fatal", "nothing assigned", "invalid data",
        "failed to compile", "failed to load", "runtime error",
        "segmentation fault", "stack traceback"}) {
    if (Contains(lower, word)) return EngineLineKind::kError;
  }
  for (std::string_view word :
       {"warning", "fail", "invalid", "unable", "not found", "no such"}) {
    if (Contains(lower, word)) return EngineLineKind::kWarning;
  }
  return EngineLineKind::kOrdinary;
}

EngineMessages SortEngineMessages(std::string_view output) {
  EngineMessages messages;
  for (std::string_view line : SplitLines(output)) {
    const std::string_view trimmed = TrimBlanks(line, kAsciiSpaces);
    switch (ClassifyEngineLine(trimmed)) {
      case EngineLineKind::kError:
        messages.errors.emplace_back(trimmed);
        break;
      case EngineLineKind::kWarning:
        messages.warnings.emplace_back(trimmed);
        break;
      case EngineLineKind::kOrdinary:
      case EngineLineKind::kHarmless:
        break;
    }
  }
  return messages;
}

}  // namespace zendri
