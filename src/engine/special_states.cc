#include "engine/special_states.h"

#include "foundation/text.h"

namespace zendri {
namespace {

// Adds `block` under the character's own `header` (given lower-cased) or,
// when the file has no live one, appends a fresh header with the block.
void InsertUnderHeader(std::string& text, std::string_view header,
                       std::string_view fresh_header, std::string_view block) {
  size_t p = RFindIgnoreCase(text, header);
  // Only the byte right before the header says whether it is a remark.
  if (p == std::string::npos || (p > 0 && text[p - 1] == ';')) {
    text.append(kCrLf);
    text.append(fresh_header);
    text.append(kCrLf);
    text.append(block);
    return;
  }
  std::string written = text.substr(p, header.size());
  std::string replacement = written;
  replacement.append(kCrLf);
  replacement.append(kCrLf);
  replacement.append(block);
  ReplaceAllInPlace(text, written, replacement);
}

}  // namespace

std::string InsertSpecialStates(std::string_view states_text,
                                std::string_view statedef2_block,
                                std::string_view statedef3_block) {
  std::string text(states_text);
  InsertUnderHeader(text, "[statedef -2]", "[Statedef -2]", statedef2_block);
  InsertUnderHeader(text, "[statedef -3]", "[Statedef -3]", statedef3_block);
  text.append(kCrLf);
  return text;
}

CommandCopy MakeCommandCopy(std::string_view command_text,
                            std::string_view command_block) {
  constexpr std::string_view kHeader = "[statedef -1]";
  CommandCopy copy;
  copy.text.reserve(command_text.size() + command_block.size() + 64);
  ForEachLine(command_text, [&](std::string_view line) {
    size_t p = RFindIgnoreCase(line, kHeader);
    if (p == std::string_view::npos || (p > 0 && line[p - 1] == ';')) {
      copy.text.append(line);
    } else {
      copy.text.append(
          ReplaceAll(line, line.substr(p, kHeader.size()), command_block));
      copy.header_replaced = true;
    }
    copy.text.append(kCrLf);
    return true;
  });
  return copy;
}

std::string ApplyAiChoice(std::string_view command_block, bool ai_check,
                          bool compatible) {
  if (!ai_check || !compatible) return std::string(command_block);
  return ReplaceAll(command_block, kAiMarker, "");
}

}  // namespace zendri
