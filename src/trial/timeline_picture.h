// The timeline picture of one match, as an SVG drawing: a row per player
// showing when it was on the field, second by second, with its tags,
// assists and knock-outs marked and the ends of the rounds drawn across.
#ifndef ZENDRI_TRIAL_TIMELINE_PICTURE_H_
#define ZENDRI_TRIAL_TIMELINE_PICTURE_H_

#include <string>
#include <string_view>
#include <vector>

#include "trial/match_counts.h"

namespace zendri {

struct TimelineRow {
  int player = 0;
  std::string label;  // e.g. "P1 kfm (patched)"
};

// The picture: `title` above, one row per entry of `rows` (in that order),
// time from the match's first tick at 60 ticks a second. Pure.
std::string TimelineSvg(std::string_view title,
                        const std::vector<TimelineRow>& rows,
                        const MatchCounts& counts);

}  // namespace zendri

#endif  // ZENDRI_TRIAL_TIMELINE_PICTURE_H_
