#include "trial/match_counts.h"

#include <set>
#include <utility>

namespace zendri {

namespace {

bool SameTeam(int a, int b) { return a % 2 == b % 2; }

// What the count remembers of one player between ticks.
struct Track {
  int state = -1;
  bool alive = true;
  bool on_field = false;
  int64_t field_from = 0;
  // From the assist's start until back in the wait: an assist runs through
  // the character's own move (and hit) states.
  bool assisting = false;
};

class MatchCounter {
 public:
  explicit MatchCounter(const MatchTeams& teams) : teams_(teams) {
    for (const auto& [player, role] : teams_) {
      if (role.patched) {
        patched_sides_.insert(player % 2);
      } else {
        unpatched_sides_.insert(player % 2);
      }
    }
  }

  void Add(const ProbeSample& sample) {
    if (!tick_samples_.empty() && tick_samples_.front().tick != sample.tick) {
      EndTick();
    }
    if (seen_.empty()) counts_.first_tick = sample.tick;
    counts_.last_tick = sample.tick;
    seen_.insert(sample.player);
    counts_.last_round_state = sample.round_state;
    if (!round_first_tick_.contains(sample.round)) {
      round_first_tick_[sample.round] = sample.tick;
    }
    // Round state 3 only: at a match's very end the next round's number may
    // show up in the win poses (state 4).
    if (sample.round_state == 3 && ended_rounds_.insert(sample.round).second) {
      counts_.events.push_back({sample.tick, 0, MatchEvent::Kind::kRoundEnd});
    }
    Enter(sample);
    tick_samples_.push_back(sample);
  }

  MatchCounts Finish() && {
    if (!tick_samples_.empty()) EndTick();
    for (auto& [player, track] : tracks_) {
      if (track.on_field) {
        counts_.field.push_back({player, track.field_from, counts_.last_tick});
      }
    }
    counts_.players_seen.assign(seen_.begin(), seen_.end());
    counts_.rounds_ended = static_cast<int>(ended_rounds_.size());
    return std::move(counts_);
  }

 private:
  const MatchPlayer* RoleOf(int player) const {
    const auto found = teams_.find(player);
    return found == teams_.end() ? nullptr : &found->second;
  }

  bool Patched(int player) const {
    const MatchPlayer* role = RoleOf(player);
    return role != nullptr && role->patched;
  }

  // Out of sight: made invisible, or a patched player waiting (the wait
  // may keep it out of sight by its place alone).
  bool Waiting(const ProbeSample& sample) const {
    if (!sample.visible) return true;
    const MatchPlayer* role = RoleOf(sample.player);
    return role != nullptr && role->patched &&
           sample.state == role->states.wait;
  }

  void Event(const ProbeSample& sample, MatchEvent::Kind kind) {
    counts_.events.push_back({sample.tick, sample.player, kind});
  }

  // The entries into states and the knock-outs, as each sample comes.
  void Enter(const ProbeSample& sample) {
    const bool known = tracks_.contains(sample.player);
    Track& track = tracks_[sample.player];
    const bool entered = !known || track.state != sample.state;
    const int from = known ? track.state : -1;
    if (round_ != sample.round) {
      round_ = sample.round;
      unanswered_knockouts_[0] = unanswered_knockouts_[1] = 0;
    }
    if (known && track.alive && !sample.alive) {
      ++counts_.knockouts;
      ++unanswered_knockouts_[sample.player % 2];
      Event(sample, MatchEvent::Kind::kKnockOut);
    }
    track.state = sample.state;
    track.alive = sample.alive;
    const bool on_field = sample.alive && !Waiting(sample);
    if (on_field && !track.on_field) track.field_from = sample.tick;
    if (!on_field && track.on_field) {
      counts_.field.push_back({sample.player, track.field_from, sample.tick});
    }
    track.on_field = on_field;

    const MatchPlayer* role = RoleOf(sample.player);
    if (!entered || role == nullptr || !role->patched) return;
    const TagStates& tag = role->states;
    if (sample.state == tag.assist) track.assisting = true;
    if (sample.state == tag.wait || sample.state == tag.tag_in ||
        sample.state == tag.super_tag_in || !sample.alive) {
      track.assisting = false;
    }
    if (sample.round_state >= 3 &&
        (sample.state == tag.tag_in || sample.state == tag.super_tag_in)) {
      if (++entries_after_end_[{sample.player, sample.round}] > 1) {
        ++counts_.re_entries;
        Event(sample, MatchEvent::Kind::kReEntry);
      }
      return;
    }
    if (sample.state == tag.tag_out || sample.state == tag.super_tag_out) {
      ++counts_.tag_outs;
      if (sample.state == tag.super_tag_out) {
        ++counts_.super_tag_outs;
        Event(sample, MatchEvent::Kind::kSuperTagOut);
      } else {
        Event(sample, MatchEvent::Kind::kTagOut);
      }
    } else if (sample.state == tag.wait) {
      ++counts_.waits;
    } else if (sample.state == tag.assist) {
      ++counts_.assists;
      Event(sample, MatchEvent::Kind::kAssist);
    } else if (sample.state == tag.super_tag_in) {
      ++counts_.tag_ins;
      Event(sample, MatchEvent::Kind::kTagIn);
    } else if (sample.state == tag.tag_in) {
      // A tag-in answers the team's oldest knock-out not yet answered; in a
      // team of three the others may still be down from earlier.
      int& unanswered = unanswered_knockouts_[sample.player % 2];
      if (unanswered > 0) {
        --unanswered;
        ++counts_.knockout_entries;
        Event(sample, MatchEvent::Kind::kKnockOutEntry);
      } else if (from == tag.wait && sample.round_state == 2) {
        ++counts_.tag_ins;
        Event(sample, MatchEvent::Kind::kTagIn);
      }
    }
  }

