/*
 * Builds the text of a trial from its plan and results and returns it as strings; nothing is
 * printed here, so the caller decides where it goes. The functions share no state and follow the
 * course of a trial: the folder and warnings first, then a start line and a result block per
 * match, then the closing lines. Verdicts are read from the results, not worked out here.
 */
#include "trial/trial_report.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace zendri {

namespace {

// Takes every second player from index `side`, since odd players (even indexes) are team 1 and
// even ones team 2: of {a, b, c, d}, side 0 gives "a + c" and side 1 gives "b + d". A side without
// players gives "".
std::string Joined(const std::vector<std::string>& players, size_t side) {
  std::string text;
  for (size_t i = side; i < players.size(); i += 2) {
    if (!text.empty()) text += " + ";
    text += players[i];
  }
  return text;
}

std::string Percent(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f%%", value);
  return text;
}

}  // namespace

std::string ScratchFolderText(const std::string& path) {
  return "scratch folder: " + path + '\n';
}

std::string WarningText(const std::string& text) {
  return "warning: " + text + '\n';
}

std::string MatchStartText(const MatchPlan& plan) {
  std::ostringstream out;
  out << "match " << plan.number << ": " << plan.title << " ("
      << Joined(plan.players, 0) << " vs " << Joined(plan.players, 1) << ")\n";
  return out.str();
}

std::string MatchResultText(const MatchResult& match) {
  std::ostringstream out;
  // Without a started engine the counts hold only their defaults, so the reason stands alone and
  // no count lines follow.
  if (!match.started) {
    out << "  engine: did not run: " << match.problem << '\n';
    return out.str();
  }
  const MatchCounts& counts = match.counts;
  const size_t expected = match.plan.players.size();
  out << "  loaded cleanly: " << (match.LoadedCleanly() ? "yes" : "no");
  if (counts.players_seen.size() != expected) {
    out << " (the probe saw " << counts.players_seen.size() << " of "
        << expected << " players)";
  }
  // The exit status is told only when the engine ended by itself; the three other endings have
  // their own lines below.
  if (!match.timed_out && !match.stopped && !match.ended_on_error &&
      match.exit_code != 0) {
    out << " (the engine ended with status " << match.exit_code << ")";
  }
  out << '\n';
  if (match.timed_out) {
    out << "  stopped: the match was still running after the time limit "
           "(--timeout gives it longer)\n";
  }
  if (match.stopped) out << "  stopped: asked to stop; the engine was ended\n";
  if (match.ended_on_error) {
    out << "  ended at once: the engine reported an error\n";
  }
  for (const std::string& line : match.errors) {
    out << "  engine error: \"" << line << "\"\n";
  }
  for (const std::string& line : match.warnings) {
    out << "  engine: \"" << line << "\"\n";
  }
  if (!match.engine_log.empty()) {
    out << "  engine log: " << match.engine_log << '\n';
  }
  out << "  round ended: " << (counts.rounds_ended > 0 ? "yes" : "no") << " ("
      << counts.rounds_ended
      << (counts.rounds_ended == 1 ? " round" : " rounds") << ")\n";
  out << "  tag-outs: " << counts.tag_outs << " (super "
      << counts.super_tag_outs << "), tag-ins: " << counts.tag_ins
      << ", assists: " << counts.assists
      << ", knock-out entries: " << counts.knockout_entries << '\n';
  out << "  partners on the field together: " << counts.both_on_field_ticks
      << " ticks, re-entries after the round: " << counts.re_entries
      << ", opponents facing away: " << Percent(counts.FacingAwayPercent())
      << " of " << counts.idle_ticks << " idle ticks";
  // -1 means no reference match, while 0 is a real share and is shown as 0.0%.
  if (match.reference_facing_percent >= 0) {
    out << " (plain Simul: " << Percent(match.reference_facing_percent) << ")";
  }
  out << '\n';
  if (!match.picture_path.empty()) {
    out << "  timeline: " << match.picture_path << '\n';
  }
  for (const std::string& note : match.notes) {
    out << "  note: " << note << '\n';
  }
  if (match.passed()) {
    out << "  match passed\n";
  } else {
    for (const std::string& failure : match.failures) {
      out << "  failed: " << failure << '\n';
    }
  }
  return out.str();
}

std::string TrialEndText(const TrialResult& trial) {
  std::string text;
  for (const std::string& failure : trial.failures) {
    text += "failed: " + failure + '\n';
  }
  // A stop outranks the verdict, so a stopped trial reads neither passed nor failed; its failures
  // so far are still listed above.
  if (trial.stopped) return text + "trial stopped\n";
  return text + (trial.passed() ? "trial passed\n" : "trial failed\n");
}

}  // namespace zendri
