// The animation and command lookups on any bytes, each answer compared with
// a plain line-by-line reading of what the lookup promises. Input: the
// animation file, the command file and a list of move names, cut at
// kPartSeparator.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/state_lookup.h"
#include "foundation/text.h"
#include "fuzz_support.h"

namespace {

using zendri::ActionIndex;
using zendri::StateIndex;

// Tabs are treated separately: the lookups below differ in whether a line with a tab may match,
// hence the extra tabless form.
std::string Flat(std::string_view line) {
  return zendri::ToLowerAscii(zendri::RemoveBlanks(line));
}

// The two files read one line at a time, each line prepared once in the
// forms the contracts speak of.
struct PlainFiles {
  // The line lists are views into `air` and `cmd`, so the strings behind them have to outlive this
  // object. The other lists are filled one entry per line, so the same index means the same line
  // in each of them.
  PlainFiles(std::string_view air, std::string_view cmd)
      : air_lines(zendri::SplitLines(zendri::SkipBom(air))),
        cmd_lines(zendri::SplitLines(zendri::SkipBom(cmd))),
        cmd_present(!cmd.empty()) {
    for (std::string_view line : air_lines) {
      lower_air.push_back(zendri::ToLowerAscii(line));
      is_header.push_back(zendri::IsActionHeader(line));
    }
    for (std::string_view line : cmd_lines) {
      flat_cmd.push_back(Flat(line));
      tabless_flat_cmd.push_back(zendri::RemoveAll(flat_cmd.back(), '\t'));
      has_tab.push_back(line.find('\t') != std::string_view::npos);
      // A line that is empty or all tabs gives `npos`, which has to be ruled out before indexing.
      const size_t first = line.find_first_not_of('\t');
      opens_block.push_back(first != std::string_view::npos &&
                            line[first] == '[');
    }
  }

