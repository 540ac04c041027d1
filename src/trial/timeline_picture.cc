/*
 * Builds the whole SVG as one string, appended in paint order: background, title, legend, player
 * rows, time axis, then events, so later parts lie on top of earlier ones. TimelineSvg first fixes
 * one scale from the length of the match, and its two helpers turn ticks into x and players into y
 * for the spans and events alike. The marker table and the function that draws markers serve both
 * the legend and the events, which keeps the two in agreement. Titles and row labels come from the
 * caller and are escaped before they enter the markup.
 */
#include "trial/timeline_picture.h"

#include <algorithm>
#include <cstdio>

namespace zendri {

namespace {

constexpr double kTicksPerSecond = 60;
constexpr int kLeft = 190;  // room for the row labels
constexpr int kTop = 76;    // title and legend
constexpr int kRowHeight = 30;
// Less than kRowHeight: a bar centred in its row leaves (30 - 14) / 2 = 8 pixels free above and
// below.
constexpr int kBarHeight = 14;

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there
      // and would be dropped as control bytes. Line breaks are dropped, tabs kept.
      default:
        // Control bytes are not allowed in XML text.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') escaped += c;
    }
  }
  return escaped;
}

// One decimal is enough for pixel positions and keeps the drawing small: 310.04 becomes "310.0".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", value);
  return text;
}

// Both strings go into the SVG unescaped, so they must not hold characters that are special in
// XML.
struct Mark {
  MatchEvent::Kind kind;
  const char* colour;
  const char* name;
};
// The order here is the order of the legend. A new kind of marker needs an entry here and a case
// in Marker; round ends have no entry because TimelineSvg draws them as lines.
constexpr Mark kMarks[] = {
    {MatchEvent::Kind::kTagOut, "#e67e22", "tag-out"},
    {MatchEvent::Kind::kSuperTagOut, "#8e44ad", "super tag-out"},
    {MatchEvent::Kind::kTagIn, "#27ae60", "tag-in"},
    {MatchEvent::Kind::kAssist, "#16a0c8", "assist"},
    {MatchEvent::Kind::kKnockOut, "#222222", "knock-out"},
    {MatchEvent::Kind::kKnockOutEntry, "#2c3e9f", "knock-out entry"},
    {MatchEvent::Kind::kReEntry, "#e01010", "re-entry after the round"},
};

const Mark* MarkOf(MatchEvent::Kind kind) {
  for (const Mark& mark : kMarks) {
    if (mark.kind == kind) return &mark;
  }
  return nullptr;
}

// A marker centred on (x, y): each kind its own shape, so the picture
// reads without colour too.
std::string Marker(MatchEvent::Kind kind, double x, double y) {
  const Mark* mark = MarkOf(kind);
  // A kind without a table entry draws nothing; the check must come before the colour is read
  // through the pointer.
  if (mark == nullptr) return {};
  const std::string fill = std::string(" fill=\"") + mark->colour + "\"";
  const std::string sx = Number(x), sy = Number(y);
  switch (kind) {
    case MatchEvent::Kind::kTagOut:
    case MatchEvent::Kind::kSuperTagOut:  // pointing down: leaving
      // SVG's y grows downwards, so the tip at y + 5 is the lowest point: around (100, 50) the
      // corners are (95, 45), (105, 45) and (100, 55).
      return "<path d=\"M" + Number(x - 5) + " " + Number(y - 5) + " L" +
             Number(x + 5) + " " + Number(y - 5) + " L" + sx + " " +
             Number(y + 5) + " Z\"" + fill + "/>";
    case MatchEvent::Kind::kTagIn:  // pointing up: coming in
      return "<path d=\"M" + Number(x - 5) + " " + Number(y + 5) + " L" +
             Number(x + 5) + " " + Number(y + 5) + " L" + sx + " " +
             Number(y - 5) + " Z\"" + fill + "/>";
    case MatchEvent::Kind::kAssist:
      return "<circle cx=\"" + sx + "\" cy=\"" + sy + "\" r=\"4.5\"" + fill +
             "/>";
    case MatchEvent::Kind::kKnockOut:
      // A cross is two open lines with no area to fill, so its colour goes into the stroke.
      return "<path d=\"M" + Number(x - 5) + " " + Number(y - 5) + " L" +
             Number(x + 5) + " " + Number(y + 5) + " M" + Number(x + 5) + " " +
             Number(y - 5) + " L" + Number(x - 5) + " " + Number(y + 5) +
             "\" stroke=\"" + mark->colour + "\" stroke-width=\"2.5\"/>";
    case MatchEvent::Kind::kKnockOutEntry:
      return "<path d=\"M" + sx + " " + Number(y - 6) + " L" + Number(x + 6) +
             " " + sy + " L" + sx + " " + Number(y + 6) + " L" + Number(x - 6) +
             " " + sy + " Z\"" + fill + "/>";
    case MatchEvent::Kind::kReEntry:
      return "<rect x=\"" + Number(x - 5) + "\" y=\"" + Number(y - 5) +
             "\" width=\"10\" height=\"10\"" + fill + "/>";
    case MatchEvent::Kind::kRoundEnd:
      return {};
  }
  return {};
}

}  // namespace

