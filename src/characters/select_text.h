// The edit of select.def's text that adding patched characters to the
// game's list, and taking un-patched ones out, makes: bytes in, bytes out,
// nothing read or written. Every byte outside Zendri's block in
// [Characters] stays as it was; line ends written are the file's own.
#ifndef ZENDRI_CHARACTERS_SELECT_TEXT_H_
#define ZENDRI_CHARACTERS_SELECT_TEXT_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"

namespace zendri {

// The first and last line of the block Zendri keeps in [Characters]. Found
// again by these texts (blanks around them and the case of A-Z ignored).
inline constexpr std::string_view kSelectBlockStart =
    "; --- Zendri tag characters (added by Zendri; edit freely outside this "
    "block) ---";
inline constexpr std::string_view kSelectBlockEnd =
    "; --- end of Zendri tag characters ---";

// The character a line of [Characters] names, in the form lines are
// compared: the remark and everything from the first comma cut off, blanks
// around it and one pair of quotes removed, `\` made `/`, A-Z lower-cased.
// "" for a blank or remark line. ("KFM\kfm_tag.def, stages/x.def" gives
// "kfm/kfm_tag.def".)
std::string SelectEntryKey(std::string_view line);

// What an edit did with the lines asked for.
struct SelectLines {
  // Lines written into the block (add) or taken out of it (remove), in
  // order.
  std::vector<std::string> added;
  std::vector<std::string> removed;
  // Lines asked for that [Characters] already lists (inside the block or
  // anywhere else in the section), or that were asked for twice.
  std::vector<std::string> already_listed;
  // Lines left alone, each with the reason: a line the game could not read
  // as one character (add), or a block line whose character folder is not
  // there (remove).
  struct PassedOver {
    std::string line;
    std::string reason;
  };
  std::vector<PassedOver> passed_over;
};

// The result of an edit: what happened to the lines, and the new text of
// the file when it changes (nullopt when it stays as it was).
struct SelectEdit {
  SelectLines lines;
  std::optional<std::string> bytes;
};

// The text of AddToSelectList (select_list.h): `lines` added to Zendri's
// block in the [Characters] section of `bytes`, the block made when there is
// none, as AddToSelectList describes. `path` only names the file in
// messages. Malformed, naming `path`, when there is no [Characters]
// section or Zendri's block lacks its first or last line or stands twice.
Result<SelectEdit> AddToSelectText(std::string_view path,
                                   std::string_view bytes,
                                   const std::vector<std::string>& lines);

// The text of RemoveFromSelectList (select_list.h): the block's lines for
// whose character `should_remove` answers true taken out, the markers too
// when no entry is left. Malformed as AddToSelectText.
Result<SelectEdit> RemoveFromSelectText(
    std::string_view path, std::string_view bytes,
    const std::function<bool(std::string_view entry)>& should_remove);

}  // namespace zendri

#endif  // ZENDRI_CHARACTERS_SELECT_TEXT_H_
