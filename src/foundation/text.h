// Byte-text helpers shared by every reader: ASCII-only case folding, exact
// search and replace, line splitting at CR LF, CR or LF, and the whole-number
// conversion that settings and patch files use. Texts are bytes; nothing here
// re-encodes them.
#ifndef ZENDRI_FOUNDATION_TEXT_H_
#define ZENDRI_FOUNDATION_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendri {

inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A-Z become a-z; every other byte stays. Inline: every reader calls it on
// each byte it compares.
inline char ToLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ToLowerAscii(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// The order of the names in Zendri's lists: ascending without regard to the
// case of A-Z, as the folder lists of Windows show names. Names that differ
// only in case (possible on other systems) fall back to byte order, so the
// order never depends on the order the system happened to list them in.
bool NameLess(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
// Position of the first (or last) occurrence of `needle` in `haystack`,
// comparing A-Z without regard to case; npos when absent.
size_t FindIgnoreCase(std::string_view haystack, std::string_view needle);
size_t RFindIgnoreCase(std::string_view haystack, std::string_view needle);
bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle);

// Position of the first occurrence of `needle` in `haystack` at or after
// `from`, exactly as std::string_view::find gives it (an empty needle is
// found at `from` when from <= haystack.size()); npos when absent. Faster on
// long texts that hold the needle's first byte often.
size_t FindText(std::string_view haystack, std::string_view needle,
                size_t from = 0);
// FindText reading A-Z of `text` as a-z: `lower_needle` must hold no A-Z.
// For the long scans that would otherwise search a lowered copy.
size_t FindFolded(std::string_view text, std::string_view lower_needle,
                  size_t from = 0);
// Position of the last occurrence, as std::string_view::rfind gives it
// (an empty needle at haystack.size()); found with the search above, which
// passes over a long text many times faster than rfind's comparison at
// every place when occurrences are few.
size_t RFindText(std::string_view haystack, std::string_view needle);
bool Contains(std::string_view haystack, std::string_view needle);
// Replaces every occurrence, scanning from the start; the replacement is not
// searched again. An empty `from` changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view from,
                       std::string_view to);
void ReplaceAllInPlace(std::string& text, std::string_view from,
                       std::string_view to);
// For i = 1 .. numbers.size(), replaces every `prefix` + i + "!" by the
// decimal text of numbers[i - 1], exactly as ReplaceAllInPlace would one
// placeholder after the other. `prefix` starts with "!" and holds no other
// "!" and no digit. One pass over the text when its placeholders stand
// apart (no two share a "!"), as they do in every patch; else placeholder
// by placeholder.
void ReplaceNumberedPlaceholders(std::string& text, std::string_view prefix,
                                 const std::vector<int32_t>& numbers);
std::string RemoveAll(std::string_view text, char c);
// Removes every blank (byte 32); tabs stay.
std::string RemoveBlanks(std::string_view text);
// `text` without the bytes of `blanks` at either end (blanks and tabs unless
// told); empty when it holds nothing else.
std::string_view TrimBlanks(std::string_view text,
                            std::string_view blanks = " \t");
// Every byte the C library counts as space, for TrimBlanks.
inline constexpr std::string_view kAsciiSpaces = " \t\n\v\f\r";

// The text without its leading UTF-8 byte order mark, if it has one.
std::string_view SkipBom(std::string_view text);

// Position of the first CR or LF at or after `pos`; text.size() when there
// is none (also when pos is past the end).
size_t FindLineEnd(std::string_view text, size_t pos);

// Where the line after the line end at `end` (a CR, LF or CR LF) starts:
// past both bytes of a CR LF, past the one byte of a lone CR or LF;
// text.size() when `end` is at or past the end.
inline size_t NextLineStart(std::string_view text, size_t end) {
  if (end >= text.size()) return text.size();
  const bool crlf =
      text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
  return end + (crlf ? 2 : 1);
}

// Splits at CR LF, lone CR and lone LF. The line ends are not part of the
// lines; a last line without a line end is a line, an empty text has none.
std::vector<std::string_view> SplitLines(std::string_view text);
// Calls `fn(line)` for every line as SplitLines would give it; stops early
// when `fn` returns false. Avoids building a vector for one-pass scans.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = FindLineEnd(text, pos);
    if (end == text.size()) {
      fn(text.substr(pos));
      return;
    }
    if (!fn(text.substr(pos, end - pos))) return;
    pos = NextLineStart(text, end);
  }
}

// Converts a decimal number with optional sign and optional fraction, blanks
// (space and tab) around it allowed, to a 32-bit whole number; a fraction goes
// to the nearest whole number, a half to the even neighbour. Empty text,
// anything else, or a number outside the 32-bit range gives nullopt.
// Either side of the point may be empty but not both: "5." is 5, ".5" is 0,
// "+5" is 5; "." and "-" alone, inner blanks ("1 2"), exponents ("1e3") and
// hexadecimal are not numbers. The range is checked after rounding.
std::optional<int32_t> ParseWholeNumber(std::string_view text);
// The same syntax, but the value keeps its fraction and may have any size a
// double holds; for settings read as plain numbers such as `var` and
// `statescan` (nullopt when not a number or beyond the range of a double).
std::optional<double> ParseDecimal(std::string_view text);
// Rounds to the nearest whole number, a half to the even neighbour.
double RoundHalfEven(double value);

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_TEXT_H_
