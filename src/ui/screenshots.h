// Pictures of the windows for the documentation: the main window before,
// during and after a patch run over a character directory, and the Tag Def
// Files window that the run opens. Drives the real windows with every
// question answered Yes and every message printed to stderr.
#ifndef ZENDRI_UI_SCREENSHOTS_H_
#define ZENDRI_UI_SCREENSHOTS_H_

#include <QString>
#include <string>

#include "foundation/file_system.h"

namespace zendri {

// Opens the main window on `program_folder`, scans `chars_dir`, selects
// every character and patches them with the preselected patch, writing
// main-window-before.png, main-window-during.png (after the first
// character), main-window-after.png and tag-def-files.png into `out_dir`;
// then, when `many_dir` is not "", lists it in a larger window with the
// filter set to `filter` and a few of the rows shown selected, and writes
// main-window-filtered.png.
// Writes the characters' patched variants and Config.ini as a run does, so
// give it copies. Returns 0, or 1 with the reason on stderr when a picture
// cannot be taken or written. Requires: a QApplication exists.
int RenderScreenshots(FileSystem& fs, const std::string& program_folder,
                      const std::string& chars_dir, const QString& out_dir,
                      const std::string& many_dir = "",
                      const QString& filter = QString());

}  // namespace zendri

#endif  // ZENDRI_UI_SCREENSHOTS_H_
