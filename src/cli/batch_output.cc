/*
 * Carries a run over a character directory from the typed arguments to the exit status.
 * RunBatchCommand selects the characters, hands them to the caller's runner with a
 * TerminalProgress, prints the result and picks the status. The progress object asks StopOnSignals
 * whether to stop, and the same state is read again after the run to tell a stopped run from a
 * finished one. Results go to the output stream, while progress, warnings and failures go to the
 * error stream, so JSON output stays parseable.
 */
#include "cli/batch_output.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>
#include <system_error>
#include <utility>

#include "characters/character_scan.h"
#include "cli/exit_codes.h"
#include "cli/stop_signals.h"
#include "foundation/display_text.h"
#include "foundation/folder_lock.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace zendri {
namespace {

// kfm/kfm.def for <directory>/kfm/kfm.def: the scan looks one folder deep.
std::string RelativeDef(const std::string& def_path) {
  return FileNameOfPath(FolderOfPath(def_path)) + "/" +
         FileNameOfPath(def_path);
}

// Lets a Windows user type kfm\kfm.def and still match the slash form RelativeDef builds.
// Elsewhere a backslash is an ordinary character in a file name and must stay.
std::string SlashForm(std::string def) {
#ifdef _WIN32
  for (char& c : def) {
    if (c == '\\') c = '/';
  }
#endif
  return def;
}

void PrintLines(std::ostream& out, std::string_view text) {
  for (std::string_view line : SplitLines(text)) out << line << '\n';
}

}  // namespace

std::string AbsoluteDirectory(const std::string& directory) {
  const std::filesystem::path given(directory);
  if (directory.empty() || given.is_absolute()) return directory;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(given, error);
  if (error) return directory;
  // With /home/u/mugen as working folder, ../chars/ becomes /home/u/mugen/../chars/, then
  // /home/u/chars/, and the loop below drops the last separator. The size test keeps a bare root
  // from becoming empty.
  std::string full = absolute.lexically_normal().string();
  while (full.size() > 1 && IsPathSeparator(full.back())) full.pop_back();
  return full;
}

Result<CharacterSelection> SelectCharacters(
    CommandContext& context, const std::string& directory,
    const std::vector<std::string>& defs) {
  Result<std::vector<CharacterEntry>> found =
      FindCharacters(context.fs, AbsoluteDirectory(directory),
                     StoredNameDisplayOption(context.fs, context.ConfigPath()));
  if (!found.ok()) return found.status();
  CharacterSelection selection;
  selection.entries = std::move(found).value();
  if (defs.empty()) {
    for (CharacterEntry& entry : selection.entries) entry.selected = true;
    return selection;
  }
  // An unknown DEF does not end the selection: it is reported and counted, the others still run,
  // and the count later makes BatchExitStatus return kExitProblem.
  for (const std::string& def : defs) {
    const std::string wanted = SlashForm(def);
    bool known = false;
    // The loop goes on after a match, so every entry that fits the DEF is selected.
    for (CharacterEntry& entry : selection.entries) {
      // A folder that could not be listed stands for every definition in
      // it (its def_path ends in a separator).
      const bool unlisted_folder =
          !entry.problem.empty() && FileNameOfPath(entry.def_path).empty();
      // The closing slash matters: for an unlisted folder kfm the part is kfm/, which fits
      // kfm/other.def but not kfm2/kfm2.def.
      const std::string folder_part =
          FileNameOfPath(FolderOfPath(entry.def_path)) + "/";
      if (RelativeDef(entry.def_path) == wanted ||
          (unlisted_folder && wanted.starts_with(folder_part))) {
        entry.selected = true;
        known = true;
      }
    }
    if (!known) {
      ++selection.unknown_defs;
      context.err << def << ": no character of " << directory
                  << " has this definition\n";
    }
  }
  return selection;
}

TerminalProgress::~TerminalProgress() {
  // Returns to the start of the line and erases it, so later output does not land on the remains
  // of the progress text.
  if (drawn_) context_.err << "\r\x1b[K" << std::flush;
}

bool TerminalProgress::StopRequested() { return StopOnSignals::Requested(); }

void TerminalProgress::OnProgress(int32_t done, int32_t total,
                                  std::string_view shown_name) {
  // Leaves before drawn_ is set, so the destructor writes no escape codes into a redirected stream
  // either.
  if (!context_.stderr_is_terminal) return;
  std::string percent = std::to_string(ProgressPercent(done, total));
  while (percent.size() < 3) percent.insert(percent.begin(), ' ');
  // The old line is erased first because a shorter name would leave the tail of a longer one. The
  // percentage is padded to three places (7 gives two blanks and 7), so the text after it does not
  // shift. With no newline written, the flush makes the line appear at once.
  context_.err << "\r\x1b[K[" << percent << "%] Status: Patching ("
               << DisplayText(shown_name) << ")" << std::flush;
  drawn_ = true;
}