  std::vector<std::string_view> air_lines;
  std::vector<std::string_view> cmd_lines;
  bool cmd_present;
  std::vector<std::string> lower_air;
  std::vector<bool> is_header;
  std::vector<std::string> flat_cmd;
  std::vector<std::string> tabless_flat_cmd;
  std::vector<bool> has_tab;
  std::vector<bool> opens_block;  // after any tabs
};

// The lookups as their contracts read, one line at a time.
bool PlainActionExists(const PlainFiles& files, int32_t n) {
  // A commented header wins wherever it stands: with `[Begin Action 5]` on one line and `;[Begin
  // Action 5]` on a later one, the answer is false. Both are matched at the very start of the
  // line, and text after the `]` is ignored.
  auto active = [&](const std::string& digits) {
    const std::string header = "[begin action " + digits + "]";
    const std::string commented = ";" + header;
    bool found = false;
    for (const std::string& line : files.lower_air) {
      if (line.rfind(commented, 0) == 0) return false;
      if (line.rfind(header, 0) == 0) found = true;
    }
    return found;
  };
  const std::string digits = std::to_string(n);
  if (active(digits)) return true;
  // Two characters, not two digits: 42 is also tried as `042`, and -5 as `0-5`, while 5 and 100
  // get no second try. This try runs even when the first failed on a commented header.
  return digits.size() == 2 && active("0" + digits);
}

std::optional<size_t> FirstLineHolding(const PlainFiles& files,
                                       const std::string& lower_token,
                                       size_t from) {
  // The search looks inside single lines, so a token with a line break matches nothing.
  if (lower_token.find_first_of("\r\n") != std::string::npos) {
    return std::nullopt;
  }
  for (size_t i = from; i < files.lower_air.size(); ++i) {
    // An empty token is found in every line, so the answer is then `from` itself, as long as a
    // line is left.
    if (files.lower_air[i].find(lower_token) != std::string::npos) return i;
  }
  return std::nullopt;
}

// `from` is included, so a header line that itself holds the token is its own answer.
std::optional<size_t> FirstHeaderFrom(const PlainFiles& files, size_t from) {
  for (size_t i = from; i < files.is_header.size(); ++i) {
    if (files.is_header[i]) return i;
  }
  return std::nullopt;
}

// The token's first line leads to the next header at or below it, and that header gives the
// number. Zero stands for no token, no header after it, or a number that cannot be read.
int32_t PlainFindAction(const PlainFiles& files,
                        const std::string& lower_token) {
  const std::optional<size_t> line = FirstLineHolding(files, lower_token, 0);
  if (!line) return 0;
  const std::optional<size_t> header = FirstHeaderFrom(files, *line);
  if (!header) return 0;
  return zendri::ParseActionNumber(files.air_lines[*header]).value_or(0);
}

// The first matching value line decides alone; a later line with the same number is not consulted.
bool PlainIsHyperState(const PlainFiles& files, int32_t n) {
  const std::string wanted = "value=" + std::to_string(n);
  for (size_t i = 0; i < files.cmd_lines.size(); ++i) {
    // The whole line has to match, so `value=100` does not answer for 10. Tabs are already
    // removed, so an indented line counts.
    if (files.tabless_flat_cmd[i] != wanted) continue;
    for (size_t j = i; j < files.cmd_lines.size(); ++j) {
      const std::string& flat = files.tabless_flat_cmd[j];
      // Tested before the block check, so a line that opens a block and also holds `power>=` still
      // decides.
      if (flat.find("power>=") != std::string::npos) {
        const std::optional<int32_t> power = zendri::PowerRequirement(flat);
        // The first power line settles it: 1000 gives true, 999 gives false, and so does a
        // requirement that cannot be read.
        return power.has_value() && *power >= 1000;
      }
      if (files.opens_block[j]) return false;
    }
    return false;
  }
  return false;
}

// Walks from token to header again and again, keeping the last number accepted. If one token leads
// to action 200 and a later one to 3000, a hyper state, the result is 200 without hypers and 3000
// with them.
int32_t PlainFindLastAction(const PlainFiles& files,
                            const std::string& lower_token,
                            bool hypers_allowed) {
  int32_t result = 0;
  size_t next = 0;
  while (next < files.air_lines.size()) {
    const std::optional<size_t> line =
        FirstLineHolding(files, lower_token, next);
    if (!line) break;
    const std::optional<size_t> header = FirstHeaderFrom(files, *line);
    if (!header) break;
    const std::optional<int32_t> n =
        zendri::ParseActionNumber(files.air_lines[*header]);
    // An unreadable header number discards the result so far instead of being skipped.
    if (!n) return 0;
    if (hypers_allowed || !PlainIsHyperState(files, *n)) result = *n;
    // Going on after the header means several token lines above one header count once, and `next`
    // grows on each round, so the loop ends.
    next = *header + 1;
  }
  return result;
}

// An empty string means there is no command file; `x` means there is one but no state type was
// found for the number.
std::string PlainStateTypeOf(const PlainFiles& files, int32_t n) {
  if (!files.cmd_present) return "";
  const std::string wanted = "value=" + std::to_string(n);
  for (size_t i = 0; i < files.cmd_lines.size(); ++i) {
    // Unlike the hyper lookup, a value line with a tab anywhere is passed over here.
    if (files.has_tab[i] || files.flat_cmd[i] != wanted) continue;
    for (size_t j = i; j < files.cmd_lines.size(); ++j) {
      const std::string_view line = files.cmd_lines[j];
      // Only a `[` in the first column ends the block; one behind a tab does not, again unlike the
      // hyper lookup.
      if (!line.empty() && line[0] == '[') return "x";
      const std::string& flat = files.flat_cmd[j];
      if (flat.rfind("trigger1=statetype=", 0) == 0) {
        // Takes what follows the last `=`, so `trigger1=statetype=s` gives `s`.
        return flat.substr(flat.rfind('=') + 1);
      }
    }
    return "x";
  }
  return "x";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> parts =
      zendri::fuzz::SplitInput(data, size, 3);
  const std::string air(parts[0]);
  const std::string cmd(parts[1]);

  // Built, then moved: the line views must survive the move.
  ActionIndex built_actions{std::string(air)};
  const ActionIndex actions = std::move(built_actions);
  StateIndex built_states{std::string(cmd)};
  const StateIndex states = std::move(built_states);

  const PlainFiles plain(air, cmd);
  const std::vector<std::string_view>& air_lines = plain.air_lines;
  const std::vector<std::string_view>& cmd_lines = plain.cmd_lines;
  ZENDRI_FUZZ_CHECK(actions.present() == !air.empty(), "present");
  ZENDRI_FUZZ_CHECK(states.present() == !cmd.empty(), "present");
  ZENDRI_FUZZ_CHECK(actions.lines() == air_lines, "animation lines");
  ZENDRI_FUZZ_CHECK(states.lines() == cmd_lines, "command lines");
  // The sizes are compared first because the loop below indexes both lists with the same `i`.
  ZENDRI_FUZZ_CHECK(states.flat_lines().size() == cmd_lines.size(),
                    "flat lines");
  for (size_t i = 0; i < cmd_lines.size(); ++i) {
    ZENDRI_FUZZ_CHECK(states.flat_lines()[i] == plain.flat_cmd[i],
                      std::string(cmd_lines[i]));
  }

  // Numbers worth asking about: those of the headers and value lines, and
  // the edges of the range.
  std::vector<int32_t> numbers = {0,
                                  1,
                                  -1,
                                  9,
                                  10,
                                  99,
                                  100,
                                  -9,
                                  -10,
                                  std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max()};
  // Eleven numbers are fixed, so the animation file adds at most thirteen; the command file may
  // then raise the list to 36.
  for (size_t i = 0; i < air_lines.size() && numbers.size() < 24; ++i) {
    // Any line may reach the number reader (a header's line is cut at its
    // last `;`); most of the work goes to the header lines.
    if (!plain.is_header[i] && i >= 16) continue;
    if (std::optional<int32_t> n = zendri::ParseActionNumber(air_lines[i])) {
      numbers.push_back(*n);
    }
  }
  for (std::string_view line : cmd_lines) {
    (void)zendri::PowerRequirement(line);
    // Tabs are removed first, so indented value lines supply numbers too, and the lookups that
    // treat tabs differently are both asked about them.
    const std::string flat = Flat(zendri::RemoveAll(line, '\t'));
    if (numbers.size() < 36 && flat.rfind("value=", 0) == 0) {
      if (std::optional<int32_t> n = zendri::ParseWholeNumber(flat.substr(6))) {
        numbers.push_back(*n);
      }
    }
  }

  // Each number goes to all three lookups, whichever file it came from, so actions without a state
  // and states without an action are covered.
  for (int32_t n : numbers) {
    ZENDRI_FUZZ_CHECK(
        zendri::ActionExists(actions, n) == PlainActionExists(plain, n),
        "ActionExists " + std::to_string(n));
    ZENDRI_FUZZ_CHECK(
        zendri::IsHyperState(states, n) == PlainIsHyperState(plain, n),
        "IsHyperState " + std::to_string(n));
    ZENDRI_FUZZ_CHECK(
        zendri::StateTypeOf(states, n) == PlainStateTypeOf(plain, n),
        "StateTypeOf " + std::to_string(n));
  }

  std::vector<std::string> tokens = zendri::fuzz::SomeWordsOf(parts[2], 8);
  // The empty token matches any line, so it leads to the first header of the file.
  tokens.emplace_back();
  for (const std::string& token : tokens) {
    // Only the plain reading gets the lowered token. The lookups get it as it stands, so their own
    // handling of case is tested.
    const std::string lower_token = zendri::ToLowerAscii(token);
    (void)zendri::HasLineStarting(actions, token);
    ZENDRI_FUZZ_CHECK(zendri::FindActionByName(actions, token) ==
                          PlainFindAction(plain, lower_token),
                      "FindActionByName '" + token + "'");
    // Without hypers the answer also depends on the command file; with them the plain reading
    // never looks at it.
    for (bool hypers_allowed : {false, true}) {
      ZENDRI_FUZZ_CHECK(
          zendri::FindLastActionByName(actions, states, token,
                                       hypers_allowed) ==
              PlainFindLastAction(plain, lower_token, hypers_allowed),
          "FindLastActionByName '" + token + "'");
    }
  }
  return 0;
}
