// Line splitting and case folding for the lookup indexes. An animation file
// runs to ten thousand lines and every character is indexed once per patch
// run, so these are written to stay fast; they give exactly what SplitLines
// and ToLowerAscii of foundation/text.h give.
#ifndef ZENDRI_ENGINE_LOOKUP_BYTE_LINES_H_
#define ZENDRI_ENGINE_LOOKUP_BYTE_LINES_H_

#include <string>
#include <string_view>
#include <vector>

namespace zendri::lookup_internal {

inline char LowerByte(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The text with A-Z lower-cased.
std::string LowerBytes(std::string_view text);

// Writes `line` lower-cased, with every blank (byte 32) left out, to `out`
// and returns how many bytes it wrote (at most line.size()).
size_t WriteFlat(std::string_view line, char* out);

// The lines of `text`, split at CR LF, a lone CR and a lone LF; a last line
// without a line end is a line, an empty text has none.
std::vector<std::string_view> SplitByteLines(std::string_view text);

}  // namespace zendri::lookup_internal

#endif  // ZENDRI_ENGINE_LOOKUP_BYTE_LINES_H_
