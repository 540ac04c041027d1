// Taking paths apart and putting them together. Paths are byte strings in the
// platform's form: on Windows both `\` and `/` separate, elsewhere only `/`.
// Values read from a character's files may use `/` or `\` on any platform;
// JoinCharacterPath turns them into a platform path.
#ifndef ZENDRI_FOUNDATION_PATHS_H_
#define ZENDRI_FOUNDATION_PATHS_H_

#include <string>
#include <string_view>

namespace zendri {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// True for the separators of this platform.
bool IsPathSeparator(char c);

// Text after the last separator; the whole text when it has none; "" when it
// ends with one. (C:\a\b.def gives b.def.)
std::string FileNameOfPath(std::string_view path);
// Text after the last `/` or `\`, on every platform: the short name of a
// value from a character's files section (data\kfm.cmd gives kfm.cmd).
std::string FileNameOfSlashPath(std::string_view value);
// Text before the last separator; "" when there is none or when the only one
// is the first character.
std::string FolderOfPath(std::string_view path);
// The name of the folder that holds the file: the text between the last two
// separators; with a single separator, the text before it; "" without one.
// A folder path ending in a separator gives that folder's name.
std::string ParentFolderName(std::string_view path);
// folder + separator + name, without doubling a separator at the end of
// `folder`. An empty `folder` gives `name` alone.
std::string JoinPath(std::string_view folder, std::string_view name);
// Joins a value from a character's definition to its folder: `/` and `\`
// in the value both become the platform separator. An absolute value (one
// that starts with `/` or `\`, or on Windows with a drive such as `C:\`)
// is taken as it stands, as the game opens it: never glued onto the folder.
// A network path (two separators first) is not absolute here: it stays
// below the folder, so no server is ever asked for a file.
std::string JoinCharacterPath(std::string_view folder, std::string_view value);
// The length of the root an absolute value of a character's definition
// starts with (1 for `/` or `\`, 3 for `C:\` on Windows); 0 for a relative
// one.
size_t CharacterPathRootLength(std::string_view value);
// The value's trailing blanks and dots removed, as Windows drops them when it
// creates or opens a file.
std::string StripTrailingBlanksAndDots(std::string_view name);

// True when the two paths may name one file, as Windows matches names:
// `/` and `\` alike, empty and `.` components dropped, `..` taken back, A-Z
// without regard to case. Reads nothing, so a link is not seen through.
bool MayNameSameFile(std::string_view a, std::string_view b);

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_PATHS_H_
