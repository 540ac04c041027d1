// What `patch` and `unpatch` share: choosing the characters of a character
// directory by their definition paths, the progress line on a terminal, and
// printing a run's result as text or as one JSON object.
#ifndef ZENDRI_CLI_BATCH_OUTPUT_H_
#define ZENDRI_CLI_BATCH_OUTPUT_H_

#include <iosfwd>
#include <string>
#include <vector>

#include "characters/character_definition.h"
#include "cli/command.h"
#include "engine/batch_run.h"
#include "engine/run_observer.h"

namespace zendri {

// The characters of `directory` (found as `scan` finds them, with the
// stored name setting; the recent directories are left alone), with those
// selected whose definition, written relative to `directory` with `/`
// (kfm/kfm.def), is among `defs`, or all of them when `defs` is empty.
// Each DEF that names no character is printed on the error stream.
// The directory is made absolute first, so the paths shown are full paths.
struct CharacterSelection {
  std::vector<CharacterEntry> entries;
  int unknown_defs = 0;
};
Result<CharacterSelection> SelectCharacters(
    CommandContext& context, const std::string& directory,
    const std::vector<std::string>& defs);

// Draws "[ 13%] Status: Patching (name)" over one line of the error stream
// while a run goes, when that stream is a terminal; prints nothing
// otherwise. The line is cleared when the run ends.
class TerminalProgress : public RunObserver {
 public:
  explicit TerminalProgress(CommandContext& context) : context_(context) {}
  ~TerminalProgress() override;

  void OnProgress(int32_t done, int32_t total,
                  std::string_view shown_name) override;

 private:
  CommandContext& context_;
  bool drawn_ = false;
};

// Prints `result`: as one JSON object when `json`, else the Tag Def Files
// text, the mismatch lines, the missing-move report, one line per skipped or
// failed character and per warning, and the summary last. Texts that are
// not UTF-8 get U+FFFD in JSON; text output keeps the bytes.
void PrintBatchResult(std::ostream& out, const BatchResult& result, bool json);

// 0 when every selected character was done and every DEF was known, else 1.
int BatchExitStatus(const BatchResult& result, int unknown_defs);

}  // namespace zendri

#endif  // ZENDRI_CLI_BATCH_OUTPUT_H_
