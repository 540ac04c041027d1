// Byte scanning for the lookup indexes: line splitting and line starts,
// blank-free lower-cased lines and the numbers header keys stand for. An
// animation file runs to ten thousand lines, every character is indexed once
// per patch run and its files are searched for every move a patch names, so
// these are written to stay fast; they give exactly what the plain helpers of
// foundation/text.h give. The indexes' own wide loops use the switches of
// foundation/simd.h.
#ifndef ZENDRI_ENGINE_LOOKUP_BYTE_LINES_H_
#define ZENDRI_ENGINE_LOOKUP_BYTE_LINES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/simd.h"
#include "foundation/text.h"

namespace zendri::lookup_internal {

inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Writes `line` lower-cased, with every blank (byte 32) left out, to `out`
// and returns how many bytes it wrote (at most line.size()).
size_t WriteFlat(std::string_view line, char* out);

// Where the line holding byte `pos` (pos <= text.size()) starts: just after
// the last CR or LF before `pos`, or 0.
size_t LineStartOf(std::string_view text, size_t pos);

// The lines of `text`, split at CR LF, a lone CR and a lone LF; a last line
// without a line end is a line, an empty text has none.
std::vector<std::string_view> SplitByteLines(std::string_view text);

// The number whose decimal text (as std::to_string writes it) is exactly
// `key`: the only texts a line can hold for a lookup of a number to find
// it. nullopt for anything else, such as "0200", "+5", "-0", "3000;" or a
// number outside the 32-bit range.
std::optional<int32_t> DecimalTextOf(std::string_view key);

}  // namespace zendri::lookup_internal

#endif  // ZENDRI_ENGINE_LOOKUP_BYTE_LINES_H_
