// Where Zendri keeps its patches, Config.ini and "read me.txt" (the program
// folder), and the location file that records where the program runs from.
#ifndef ZENDRI_FOUNDATION_PROGRAM_FOLDER_H_
#define ZENDRI_FOUNDATION_PROGRAM_FOLDER_H_

#include <string>
#include <string_view>

#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

// The program folder: `home_option` when not empty, else $ZENDRI_HOME when
// set and not empty, else the folder of the running executable (found from
// the system, with `argv0` as a fallback), else the current folder. A
// relative folder is made absolute against the current folder. Reads no
// file.
std::string ResolveProgramFolder(std::string_view home_option,
                                 std::string_view argv0);

// The full path of the running executable, as the system tells it; when it
// cannot, `argv0` made absolute if it holds a separator; else "".
std::string ExecutablePath(std::string_view argv0);
// The folder of the running executable ("" when it cannot be told).
std::string ExecutableFolder(std::string_view argv0);

// program folder + Config.ini / read me.txt.
std::string ConfigPath(std::string_view program_folder);
std::string ReadMePath(std::string_view program_folder);

// The location file: C:\zendri.ini on Windows; elsewhere zendri.ini in
// $XDG_CONFIG_HOME (when it is an absolute path), else in $HOME/.config;
// "" when neither is set.
std::string LocationFilePath();
// Writes section `location`, key `zendri` = the executable's full path into
// the location file (creating its folder and the folders above it when
// needed), through WriteIniValue. NotFound when there is no place for the
// file (no HOME); the Status of WriteIniValue or of the folder creation
// otherwise. On failure the location file is as before (folders made stay).
Status WriteLocationFile(FileSystem& fs, std::string_view executable_path);

// Keys of Config.ini.
inline constexpr std::string_view kOptionsSection = "Options";
inline constexpr std::string_view kPatchKey = "patch";
inline constexpr std::string_view kDirectoriesSection = "Directories";
inline constexpr std::string_view kDisplayOptionKey = "do";
inline constexpr std::string_view kRecentDir1Key = "dir1";
inline constexpr std::string_view kRecentDir2Key = "dir2";
inline constexpr std::string_view kSecretSection = "Secret";
inline constexpr std::string_view kPasswordHashKey = "hash";

// Keys of the location file.
inline constexpr std::string_view kLocationSection = "location";
inline constexpr std::string_view kLocationKey = "zendri";

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_PROGRAM_FOLDER_H_
