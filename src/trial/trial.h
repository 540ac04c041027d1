// A patch tried in a real engine: the chosen characters are copied into a
// scratch game folder and patched there, and quick Simul matches are run
// from the engine's command line, Zendri's probe watching every player each
// tick. Each match is one scenario a player meets (a patched team against
// an unpatched one or a patched one, a team of a patched and an unpatched
// character, a team of three, a human point that stands idle), after a
// plain Simul match to read the others against; each is counted and drawn
// as a timeline picture. The user's game folder and characters are
// only read.
#ifndef ZENDRI_TRIAL_TRIAL_H_
#define ZENDRI_TRIAL_TRIAL_H_

#include <string>
#include <vector>

#include "engine/patch_character.h"
#include "foundation/file_system.h"
#include "foundation/status.h"
#include "trial/match_counts.h"

namespace zendri {

struct TrialOptions {
  std::string engine;       // the engine's program
  std::string game_folder;  // its game folder (data, font, stages, ...)
  // One or two character definitions; one makes partners of two copies of
  // the same character.
  std::vector<std::string> defs;
  // A new or empty folder for the trial's files; "" for a new one in the
  // system's temporary folder.
  std::string scratch_folder;
  int timeout_seconds = 300;  // per match
  int rounds = 2;             // rounds a team needs to win
  int ai_level = 8;           // of every AI-controlled player
  std::string stage;          // as the engine's -s takes it; "" any
  // How many times faster than real time the engine plays (every tick is
  // still sampled); 1 for real time.
  int speed = 4;
};

// One match of the trial: who plays where.
struct MatchPlan {
  int number = 0;     // 1, 2, ...
  int of = 0;         // how many matches the trial plays
  std::string title;  // the scenario, e.g. "team of three"
  // Player p's definition (relative to the scratch's chars) at p - 1; odd
  // players are team 1, even ones team 2.
  std::vector<std::string> players;
  std::vector<bool> ai;  // AI-controlled, per player
  MatchTeams teams;
  bool expects_tags = true;  // fails without a tag-out and a tag-in
  // Played with the engine's LoseSimul off, so a knocked-out human point
  // hands over to its partner; the match fails when it does not.
  bool human_point_hands_over = false;
};

struct MatchResult {
  MatchPlan plan;
  bool started = false;
  std::string problem;  // why the engine could not run
  bool timed_out = false;
  bool stopped = false;         // the trial was asked to stop
  bool ended_on_error = false;  // an engine error ended it at once
  int exit_code = -1;
  std::vector<std::string> errors;    // the engine's, quoted
  std::vector<std::string> warnings;  // the engine's, quoted
  MatchCounts counts;
  std::string picture_path;   // the timeline; "" when none was written
  std::string engine_output;  // the engine's console output, kept
  std::string engine_log;     // the engine's own log, kept; "" for none
  // The facing-away share of the plain Simul match played first, to read
  // this one's against; -1 when there is none.
  double reference_facing_percent = -1;
  std::vector<std::string> notes;     // advice that does not fail the match
  std::vector<std::string> failures;  // why the match failed, one a line

  bool LoadedCleanly() const;
  bool passed() const { return failures.empty(); }
};

// Told what happens while a trial runs, from the thread that runs it.
class TrialObserver {
 public:
  virtual ~TrialObserver() = default;
  virtual void OnScratchFolder(const std::string& /*path*/) {}
  // A character patched with a warning, or other news before the matches.
  virtual void OnWarning(const std::string& /*text*/) {}
  virtual void OnMatchStart(const MatchPlan& /*plan*/) {}
  virtual void OnMatchDone(const MatchResult& /*result*/) {}
  // Asked about ten times a second while a match runs and between matches:
  // true ends the running engine and the trial (what was seen is kept).
  virtual bool StopRequested() { return false; }
};

struct TrialResult {
  std::string scratch_folder;
  // Why the trial failed before or beside its matches (partners whose tag
  // states differ), one a line.
  std::vector<std::string> failures;
  std::vector<MatchResult> matches;
  bool stopped = false;

  bool passed() const;
};

// Runs the trial. Refused, before any match, with a Status naming the
// file: the engine, the game folder or a definition missing, more than two
// definitions, a scratch folder that is not new or empty, a character that
// could not be patched, a scratch game that could not be made.
Result<TrialResult> RunTrial(FileSystem& fs, const LoadedPatch& patch,
                             const TrialOptions& options,
                             TrialObserver& observer);

// The matches of a trial for characters whose definitions, relative to the
// scratch's chars, are `plain` and `tagged` (one entry each for both
// fighters; the same character twice when only one was given), with their
// tag states. Pure.
struct TrialFighter {
  std::string plain;   // e.g. kfm/kfm.def
  std::string tagged;  // e.g. kfm/kfm_tag.def
  TagStates states;
};
std::vector<MatchPlan> PlanMatches(const TrialFighter& first,
                                   const TrialFighter& second);

}  // namespace zendri

#endif  // ZENDRI_TRIAL_TRIAL_H_
