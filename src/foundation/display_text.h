// Turning bytes from character and patch files into text a person can read.
// Files stay bytes everywhere else; only what is shown is decoded.
#ifndef ZENDRI_FOUNDATION_DISPLAY_TEXT_H_
#define ZENDRI_FOUNDATION_DISPLAY_TEXT_H_

#include <string>
#include <string_view>

namespace zendri {

// UTF-8 for showing: valid UTF-8 stays as it is; Shift-JIS where the bytes
// are plainly that; otherwise each byte is read as Windows-1252.
std::string DisplayText(std::string_view bytes);
// Valid UTF-8 stays; every byte of an invalid sequence becomes U+FFFD (for
// JSON output).
std::string Utf8OrReplacement(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_DISPLAY_TEXT_H_
