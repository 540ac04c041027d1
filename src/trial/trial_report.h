// The trial told in words, a line at a time, as the command line prints it
// and the window shows it.
#ifndef ZENDRI_TRIAL_TRIAL_REPORT_H_
#define ZENDRI_TRIAL_TRIAL_REPORT_H_

#include <string>

#include "trial/trial.h"

namespace zendri {

// "scratch folder: PATH" and "warning: TEXT", each with its newline: what
// the trial tells before its matches. Pure.
std::string ScratchFolderText(const std::string& path);
std::string WarningText(const std::string& text);

// "match 2: patched against unpatched (a + b vs c + d)", with its newline.
// Pure.
std::string MatchStartText(const MatchPlan& plan);

// What a match showed, each line indented by two spaces and ended by a
// newline: whether everything loaded cleanly, the engine's errors and
// warnings quoted, the counts, the timeline picture's path, the notes, and
// "match passed" or every reason it failed. Pure.
std::string MatchResultText(const MatchResult& match);

// The trial's last lines: its own failures, then "trial passed", "trial
// failed" or "trial stopped". Pure.
std::string TrialEndText(const TrialResult& trial);

}  // namespace zendri

#endif  // ZENDRI_TRIAL_TRIAL_REPORT_H_