void PrintBatchResult(std::ostream& out, const BatchResult& result, bool json) {
  if (json) {
    // Keys in the documented order; every text made valid UTF-8, which JSON
    // requires.
    nlohmann::ordered_json object;
    object["summary"] = Utf8OrReplacement(result.summary);
    object["tagDefFiles"] = Utf8OrReplacement(result.tag_def_files);
    nlohmann::ordered_json mismatches = nlohmann::ordered_json::array();
    for (const std::string& line : result.mismatches) {
      mismatches.push_back(Utf8OrReplacement(line));
    }
    object["mismatches"] = std::move(mismatches);
    object["missingMoves"] = Utf8OrReplacement(result.missing_moves);
    nlohmann::ordered_json characters = nlohmann::ordered_json::array();
    for (const CharacterOutcome& outcome : result.outcomes) {
      nlohmann::ordered_json character;
      character["defPath"] = Utf8OrReplacement(outcome.def_path);
      character["outcome"] = std::string(OutcomeName(outcome.kind));
      character["reason"] = Utf8OrReplacement(outcome.reason);
      characters.push_back(std::move(character));
    }
    object["characters"] = std::move(characters);
    // The block of tag states the whole run shares; null when each
    // character got numbers of its own, or none were numbered.
    nlohmann::ordered_json tag_states = nullptr;
    // Assigning by key turns the null into an object. Without a shared block it stays null, so the
    // tagStates key is present either way.
    if (result.tag_states) {
      tag_states["first"] = result.tag_states->first;
      tag_states["last"] = result.tag_states->last;
      nlohmann::ordered_json used_by = nlohmann::ordered_json::array();
      for (const std::string& name : result.tag_states->used_by) {
        used_by.push_back(Utf8OrReplacement(name));
      }
      tag_states["usedBy"] = std::move(used_by);
      tag_states["line"] = Utf8OrReplacement(result.tag_states_line);
    }
    object["tagStates"] = std::move(tag_states);
    // By default dump throws on text that is not valid UTF-8, so a new text field needs
    // Utf8OrReplacement like those above.
    out << object.dump(2) << '\n';
    return;
  }
  if (!result.tag_states_line.empty()) {
    out << result.tag_states_line << '\n';
  }
  PrintLines(out, result.tag_def_files);
  for (const std::string& line : result.mismatches) out << line << '\n';
  PrintLines(out, result.missing_moves);
  for (const CharacterOutcome& outcome : result.outcomes) {
    // A character done without remarks gets no line of its own in text, though JSON lists it. One
    // that was done but has a reason is shown as a warning.
    if (outcome.done() && outcome.reason.empty()) continue;
    const std::string_view label =
        outcome.done() ? "warning" : OutcomeName(outcome.kind);
    out << OutcomeReportLine(label, outcome.def_path, outcome.reason) << '\n';
  }
  out << result.summary << '\n';
}

int BatchExitStatus(const BatchResult& result, int unknown_defs) {
  // Both counts must agree with total: with total 3, done 2 gives kExitProblem, and so does done 3
  // with only two outcomes recorded.
  const bool all_done =
      result.done == result.total &&
      static_cast<int32_t>(result.outcomes.size()) == result.total;
  return all_done && unknown_defs == 0 ? kExitOk : kExitProblem;
}

// The parser keeps references into args, so args must outlive the parse. CHARDIR is added before
// DEF because positional words are filled in that order: the first is the directory, the rest are
// definitions.
void AddBatchArguments(CommandOptions& command, BatchArguments& args) {
  command.AddFlag("--json", args.json, "Print one JSON object");
  command
      .Add("CHARDIR", args.directory,
           "The character directory: the folder that holds one "
           "folder per character")
      .Required();
  command.Add("DEF", args.defs,
              "Only these characters: definitions relative to "
              "CHARDIR, such as kfm/kfm.def");
}

int RunBatchCommand(CommandContext& context, const BatchArguments& args,
                    const BatchRunner& run) {
  Result<CharacterSelection> selection =
      SelectCharacters(context, args.directory, args.defs);
  if (!selection.ok()) {
    PrintFailure(context.err, selection.status());
    return kExitRefused;
  }
  // Lives until the function returns, so it covers both the run and the Requested() test after it.
  const StopOnSignals stop_on_signals;
  Result<BatchResult> result = [&] {
    // The progress line is cleared before anything else is printed.
    TerminalProgress progress(context);
    return run(selection->entries, progress);
  }();
  if (!result.ok()) {
    PrintFailure(context.err, result.status());
    return RefusedRunExit(result.status());
  }
  if (!result->patch_setting.ok()) {
    context.err << "warning: the patch was not stored as the last one "
                   "used: "
                << result->patch_setting.message() << '\n';
  }
  PrintBatchResult(context.out, *result, args.json);
  // Tested after the result is printed, so a stopped run still shows what was done. A signal that
  // came too late for the run to notice also gives kExitStopped.
  if (result->stopped || StopOnSignals::Requested()) {
    context.err << "zendri-cli: stopped on request; the characters not yet "
                   "reached were not touched\n";
    return kExitStopped;
  }
  return BatchExitStatus(*result, selection->unknown_defs);
}

}  // namespace zendri
