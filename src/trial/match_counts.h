// What happened in one match, counted from the probe's samples: the tags,
// the assists and the knock-outs, and the faults a player would see (both
// partners on the field at once, a partner that keeps coming back after the
// round is over, opponents turned away from every fighter on screen), with
// the events and field time the timeline picture draws.
#ifndef ZENDRI_TRIAL_MATCH_COUNTS_H_
#define ZENDRI_TRIAL_MATCH_COUNTS_H_

#include <cstdint>
#include <map>
#include <vector>

#include "trial/probe.h"
#include "trial/tag_states.h"

namespace zendri {

// Who plays in a match, by player number (1..8; odd players are team 1,
// even ones team 2). A player with `states` is patched; one without is
// not, and counts nothing of the tag system.
struct MatchPlayer {
  bool patched = false;
  TagStates states;
};
using MatchTeams = std::map<int, MatchPlayer>;

// One thing the timeline marks.
struct MatchEvent {
  enum class Kind {
    kTagOut,
    kSuperTagOut,
    kTagIn,
    kAssist,
    kKnockOut,
    kKnockOutEntry,
    kReEntry,  // a tag-in after the round is over, beyond the first
    kRoundEnd,
  };
  int64_t tick = 0;
  int player = 0;  // 0 for a round's end
  Kind kind = Kind::kTagOut;
};

// A stretch of ticks in which a player was on the field (alive, not made
// invisible, not in the tag system's wait), [from, to].
struct FieldSpan {
  int player = 0;
  int64_t from = 0;
  int64_t to = 0;
};

//   tag-out          a player enters the tag-out or super tag-out state;
//   tag-in           it enters the tag-in state from the wait while its
//                    partner is alive in a running round, or the super
//                    tag-in state;
//   assist           it enters the assist run;
//   knock-out entry  it enters the tag-in state after a team mate was
//                    knocked out in this round that no partner has come in
//                    for yet.
//   both on field    ticks of a running round (round states 0 to 2, after
//                    its first tick) in which a team whose players are all
//                    patched has two or more of them alive, visible and
//                    out of the wait, none of them tagging or assisting (an
//                    assist lasts from its start until the helper waits
//                    again);
//   hidden           ticks of a running round a patched player of a mixed
//                    team (patched beside unpatched) spends in the wait or
//                    invisible: such a team should fight as in plain Simul;
//   re-entries       tag-ins after the round is over, beyond each player's
//                    first in that round (its win pose);
//   facing away      of the ticks an opponent of a patched team (in a
//                    match without one, any player) stands idle (state 0
//                    with control) in a running round, those in which it
//                    faces away from every enemy on the field.
struct MatchCounts {
  int tag_outs = 0;
  int super_tag_outs = 0;  // among tag_outs
  int tag_ins = 0;
  int assists = 0;
  int knockout_entries = 0;
  int knockouts = 0;  // players seen going from alive to knocked out
  int waits = 0;      // entries into the wait state
  int64_t both_on_field_ticks = 0;
  int64_t hidden_ticks = 0;
  int re_entries = 0;
  int64_t idle_ticks = 0;
  int64_t facing_away_ticks = 0;
  std::vector<int> players_seen;  // ascending
  int rounds_ended = 0;  // rounds seen in round state 3 (the round is over)
  int last_round_state = -1;
  int64_t first_tick = 0;
  int64_t last_tick = 0;
  std::vector<MatchEvent> events;  // in tick order
  std::vector<FieldSpan> field;    // per player, in tick order

  // facing_away_ticks / idle_ticks as a percentage, 0 without idle ticks.
  double FacingAwayPercent() const;
};

// How many times `player` was knocked out with no partner of its team
// coming in before the round ended, knock-outs that ended the round at once
// (the team's last fighter fell) left out. Pure.
int KnockOutsLeftUnanswered(const MatchCounts& counts, int player);

// Counts one match. The samples come in the probe's order: every player of
// a tick, tick by tick.
MatchCounts CountMatch(const std::vector<ProbeSample>& samples,
                       const MatchTeams& teams);

}  // namespace zendri

#endif  // ZENDRI_TRIAL_MATCH_COUNTS_H_
