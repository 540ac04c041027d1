#include "engine/special_states.h"

#include <cstring>
#include <utility>
#include <vector>

#include "foundation/text.h"

namespace zendri {
namespace {

// The three special-state headers are all this long.
constexpr size_t kHeaderSize = 13;

// Whether the kHeaderSize bytes at `at` read `lower_header` ignoring case.
bool HeaderAt(std::string_view text, size_t at, std::string_view lower_header) {
  for (size_t i = 0; i < kHeaderSize; ++i) {
    if (ToLowerAscii(text[at + i]) != lower_header[i]) return false;
  }
  return true;
}

// The first position at or after `from` where `lower_header` (which starts
// with `[`) stands ignoring case; npos when there is none. memchr skips to
// the few `[` of a file far faster than a comparison at every byte.
size_t FindHeader(std::string_view text, size_t from,
                  std::string_view lower_header) {
  const char* data = text.data();
  while (from + kHeaderSize <= text.size()) {
    const void* hit =
        std::memchr(data + from, '[', text.size() - kHeaderSize + 1 - from);
    if (hit == nullptr) break;
    const size_t at = static_cast<const char*>(hit) - data;
    if (HeaderAt(text, at, lower_header)) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

// The last such position that starts before `to`. A header holds one `[`
// only, so occurrences never overlap and a forward walk meets every one.
size_t FindLastHeader(std::string_view text, size_t from, size_t to,
                      std::string_view lower_header) {
  size_t last = std::string_view::npos;
  for (size_t at = FindHeader(text, from, lower_header);
       at != std::string_view::npos && at < to;
       at = FindHeader(text, at + kHeaderSize, lower_header)) {
    last = at;
  }
  return last;
}

// Where a block goes under the character's own header.
struct Placement {
  // True when the file has no live header: a fresh one goes at the end.
  bool append = true;
  // Otherwise the positions right after each exact copy of the header text
  // the file writes last, in order.
  std::vector<size_t> after;
};

// The last header (`lower_header` ignoring case) decides; only the byte
// right before it says whether it is a remark. Every exact copy of its text
// is also a match ignoring case, so one walk over the text finds them all.
Placement PlaceBlock(std::string_view text, std::string_view lower_header) {
  std::vector<size_t> found;
  for (size_t at = FindHeader(text, 0, lower_header);
       at != std::string_view::npos;
       at = FindHeader(text, at + kHeaderSize, lower_header)) {
    found.push_back(at);
  }
  Placement placement;
  if (found.empty()) return placement;
  const size_t p = found.back();
  if (p > 0 && text[p - 1] == ';') return placement;
  placement.append = false;
  const std::string_view written = text.substr(p, kHeaderSize);
  for (size_t at : found) {
    if (text.substr(at, kHeaderSize) == written) {
      placement.after.push_back(at + kHeaderSize);
    }
  }
  return placement;
}

void AppendFreshHeader(std::string_view fresh_header, std::string_view block,
                       std::string& out) {
  out.append(kCrLf);
  out.append(fresh_header);
  out.append(kCrLf);
  out.append(block);
}

// Appends `text` to `out` with two CR LF and `block` at each place.
void AppendPlaced(std::string_view text, const std::vector<size_t>& after,
                  std::string_view block, std::string& out) {
  size_t copied = 0;  // the bytes of `text` before this are in `out`
  for (size_t at : after) {
    out.append(text.substr(copied, at - copied));
    out.append(kCrLf);
    out.append(kCrLf);
    out.append(block);
    copied = at;
  }
  out.append(text.substr(copied));
}

}  // namespace

std::string InsertSpecialStates(std::string_view states_text,
                                std::string_view statedef2_block,
                                std::string_view statedef3_block) {
  // Room for both blocks under one header each and the last line break, so
  // that a file with one header of each kind is copied once.
  constexpr size_t kAround = kHeaderSize + 2 * kCrLf.size();
  std::string copy;
  copy.reserve(states_text.size() + statedef2_block.size() +
               statedef3_block.size() + 2 * kAround + kCrLf.size());
  const Placement two = PlaceBlock(states_text, "[statedef -2]");
  if (two.append) {
    copy.append(states_text);
    AppendFreshHeader("[Statedef -2]", statedef2_block, copy);
  } else {
    AppendPlaced(states_text, two.after, statedef2_block, copy);
  }

  // The [Statedef -3] search runs on the text with the -2 block in it, as
  // that block may itself hold the header.
  const Placement three = PlaceBlock(copy, "[statedef -3]");
  if (three.append) {
    AppendFreshHeader("[Statedef -3]", statedef3_block, copy);
  } else if (three.after.size() == 1) {
    // The usual file: the block goes in with one move of the bytes after
    // it, inside the room reserved above.
    std::string insert;
    insert.reserve(2 * kCrLf.size() + statedef3_block.size());
    insert.append(kCrLf);
    insert.append(kCrLf);
    insert.append(statedef3_block);
    copy.insert(three.after.front(), insert);
  } else {
    std::string rebuilt;
    rebuilt.reserve(copy.size() +
                    three.after.size() *
                        (2 * kCrLf.size() + statedef3_block.size()) +
                    kCrLf.size());
    AppendPlaced(copy, three.after, statedef3_block, rebuilt);
    copy = std::move(rebuilt);
  }
  copy.append(kCrLf);
  return copy;
}

CommandCopy MakeCommandCopy(std::string_view command_text,
                            std::string_view command_block) {
  constexpr std::string_view kHeader = "[statedef -1]";
  const std::string_view text = command_text;
  const size_t size = text.size();
  CommandCopy copy;
  // Files with lone LF or CR line ends grow by a byte a line.
  copy.text.reserve(size + size / 16 + command_block.size() + kCrLf.size());
  // Runs of lines that end in CR LF and hold no header are copied as they
  // stand, in one piece; only the other lines are looked at one by one.
  size_t copied = 0;  // the bytes of `text` before this are in the copy
  size_t next_header = FindHeader(text, 0, kHeader);
  size_t pos = 0;
  while (pos < size) {
    const size_t end = FindLineEnd(text, pos);
    const size_t next = NextLineStart(text, end);
    const bool crlf = next == end + 2;
    if (next_header < end) {
      // A header never holds a line end, so it lies inside this line.
      copy.text.append(text.substr(copied, pos - copied));
      const std::string_view line = text.substr(pos, end - pos);
      const size_t p = FindLastHeader(text, next_header, end, kHeader) - pos;
      // Only the byte right before the last header says whether it is a
      // remark.
      if (p > 0 && line[p - 1] == ';') {
        copy.text.append(line);
      } else {
        copy.text.append(
            ReplaceAll(line, line.substr(p, kHeader.size()), command_block));
        copy.header_replaced = true;
      }
      copy.text.append(kCrLf);
      copied = next;
      next_header = FindHeader(text, next, kHeader);
    } else if (!crlf) {
      // A lone CR or LF, or the last line without a line end: each line of
      // the copy ends in CR LF.
      copy.text.append(text.substr(copied, end - copied));
      copy.text.append(kCrLf);
      copied = next;
    }
    pos = next;
  }
  copy.text.append(text.substr(copied));
  return copy;
}

std::string ApplyAiChoice(std::string_view command_block, bool ai_check,
                          bool compatible) {
  if (!ai_check || !compatible) return std::string(command_block);
  return ReplaceAll(command_block, kAiMarker, "");
}

}  // namespace zendri
