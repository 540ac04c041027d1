// A keyed, length-keeping scrambling of the few texts the program stores
// (window captions, the first-run text, the About box), so they do not sit in
// the executable as plain text. It hides text from a casual look at the
// file; it is no protection against anyone who wants to read it.
#ifndef ZENDRI_SCRAMBLER_SCRAMBLER_H_
#define ZENDRI_SCRAMBLER_SCRAMBLER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zendri {

// The scrambled form of `plain` under `key`: the same number of bytes, each
// of the 256 byte values allowed (0 included). Texts shorter than two bytes
// come back unchanged. Pure: never fails, touches no disk.
// Requires: key >= 0 (a negative key gives some text that still unscrambles
// with the same key, but stored texts never use one).
std::string ScrambleText(std::string_view plain, int32_t key);

// The exact inverse of ScrambleText: UnscrambleText(ScrambleText(t, k), k)
// == t for every text t. A wrong key gives a text of the right length with
// other bytes; nothing can tell. Pure: never fails, touches no disk.
// Requires: key >= 0 (as above).
std::string UnscrambleText(std::string_view scrambled, int32_t key);

}  // namespace zendri

#endif  // ZENDRI_SCRAMBLER_SCRAMBLER_H_
