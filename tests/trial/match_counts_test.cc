#include "trial/match_counts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zendri {
namespace {

TagStates Tag() { return TagStates{4501, 4502, 4503, 4504, 4505, 4506, 4507}; }

struct Step {
  int player, round, round_state, state;
  bool alive;
};

std::vector<ProbeSample> SamplesOf(const std::vector<Step>& steps) {
  std::vector<ProbeSample> samples;
  int64_t tick = 0;
  for (const Step& step : steps) {
    ProbeSample sample;
    sample.tick = ++tick;
    sample.player = step.player;
    sample.round = step.round;
    sample.round_state = step.round_state;
    sample.state = step.state;
    sample.alive = step.alive;
    samples.push_back(sample);
  }
  return samples;
}

// A match as the probe sees it: player 3 waits while 1 fights, is tagged
// in, 1 calls 3's assist, 3 comes in after 1 is knocked out, and at the
// round's end the waiting partner comes in without it counting; the next
// round's number seen in the win poses is no round that ended. Player 2
// is not patched: its states in the tag range count nothing.
TEST(CountMatchTest, CountsEachKindOfEntry) {
  const Step steps[] = {
      {1, 1, 2, 0, true},    {3, 1, 2, 0, true},
      {2, 1, 2, 4501, true}, {3, 1, 2, 4502, true},  // wait
      {1, 1, 2, 4501, true},                         // tag-out
      {3, 1, 2, 4503, true},                         // tag-in
      {1, 1, 2, 4502, true}, {3, 1, 2, 0, true},
      {3, 1, 2, 4504, true}, {1, 1, 2, 4505, true},  // assist
      {1, 1, 2, 4502, true}, {3, 1, 2, 4506, true},  // super tag-out
      {1, 1, 2, 4507, true},                         // super tag-in
      {3, 1, 2, 4502, true}, {1, 1, 2, 5150, false},
      {3, 1, 2, 4503, true},  // knock-out entry
      {1, 2, 2, 0, true},    {3, 2, 2, 4502, true},
      {4, 2, 2, 0, true},    {3, 2, 3, 4503, true},  // round over
      {1, 3, 4, 0, true},  // the next round's number shows in the poses
  };
  const MatchCounts counts =
      CountMatch(SamplesOf({std::begin(steps), std::end(steps)}),
                 {{1, {true, Tag()}}, {2, {}}, {3, {true, Tag()}}});
  EXPECT_EQ(counts.tag_outs, 2);
  EXPECT_EQ(counts.super_tag_outs, 1);
  EXPECT_EQ(counts.tag_ins, 2);
  EXPECT_EQ(counts.assists, 1);
  EXPECT_EQ(counts.knockout_entries, 1);
  EXPECT_EQ(counts.knockouts, 1);
  EXPECT_EQ(counts.waits, 5);
  EXPECT_EQ(counts.re_entries, 0);  // one entry after the round: the pose
  EXPECT_EQ(counts.players_seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(counts.rounds_ended, 1);
  // Each entry counted is marked on the timeline, and the round's end.
  int marks = 0;
  for (const MatchEvent& event : counts.events) {
    if (event.kind != MatchEvent::Kind::kRoundEnd) ++marks;
  }
  EXPECT_EQ(marks, 2 + 2 + 1 + 1 + 1);
  EXPECT_EQ(counts.events.back().kind, MatchEvent::Kind::kRoundEnd);
}

// In a team of three, once a knock-out has been answered, a later tag-in
// is a tag-in though the fallen one is still down.
TEST(CountMatchTest, AKnockOutIsAnsweredOnce) {
  const Step steps[] = {
      {1, 1, 2, 0, true},    {3, 1, 2, 4502, true},
      {5, 1, 2, 4502, true}, {1, 1, 2, 5150, false},  // knocked out
      {3, 1, 2, 4503, true},                          // comes in for it
      {3, 1, 2, 0, true},    {3, 1, 2, 4501, true},   // tags out
      {5, 1, 2, 4503, true},                          // a tag-in
  };
  const MatchPlayer tag{true, Tag()};
  const MatchCounts counts =
      CountMatch(SamplesOf({std::begin(steps), std::end(steps)}),
                 {{1, tag}, {3, tag}, {5, tag}});
  EXPECT_EQ(counts.knockouts, 1);
  EXPECT_EQ(counts.knockout_entries, 1);
  EXPECT_EQ(counts.tag_outs, 1);
  EXPECT_EQ(counts.tag_ins, 1);
}

// One player of one tick, for the cases that need every player at once.
struct Seen {
  int player;
  int state;
  double x = 0;
  int facing = 1;
  bool ctrl = false;
  bool alive = true;
  bool visible = true;
};
struct Tick {
  int round_state;
  std::vector<Seen> players;
};

std::vector<ProbeSample> TicksOf(const std::vector<Tick>& ticks) {
  std::vector<ProbeSample> samples;
  int64_t number = 100;
  for (const Tick& tick : ticks) {
    ++number;
    for (const Seen& seen : tick.players) {
      ProbeSample sample;
      sample.tick = number;
      sample.player = seen.player;
      sample.round = 1;
      sample.round_state = tick.round_state;
      sample.state = seen.state;
      sample.x = seen.x;
      sample.facing = seen.facing;
      sample.ctrl = seen.ctrl;
      sample.alive = seen.alive;
      sample.visible = seen.visible;
      samples.push_back(sample);
    }
  }
  return samples;
}

// What a player would see go wrong, each case a short match.
TEST(CountMatchTest, CountsWhatGoesWrongOnScreen) {
  const MatchPlayer tag{true, Tag()};
  const MatchPlayer plain{};
  struct Case {
    const char* what;
    MatchTeams teams;
    std::vector<Tick> ticks;
    int64_t both_on_field;
    int64_t hidden;
    int re_entries;
    int64_t idle;
    int64_t facing_away;
  };
  const Case cases[] = {
      {"both partners on the field, not counting the round's first tick, a "
       "tag-in or a knocked-out partner",
       {{1, tag}, {2, plain}, {3, tag}, {4, plain}},
       {{2, {{1, 0}, {3, 0}, {2, 0}, {4, 0}}},
        {2, {{1, 0}, {3, 0}, {2, 0}, {4, 0}}},
        {2, {{1, 0}, {3, 0}, {2, 0}, {4, 0}}},
        {2, {{1, 0}, {3, 4503}, {2, 0}, {4, 0}}},
        {2, {{1, 4502}, {3, 0}, {2, 0}, {4, 0}}},
        {2, {{1, 5150, 0, 1, false, false}, {3, 0}, {2, 0}, {4, 0}}}},
       2,
       0,
       0,
       0,
       0},
      {"an assist runs through the helper's own moves and hit states until "
       "it waits again; only the tick after that counts",
       {{1, tag}, {2, plain}, {3, tag}, {4, plain}},
       {{2, {{1, 0}, {3, 4502}, {2, 0}, {4, 0}}},
        {2, {{1, 0}, {3, 4505}, {2, 0}, {4, 0}}},
        {2, {{1, 0}, {3, 1100}, {2, 0}, {4, 0}}},
        {2, {{1, 0}, {3, 5000}, {2, 0}, {4, 0}}},
        {2, {{1, 0}, {3, 0}, {2, 0}, {4, 0}}},
        {2, {{1, 0}, {3, 4502}, {2, 0}, {4, 0}}},
        {2, {{1, 0}, {3, 0}, {2, 0}, {4, 0}}}},
       1,
       0,
       0,
       0,
       0},
      {"a partner kept invisible through the intro is not on the field",
       {{1, tag}, {2, plain}, {3, tag}, {4, plain}},
       {{1, {{1, 191}, {3, 191, 0, 1, false, true, false}, {2, 0}, {4, 0}}},
        {1, {{1, 191}, {3, 191, 0, 1, false, true, false}, {2, 0}, {4, 0}}},
        {1, {{1, 191}, {3, 191}, {2, 0}, {4, 0}}}},
       1,
       0,
       0,
       0,
       0},
      {"a patched character beside an unpatched one hides",
       {{1, plain}, {2, plain}, {3, tag}, {4, plain}},
       {{0, {{1, 0}, {3, 4502}, {2, 0}, {4, 0}}},
        {1, {{1, 0}, {3, 4502}, {2, 0}, {4, 0}}},
        {2, {{1, 0}, {3, 4502}, {2, 0}, {4, 0}}},
        {2, {{1, 0}, {3, 0}, {2, 0}, {4, 0}}}},
       0,
       2,
       0,
       0,
       0},
      {"the partner drops in again and again after the round",
       {{1, tag}, {2, plain}, {3, tag}, {4, plain}},
       {{2, {{1, 0}, {3, 4502}, {2, 0}, {4, 0}}},
        {3, {{1, 0}, {3, 4503}, {2, 0}, {4, 0}}},
        {3, {{1, 0}, {3, 4502}, {2, 0}, {4, 0}}},
        {3, {{1, 0}, {3, 4503}, {2, 0}, {4, 0}}},
        {4, {{1, 0}, {3, 4502}, {2, 0}, {4, 0}}},
        {4, {{1, 0}, {3, 4503}, {2, 0}, {4, 0}}}},
       0,
       0,
       2,
       0,
       0},
      // Player 1 fights at x 0 with 3 waiting out of sight at -50. Player
      // 2 faces 1; player 4 faces the waiter, so away from every fighter
      // it could see. Team 1's own players, facing unpatched opponents,
      // are not counted, nor an opponent that is not idle.
      {"opponents face the waiting partner",
       {{1, tag}, {2, plain}, {3, tag}, {4, plain}},
       {{2,
         {{1, 0, 0, 1, true},
          {3, 4502, -50},
          {2, 0, 100, -1, true},
          {4, 0, -30, -1, true}}},
        {2,
         {{1, 0, 0, 1, true},
          {3, 4502, -50},
          {2, 200, 100, -1, false},
          {4, 0, -30, -1, true}}}},
       0,
       0,
       0,
       3,
       2},
      // Nobody patched: the plain Simul match the others are read
      // against counts every idle player.
      {"plain Simul",
       {{1, plain}, {2, plain}, {3, plain}, {4, plain}},
       {{2,
         {{1, 0, 0, 1, true},
          {2, 0, 100, -1, true},
          {3, 0, 50, -1, true},
          {4, 0, -30, -1, true}}}},
       0,
       0,
       0,
       4,
       1},
  };
  for (const Case& c : cases) {
    const MatchCounts counts = CountMatch(TicksOf(c.ticks), c.teams);
    EXPECT_EQ(counts.both_on_field_ticks, c.both_on_field) << c.what;
    EXPECT_EQ(counts.hidden_ticks, c.hidden) << c.what;
    EXPECT_EQ(counts.re_entries, c.re_entries) << c.what;
    EXPECT_EQ(counts.idle_ticks, c.idle) << c.what;
    EXPECT_EQ(counts.facing_away_ticks, c.facing_away) << c.what;
  }
}

TEST(CountMatchTest, KeepsEachPlayersTimeOnTheField) {
  const MatchPlayer tag{true, Tag()};
  const MatchCounts counts = CountMatch(TicksOf({{2, {{1, 0}, {3, 4502}}},
                                                 {2, {{1, 4501}, {3, 4503}}},
                                                 {2, {{1, 4502}, {3, 0}}},
                                                 {2, {{1, 4502}, {3, 0}}}}),
                                        {{1, tag}, {3, tag}});
  ASSERT_EQ(counts.field.size(), 2u);
  // Player 1 left when it began to wait; player 3 came in at its tag-in
  // and was still there at the end.
  EXPECT_EQ(counts.field[0].player, 1);
  EXPECT_EQ(counts.field[0].from, 101);
  EXPECT_EQ(counts.field[0].to, 103);
  EXPECT_EQ(counts.field[1].player, 3);
  EXPECT_EQ(counts.field[1].from, 102);
  EXPECT_EQ(counts.field[1].to, 104);
  EXPECT_EQ(counts.first_tick, 101);
  EXPECT_EQ(counts.last_tick, 104);
  EXPECT_DOUBLE_EQ(MatchCounts{}.FacingAwayPercent(), 0);
}

// A human point knocked out must be answered by a partner's entry, unless
// its fall ended the round.
TEST(CountMatchTest, FindsAKnockOutNoPartnerAnswered) {
  using Kind = MatchEvent::Kind;
  struct Case {
    const char* what;
    std::vector<MatchEvent> events;
    int unanswered;
  };
  const Case cases[] = {
      {"answered",
       {{100, 1, Kind::kKnockOut}, {101, 3, Kind::kKnockOutEntry}},
       0},
      {"the round ended at once",
       {{100, 1, Kind::kKnockOut}, {103, 0, Kind::kRoundEnd}},
       0},
      {"the round went on without a partner",
       {{100, 1, Kind::kKnockOut}, {400, 0, Kind::kRoundEnd}},
       1},
      {"only an opponent came in",
       {{100, 1, Kind::kKnockOut},
        {101, 2, Kind::kKnockOutEntry},
        {400, 0, Kind::kRoundEnd}},
       1},
      {"never answered, two rounds",
       {{100, 1, Kind::kKnockOut},
        {400, 0, Kind::kRoundEnd},
        {600, 1, Kind::kKnockOut}},
       2},
      {"another player's knock-out", {{100, 3, Kind::kKnockOut}}, 0},
  };
  for (const Case& c : cases) {
    MatchCounts counts;
    counts.events = c.events;
    EXPECT_EQ(KnockOutsLeftUnanswered(counts, 1), c.unanswered) << c.what;
  }
}

}  // namespace
}  // namespace zendri
