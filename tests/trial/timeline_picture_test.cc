#include "trial/timeline_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace zendri {
namespace {

size_t Count(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos;
       at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

TEST(TimelinePictureTest, DrawsEachRowSpanAndMark) {
  MatchCounts counts;
  counts.first_tick = 100;
  counts.last_tick = 100 + 60 * 30;  // thirty seconds
  counts.field = {{1, 100, 700}, {3, 700, 1900}, {2, 100, 1900}};
  counts.events = {{700, 1, MatchEvent::Kind::kTagOut},
                   {700, 3, MatchEvent::Kind::kTagIn},
                   {1200, 3, MatchEvent::Kind::kAssist},
                   {1500, 2, MatchEvent::Kind::kKnockOut},
                   {1600, 0, MatchEvent::Kind::kRoundEnd},
                   {1700, 9, MatchEvent::Kind::kTagIn}};  // no such row
  const std::string svg = TimelineSvg(
      "Match 1: <kfm> & co",
      {{1, "P1 kfm (tag)"}, {3, "P3 \"x\""}, {2, "P2 kfm"}}, counts);
  EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\""));
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  EXPECT_NE(svg.find("Match 1: &lt;kfm&gt; &amp; co"), std::string::npos);
  EXPECT_NE(svg.find("P3 &quot;x&quot;"), std::string::npos);
  // Team 1 in blue, team 2 in red; the legend has one of each colour too.
  EXPECT_EQ(Count(svg, "fill=\"#5b8fd6\""), 2u + 1u);
  EXPECT_EQ(Count(svg, "fill=\"#d9675b\""), 1u);
  EXPECT_EQ(Count(svg, "round 1 over"), 1u);
  // Each mark once in the legend and once per event on a row.
  EXPECT_EQ(Count(svg, "#27ae60"), 1u + 1u);  // tag-in
  EXPECT_EQ(Count(svg, "#e67e22"), 1u + 1u);  // tag-out
  EXPECT_EQ(Count(svg, "#16a0c8"), 1u + 1u);  // assist
  EXPECT_EQ(Count(svg, "#222222"), 1u + 1u);  // knock-out
}

}  // namespace
}  // namespace zendri
