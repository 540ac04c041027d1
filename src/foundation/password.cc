#include "foundation/password.h"

#include <sodium.h>

#include <cstring>

#include "foundation/ini.h"
#include "foundation/program_folder.h"

namespace zendri {
namespace {

// sodium_init is safe to call more than once, but once is enough.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// libsodium wants a pointer even for no bytes.
const char* BytesOf(std::string_view text) {
  return text.data() != nullptr ? text.data() : "";
}

}  // namespace

Result<std::string> HashPassword(std::string_view password) {
  if (!SodiumReady()) {
    return Status::IOError("password", "the hashing library cannot start");
  }
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, BytesOf(password), password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return Status::IOError("password", "not enough memory to hash it");
  }
  return std::string(hash);
}

bool VerifyPassword(std::string_view hash, std::string_view entry) {
  // No hash, or one that cannot be a stored hash, lets no entry in; the
  // check below would refuse it too, but it needs a terminated copy.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  if (hash.find('\0') != std::string_view::npos) return false;
  if (!SodiumReady()) return false;
  char stored[crypto_pwhash_STRBYTES] = {};
  std::memcpy(stored, hash.data(), hash.size());
  // The comparison inside is made in constant time.
  return crypto_pwhash_str_verify(stored, BytesOf(entry), entry.size()) == 0;
}

Status StorePassword(FileSystem& fs, std::string_view program_folder,
                     std::string_view password) {
  const std::string path = ConfigPath(program_folder);
  // An empty password would open the secret area to anyone who just presses
  // Enter.
  if (password.empty()) return Status::Malformed(path, "the password is empty");
  Result<std::string> hash = HashPassword(password);
  if (!hash.ok()) return hash.status();
  return WriteIniValue(fs, path, kSecretSection, kPasswordHashKey, *hash);
}

bool CheckStoredPassword(FileSystem& fs, std::string_view program_folder,
                         std::string_view entry) {
  const std::string hash = ReadIniValue(fs, ConfigPath(program_folder),
                                        kSecretSection, kPasswordHashKey);
  return VerifyPassword(hash, entry);
}

}  // namespace zendri
