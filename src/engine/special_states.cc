#include "engine/special_states.h"

#include <bit>
#include <utility>
#include <vector>

#include "engine/lookup/byte_lines.h"
#include "foundation/simd.h"
#include "foundation/text.h"

namespace zendri {
namespace {

// The three special-state headers are all this long.
constexpr size_t kHeaderSize = 13;

// The first position at or after `from` where `lower_header` (which starts
// with `[`) stands ignoring case; npos when there is none. The wide search
// passes over the many other `[` of a states file.
size_t FindHeader(std::string_view text, size_t from,
                  std::string_view lower_header) {
  return FindFolded(text, lower_header, from);
}

// Whether the byte at `at` (a CR or LF) ends its line some other way than
// as a CR LF pair.
bool IsLoneLineEnd(std::string_view text, size_t at) {
  if (text[at] == '\n') return at == 0 || text[at - 1] != '\r';
  return text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n');
}

// The first lone CR or LF at or after `pos` (a line start, so never the LF
// of a pair whose CR comes before it); text.size() when every line end
// from there is a CR LF. Sixteen bytes at a time, each judged beside its
// neighbours: the command files run to thousands of lines.
size_t FindLoneLineEnd(std::string_view text, size_t pos) {
  const char* data = text.data();
  const size_t size = text.size();
  if (pos == 0 && size > 0 && IsLoneLineEnd(text, 0)) return 0;
  if (pos == 0) pos = 1;
#if defined(ZENDRI_SSE2)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; pos + 17 <= size; pos += 16) {
    const __m128i here =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const __m128i before =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos - 1));
    const __m128i after =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 1));
    const __m128i lone_lf =
        _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(here, lf));
    const __m128i lone_cr =
        _mm_andnot_si128(_mm_cmpeq_epi8(after, lf), _mm_cmpeq_epi8(here, cr));
    const unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(lone_lf, lone_cr)));
    if (mask != 0) return pos + static_cast<size_t>(std::countr_zero(mask));
  }
#endif
  for (; pos < size; ++pos) {
    if ((data[pos] == '\n' || data[pos] == '\r') && IsLoneLineEnd(text, pos)) {
      return pos;
    }
  }
  return size;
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
  // stand, in one piece; only the lines with a header or another line end
  // are looked at.
  size_t copied = 0;  // the bytes of `text` before this are in the copy
  size_t next_header = FindHeader(text, 0, kHeader);
  size_t pos = 0;  // a line start
  while (pos < size) {
    const size_t lone = FindLoneLineEnd(text, pos);
    if (next_header < lone) {
      // A header never holds a line end, so it lies inside one line, which
      // ends in a CR LF or at `lone`.
      const size_t start = lookup_internal::LineStartOf(text, next_header);
      const size_t end = FindLineEnd(text, next_header);
      const size_t next = NextLineStart(text, end);
      copy.text.append(text.substr(copied, start - copied));
      const std::string_view line = text.substr(start, end - start);
      const size_t p = FindLastHeader(text, next_header, end, kHeader) - start;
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
      pos = next;
    } else if (lone < size) {
      // A lone CR or LF: each line of the copy ends in CR LF.
      copy.text.append(text.substr(copied, lone - copied));
      copy.text.append(kCrLf);
      copied = lone + 1;
      pos = copied;
    } else {
      // The last line without a line end gets one too.
      if (!lookup_internal::IsLineEnd(text.back())) {
        copy.text.append(text.substr(copied));
        copy.text.append(kCrLf);
        copied = size;
      }
      break;
    }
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
