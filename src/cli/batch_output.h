// What `patch` and `unpatch` share (and `scan`, the absolute directory):
// choosing the characters of a character directory by their definition
// paths, the progress line on a terminal, and printing a run's result as
// text or as one JSON object.
#ifndef ZENDRI_CLI_BATCH_OUTPUT_H_
#define ZENDRI_CLI_BATCH_OUTPUT_H_

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "characters/character_definition.h"
#include "cli/command.h"
#include "cli/command_options.h"
#include "engine/batch_run.h"
#include "engine/run_observer.h"

namespace zendri {

// `directory` made absolute and lexically normal, without a trailing
// separator. The recent directories are shared with the window, which starts
// from a folder of its own: a relative path stored there would lead
// elsewhere. A path given in full, or one that cannot be made absolute, is
// returned exactly as typed. Does not touch the disk beyond reading the
// working folder.
std::string AbsoluteDirectory(const std::string& directory);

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
  // True once Ctrl+C, SIGTERM or SIGHUP came (StopOnSignals).
  bool StopRequested() override;

 private:
  CommandContext& context_;
  bool drawn_ = false;
};

// Prints `result`: as one JSON object when `json`, else the run's tag-states
// line (when there is one), the Tag Def Files text, the mismatch lines, the
// missing-move report, one line per skipped or failed character and per
// warning, and the summary last. Texts that are not UTF-8 get U+FFFD in JSON;
// text output keeps the bytes.
void PrintBatchResult(std::ostream& out, const BatchResult& result, bool json);

// 0 when every selected character was done and every DEF was known, else 1.
int BatchExitStatus(const BatchResult& result, int unknown_defs);

// What a run over a character directory is given on the command line.
struct BatchArguments {
  bool json = false;
  std::string directory;
  std::vector<std::string> defs;
};

// Adds --json, CHARDIR (required) and DEF... to `command`, stored in `args`.
void AddBatchArguments(CommandOptions& command, BatchArguments& args);

// Runs `run` over the characters `args` selects (see SelectCharacters) with
// the terminal progress line, then prints the result (a warning first when
// the patch setting was not stored) and returns BatchExitStatus. A failed
// selection is printed and gives kExitRefused; a failed run is printed and
// gives RefusedRunExit(status) (kExitRefused too when another run is
// working on the directory). Touches the disk only through `run` and the
// scan. While the run goes, Ctrl+C, SIGTERM and SIGHUP stop it after the
// character in hand (StopOnSignals); the result is printed and the status
// is kExitStopped.
using BatchRunner = std::function<Result<BatchResult>(
    std::vector<CharacterEntry>& entries, RunObserver& progress)>;
int RunBatchCommand(CommandContext& context, const BatchArguments& args,
                    const BatchRunner& run);

}  // namespace zendri

#endif  // ZENDRI_CLI_BATCH_OUTPUT_H_
