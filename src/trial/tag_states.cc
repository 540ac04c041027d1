/*
 * Learns which state numbers the tag system uses by pairing two texts: the patch's state block,
 * whose headers hold placeholders, and the finished system, whose headers hold the numbers.
 * Headers are paired by position, so both texts must list their states in the same order. The
 * numbers found can then be tested against a player's state or put into words.
 */
#include "trial/tag_states.h"

#include <optional>
#include <vector>

#include "foundation/text.h"

namespace zendri {

namespace {

// The numbers of the "[Statedef X]" headers of `text`, X as written.
std::vector<std::string> StatedefHeads(std::string_view text) {
  std::vector<std::string> heads;
  for (std::string_view line : SplitLines(text)) {
    line = TrimBlanks(line, kAsciiSpaces);
    if (!StartsWithIgnoreCase(line, "[statedef ")) continue;
    // The prefix is 10 characters long; cutting at the comma or bracket leaves "900" of "[Statedef
    // 900, 1]".
    std::string_view rest = line.substr(10);
    rest = rest.substr(0, rest.find_first_of(",]"));
    heads.emplace_back(TrimBlanks(rest, kAsciiSpaces));
  }
  return heads;
}

}  // namespace

bool TagStates::InHandOver(int state) const {
  // Keeps a negative state from matching a role whose number is negative too. The wait is left out
  // below, as a waiting player is not handing over.
  if (state < 0) return false;
  return state == tag_out || state == tag_in || state == call_assist ||
         state == assist || state == super_tag_out || state == super_tag_in;
}

std::string TagStates::Describe() const {
  const int numbers[] = {tag_out, wait,          tag_in,      call_assist,
                         assist,  super_tag_out, super_tag_in};
  // Seven numbers in a row, such as 900 to 906, print as "900 to 906"; one gap or swap lists them
  // all.
  bool block = true;
  for (size_t i = 1; i < std::size(numbers); ++i) {
    if (numbers[i] != numbers[0] + static_cast<int>(i)) block = false;
  }
  if (block) {
    return std::to_string(numbers[0]) + " to " +
           std::to_string(numbers[std::size(numbers) - 1]);
  }
  std::string text;
  for (int number : numbers) {
    if (!text.empty()) text += ", ";
    text += std::to_string(number);
  }
  return text;
}

Result<TagStates> ReadTagStates(std::string_view patch_state_block,
                                std::string_view tag_system,
                                std::string_view system_name) {
  const std::vector<std::string> placeholders =
      StatedefHeads(patch_state_block);
  const std::vector<std::string> numbers = StatedefHeads(tag_system);
  // The loop below reads both lists with one index, so unequal lengths would pair wrong states or
  // run past the end.
  if (placeholders.size() != numbers.size()) {
    return Status::Malformed(
        std::string(system_name) + ": holds " + std::to_string(numbers.size()) +
        " states where the patch has " + std::to_string(placeholders.size()));
  }
  TagStates states;
  // The order is the placeholder number less one: 1 is tag_out, 7 is super_tag_in.
  int* const roles[] = {&states.tag_out,     &states.wait,
                        &states.tag_in,      &states.call_assist,
                        &states.assist,      &states.super_tag_out,
                        &states.super_tag_in};
  for (size_t i = 0; i < placeholders.size(); ++i) {
    const std::string& head = placeholders[i];
    if (!head.starts_with("!StateNum") || !head.ends_with("!")) continue;
    // Drops the 9 characters of "!StateNum" and the closing mark, so "!StateNum3!" gives 3, the
    // tag_in role.
    const std::optional<int> role =
        ParseWholeNumber(std::string_view(head).substr(9, head.size() - 10));
    const std::optional<int> number = ParseWholeNumber(numbers[i]);
    if (!number) {
      return Status::Malformed(std::string(system_name) + ": state '" +
                               numbers[i] + "' is not a number");
    }
    if (role && *role >= 1 && *role <= 7) *roles[*role - 1] = *number;
  }
  return states;
}

}  // namespace zendri
