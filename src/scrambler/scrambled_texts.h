// The texts the program keeps scrambled (the main window's caption, the
// first-run text and the About box), each turned back into plain text at the
// moment it is used. Lines inside a text are separated by "\n", as the
// window's labels and message boxes expect.
#ifndef ZENDRI_SCRAMBLER_SCRAMBLED_TEXTS_H_
#define ZENDRI_SCRAMBLER_SCRAMBLED_TEXTS_H_

#include <string>
#include <string_view>

namespace zendri {

// The main window's caption. Never fails; touches no disk.
std::string MainWindowCaption();

// The label of the first-run window: what to do first (choose the character
// directory, pick characters and a patch, patch). Never fails; touches no
// disk.
std::string FirstRunText();

// The About box text: the program's name and `version` on the first line,
// a line break, a short description, an empty line, and the credit line.
// The version is passed in rather than stored so that it can never go stale.
// Never fails; touches no disk.
std::string AboutText(std::string_view version);

}  // namespace zendri

#endif  // ZENDRI_SCRAMBLER_SCRAMBLED_TEXTS_H_