  // What needs every player of one tick: who stands on the field together,
  // and which way the idle opponents face.
  void EndTick() {
    const ProbeSample& any = tick_samples_.front();
    const bool running = any.round_state <= 2;
    const bool first_of_round = round_first_tick_[any.round] == any.tick;
    if (running && !first_of_round) {
      CountCrowdedTeams();
      CountHiddenPartners();
    }
    if (any.round_state == 2) CountFacing();
    tick_samples_.clear();
  }

  void CountCrowdedTeams() {
    for (int side : {0, 1}) {
      if (!patched_sides_.contains(side) || unpatched_sides_.contains(side)) {
        continue;
      }
      int on_field = 0;
      bool handing_over = false;
      for (const ProbeSample& sample : tick_samples_) {
        if (sample.player % 2 != side || !sample.alive) continue;
        const MatchPlayer* role = RoleOf(sample.player);
        if (role == nullptr) continue;
        if (role->states.InHandOver(sample.state) ||
            tracks_[sample.player].assisting) {
          handing_over = true;
        }
        if (!Waiting(sample)) ++on_field;
      }
      if (on_field >= 2 && !handing_over) {
        ++counts_.both_on_field_ticks;
        return;  // one tick counts once, whichever team
      }
    }
  }

  void CountHiddenPartners() {
    for (const ProbeSample& sample : tick_samples_) {
      const int side = sample.player % 2;
      if (patched_sides_.contains(side) && unpatched_sides_.contains(side) &&
          Waiting(sample)) {
        ++counts_.hidden_ticks;
      }
    }
  }

  void CountFacing() {
    for (const ProbeSample& self : tick_samples_) {
      if (!self.alive || self.state != 0 || !self.ctrl) continue;
      // Opponents of a patched team; in a match without one (plain Simul,
      // for reference) every player.
      if (!patched_sides_.empty() &&
          !patched_sides_.contains(1 - self.player % 2)) {
        continue;
      }
      bool any_enemy = false;
      bool faces_one = false;
      for (const ProbeSample& enemy : tick_samples_) {
        if (SameTeam(enemy.player, self.player) || !enemy.alive ||
            Waiting(enemy)) {
          continue;
        }
        any_enemy = true;
        if (self.facing * (enemy.x - self.x) >= 0) faces_one = true;
      }
      if (!any_enemy) continue;
      ++counts_.idle_ticks;
      if (!faces_one) ++counts_.facing_away_ticks;
    }
  }

  const MatchTeams& teams_;
  std::set<int> patched_sides_;    // player % 2 of teams with a patched player
  std::set<int> unpatched_sides_;  // ... with an unpatched one
  MatchCounts counts_;
  std::map<int, Track> tracks_;
  std::set<int> seen_;
  std::set<int> ended_rounds_;
  std::map<int, int64_t> round_first_tick_;
  std::map<std::pair<int, int>, int> entries_after_end_;
  std::vector<ProbeSample> tick_samples_;
  int round_ = -1;
  // Per side (player % 2), the knock-outs of this round that no partner has
  // come in for yet.
  int unanswered_knockouts_[2] = {0, 0};
};

}  // namespace

double MatchCounts::FacingAwayPercent() const {
  if (idle_ticks == 0) return 0;
  return 100.0 * static_cast<double>(facing_away_ticks) /
         static_cast<double>(idle_ticks);
}

int KnockOutsLeftUnanswered(const MatchCounts& counts, int player) {
  // A round the knock-out ended ends within a few ticks of it.
  constexpr int64_t kRoundEndsAtOnce = 10;
  int unanswered = 0;
  const std::vector<MatchEvent>& events = counts.events;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind != MatchEvent::Kind::kKnockOut ||
        events[i].player != player) {
      continue;
    }
    bool answered = false;
    bool ended_at_once = false;
    for (size_t j = i + 1; j < events.size(); ++j) {
      if (events[j].kind == MatchEvent::Kind::kRoundEnd) {
        ended_at_once = events[j].tick - events[i].tick <= kRoundEndsAtOnce;
        break;
      }
      if (events[j].kind == MatchEvent::Kind::kKnockOutEntry &&
          SameTeam(events[j].player, player)) {
        answered = true;
        break;
      }
    }
    if (!answered && !ended_at_once) ++unanswered;
  }
  return unanswered;
}

MatchCounts CountMatch(const std::vector<ProbeSample>& samples,
                       const MatchTeams& teams) {
  MatchCounter counter(teams);
  for (const ProbeSample& sample : samples) counter.Add(sample);
  return std::move(counter).Finish();
}

}  // namespace zendri
