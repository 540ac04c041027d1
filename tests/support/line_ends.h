// Test texts are written with "\n"; these give them with the other line ends
// a character's files or a select.def may come with.
#ifndef ZENDRI_TESTS_SUPPORT_LINE_ENDS_H_
#define ZENDRI_TESTS_SUPPORT_LINE_ENDS_H_

#include <string>
#include <string_view>

namespace zendri::testing {

// `text` with every "\n" written as `eol`.
inline std::string WithLineEnds(std::string_view text, std::string_view eol) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += eol;
    } else {
      out += c;
    }
  }
  return out;
}

// A kind of line end, with or without a UTF-8 byte order mark in front.
struct LineStyle {
  const char* name;
  const char* eol;
  bool bom;
};
inline constexpr LineStyle kLineStyles[] = {
    {"LF", "\n", false},
    {"CRLF", "\r\n", false},
    {"CR", "\r", false},
    {"BOM+CRLF", "\r\n", true},
};

// `text` in `style`.
inline std::string Styled(std::string_view text, const LineStyle& style) {
  return (style.bom ? "\xEF\xBB\xBF" : "") + WithLineEnds(text, style.eol);
}

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_LINE_ENDS_H_
