// The secret-area password: only a salted, deliberately slow hash is ever
// stored, and an entry is checked against it in constant time.
#ifndef ZENDRI_FOUNDATION_PASSWORD_H_
#define ZENDRI_FOUNDATION_PASSWORD_H_

#include <string>
#include <string_view>

#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

// A self-describing hash string (algorithm, salt and cost included), a new
// salt each time. IOError when the hashing library cannot start or runs out
// of memory. Touches no file.
Result<std::string> HashPassword(std::string_view password);
// True only when `hash` is a valid stored hash and `entry` matches it. An
// empty hash (no password set) or any text that is not such a hash (a
// password written in the clear included) never matches.
bool VerifyPassword(std::string_view hash, std::string_view entry);

// Stores the hash of `password` in Config.ini of `program_folder` (section
// Secret, key hash); the password itself is never written. Malformed for an
// empty password; the Status of HashPassword or WriteIniValue otherwise. On
// failure Config.ini is as before.
Status StorePassword(FileSystem& fs, std::string_view program_folder,
                     std::string_view password);
// Checks an entry against the hash stored in Config.ini; false while none is
// stored. Reads Config.ini, writes nothing.
bool CheckStoredPassword(FileSystem& fs, std::string_view program_folder,
                         std::string_view entry);

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_PASSWORD_H_
