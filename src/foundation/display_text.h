// Turning bytes from character and patch files into text a person can read.
// Files stay bytes everywhere else; only what is shown is decoded.
#ifndef ZENDRI_FOUNDATION_DISPLAY_TEXT_H_
#define ZENDRI_FOUNDATION_DISPLAY_TEXT_H_

#include <string>
#include <string_view>

namespace zendri {

// UTF-8 for showing: valid UTF-8 stays as it is; Shift-JIS where the bytes
// are plainly that; otherwise each byte is read as Windows-1252 (its five
// undefined bytes become U+FFFD). Plainly Shift-JIS means every byte above
// 0x7F fits the Shift-JIS structure and the double-byte characters look
// Japanese rather than like accented letters inside Latin words (see the
// .cc). Where the C library has no Shift-JIS converter, kana, symbols and
// full-width letters are decoded and other double-byte characters show as
// U+FFFD. Never fails; touches no disk.
std::string DisplayText(std::string_view bytes);
// Valid UTF-8 stays; every byte of an invalid sequence becomes U+FFFD (for
// JSON output).
std::string Utf8OrReplacement(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_DISPLAY_TEXT_H_
