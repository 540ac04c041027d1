// The game's character list (select.def) on disk: adds the Tag Def Files
// lines of patched characters to its [Characters] section inside one marked
// block, and takes the lines of un-patched characters out again. The edit
// of the text itself is select_text.h; here are the reading, the backup
// (written before the first change) and the writing around it.
#ifndef ZENDRI_CHARACTERS_SELECT_LIST_H_
#define ZENDRI_CHARACTERS_SELECT_LIST_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "characters/select_text.h"
#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

// select.def + ".zendri-backup": the file as it was before Zendri first
// changed it (written only while there is none). Its own name, so a backup
// the user keeps as select.def.bak is never overwritten.
std::string SelectBackupPath(std::string_view select_def_path);

// What a change of select.def did: the lines (SelectLines) and the backup.
struct SelectListChange : SelectLines {
  // The backup of the file as it was before Zendri first changed it; ""
  // when the file was not changed.
  std::string backup_path;

  bool changed() const { return !backup_path.empty(); }
};

// Adds `lines` (paths relative to the game's chars folder, such as
// kfm/kfm_tag.def) to the [Characters] section of the file at
// `select_def_path`. Lines go into Zendri's block, which is made at the end
// of the section's entries (after its last line that is neither blank nor a
// remark, so remark lines that close the section stay below it) when the
// file has none. Blank and remark lines among `lines` (the Tag Def Files
// heading) are passed over silently; a line already listed in the section
// is not added again; a line holding `,` or `;`, or starting with `[`, is
// passed over with its reason. Line ends written are the file's own (the
// first one it uses; CR LF for a file without any).
// When anything is added: writes the backup (SelectBackupPath) with the
// file's old bytes when there is none yet (with the file's permission bits),
// then the new file, each through a temporary file and a rename. A
// select.def that is a link is written through it (the file it names is
// replaced in its own folder; the link stays); one that is read-only is
// refused (UserFileTarget). When nothing is added the disk is not touched.
// Failures, each naming the file: NotFound (no such file, or a link to
// none), Unsafe (read-only), IOError (it cannot be read, or the backup or
// the file cannot be written), Malformed
// (no [Characters] section, or a Zendri block without its first or last
// line). On failure select.def is as before (a backup may have been
// written).
Result<SelectListChange> AddToSelectList(FileSystem& fs,
                                         const std::string& select_def_path,
                                         const std::vector<std::string>& lines);

// Takes out of Zendri's block each line for whose character (the line's
// first field: remark and blanks around it cut, one pair of quotes removed,
// otherwise as written) `should_remove` answers true; the
// block's two marker lines go too when no entry is left in it. Lines
// outside the block are never touched. A file without a block is left
// alone. Backup, line ends and failures as AddToSelectList.
Result<SelectListChange> RemoveFromSelectList(
    FileSystem& fs, const std::string& select_def_path,
    const std::function<bool(std::string_view entry)>& should_remove);

// RemoveFromSelectList for the lines of un-patched characters: a line goes
// when the character folder it names exists in `chars_dir` but the tag
// definition it names does not (names matched without regard to case where
// the file system cares). A line whose folder is missing is kept and listed
// in passed_over, so a wrong `chars_dir` takes nothing out. Reads only the
// two files and the folders the lines name. NotFound when `chars_dir` is no
// folder (nothing is touched); otherwise as RemoveFromSelectList.
Result<SelectListChange> RemoveUnpatchedFromSelectList(
    FileSystem& fs, const std::string& select_def_path,
    const std::string& chars_dir);

// The Tag Def Files lines of every patched character in `chars_dir`: for
// each direct subfolder (in the order the character list shows them) its
// files whose names end in _tag.def (any case), as folder + "/" + file
// name. Only reads. NotFound or IOError, naming the folder, when
// `chars_dir` is missing or cannot be listed; a subfolder that cannot be
// listed is passed over.
Result<std::vector<std::string>> FindTagDefinitionLines(
    FileSystem& fs, const std::string& chars_dir);

}  // namespace zendri

#endif  // ZENDRI_CHARACTERS_SELECT_LIST_H_