std::string TimelineSvg(std::string_view title,
                        const std::vector<TimelineRow>& rows,
                        const MatchCounts& counts) {
  // At least one second, so an empty or very short match neither divides by zero below nor gives a
  // track without width.
  const double seconds =
      std::max(1.0, static_cast<double>(counts.last_tick - counts.first_tick) /
                        kTicksPerSecond);
  // Aims at 1100 pixels within limits: 200 seconds get 5.5 pixels each, 60 seconds are held at 12
  // (720 pixels), and 1000 seconds are held at 2 (2000 pixels).
  const double scale = std::clamp(1100.0 / seconds, 2.0, 12.0);  // px/second
  const int width = kLeft + static_cast<int>(seconds * scale) + 30;
  const int height = kTop + static_cast<int>(rows.size()) * kRowHeight + 40;
  auto x_of = [&](int64_t tick) {
    return kLeft + static_cast<double>(tick - counts.first_tick) /
                       kTicksPerSecond * scale;
  };
  // The middle of the player's row, 76 + 15 = 91 for the first one, or -1 when the player has no
  // row.
  auto y_of = [&](int player) -> int {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].player == player) {
        return kTop + static_cast<int>(i) * kRowHeight + kRowHeight / 2;
      }
    }
    return -1;
  };

  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      std::to_string(width) + "\" height=\"" + std::to_string(height) +
      "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      "<text x=\"10\" y=\"20\" font-size=\"15\" font-weight=\"bold\">" +
      Escaped(title) + "</text>\n";
  // The legend.
  double legend_x = 10;
  svg += "<rect x=\"" + Number(legend_x) +
         "\" y=\"34\" width=\"18\" height=\"10\" fill=\"#5b8fd6\"/>"
         "<text x=\"" +
         Number(legend_x + 22) + "\" y=\"43\">on the field</text>\n";
  legend_x += 110;
  for (const Mark& mark : kMarks) {
    svg += Marker(mark.kind, legend_x + 5, 39) + "<text x=\"" +
           Number(legend_x + 14) + "\" y=\"43\">" + mark.name + "</text>\n";
    // The names have different lengths, so the step is estimated at 7 pixels a letter: "tag-out"
    // takes 24 + 49 = 73.
    legend_x +=
        24 + 7.0 * static_cast<double>(std::string_view(mark.name).size());
  }
  // Rows: label, a faint track, and the spans on the field.
  for (const TimelineRow& row : rows) {
    const int y = y_of(row.player);
    // Odd players form one team and even players the other, so the colour tells the sides apart.
    const char* colour = row.player % 2 == 1 ? "#5b8fd6" : "#d9675b";
    svg += "<text x=\"10\" y=\"" + std::to_string(y + 4) + "\">" +
           Escaped(row.label) + "</text>\n<rect x=\"" + std::to_string(kLeft) +
           "\" y=\"" + std::to_string(y - kBarHeight / 2) + "\" width=\"" +
           Number(seconds * scale) + "\" height=\"" +
           std::to_string(kBarHeight) + "\" fill=\"#eeeeee\"/>\n";
    for (const FieldSpan& span : counts.field) {
      if (span.player != row.player) continue;
      const double from = x_of(span.from);
      // At least one pixel wide: at 2 pixels a second, a span of a few ticks would otherwise be
      // too thin to see.
      const double to = std::max(from + 1, x_of(span.to));
      svg += "<rect x=\"" + Number(from) + "\" y=\"" +
             std::to_string(y - kBarHeight / 2) + "\" width=\"" +
             Number(to - from) + "\" height=\"" + std::to_string(kBarHeight) +
             "\" fill=\"" + colour + "\"/>\n";
    }
  }
  // The time axis, a mark every ten seconds.
  const int axis_y = kTop + static_cast<int>(rows.size()) * kRowHeight + 8;
  // Only whole tens inside the match get a mark: 65.4 seconds give 0 to 60.
  for (int s = 0; s <= static_cast<int>(seconds); s += 10) {
    const double x = kLeft + s * scale;
    svg += "<line x1=\"" + Number(x) + "\" y1=\"" + std::to_string(axis_y) +
           "\" x2=\"" + Number(x) + "\" y2=\"" + std::to_string(axis_y + 5) +
           "\" stroke=\"#888888\"/><text x=\"" + Number(x - 6) + "\" y=\"" +
           std::to_string(axis_y + 18) + "\" font-size=\"10\">" +
           std::to_string(s) + "s</text>\n";
  }
  // Rounds are numbered by the order of their end events in the list, not by a number in the
  // event.
  int rounds_over = 0;
  for (const MatchEvent& event : counts.events) {
    if (event.kind == MatchEvent::Kind::kRoundEnd) {
      // The label stands left of its line, so the last one stays inside.
      const double x = x_of(event.tick);
      svg += "<line x1=\"" + Number(x) + "\" y1=\"" +
             std::to_string(kTop - 14) + "\" x2=\"" + Number(x) + "\" y2=\"" +
             std::to_string(axis_y) +
             "\" stroke=\"#555555\" stroke-dasharray=\"4 3\"/>"
             "<text x=\"" +
             Number(x - 3) + "\" y=\"" + std::to_string(kTop - 16) +
             "\" font-size=\"10\" text-anchor=\"end\">round " +
             std::to_string(++rounds_over) + " over</text>\n";
      continue;
    }
    const int y = y_of(event.player);
    // An event of a player without a row has nowhere to stand and is skipped.
    if (y < 0) continue;
    svg += Marker(event.kind, x_of(event.tick), y) + "\n";
  }
  return svg + "</svg>\n";
}

}  // namespace zendri
