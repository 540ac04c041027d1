/*
 * Checks that a password is kept in the program folder's Config.ini only as a salted hash, and
 * that nothing but the exact password is accepted against it. Tests that touch files make their
 * own temporary folder, write or store into it, and then ask CheckStoredPassword or read the raw
 * file back. HashPassword and VerifyPassword are also called directly, with no file in between.
 */
#include "foundation/password.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/ini.h"
#include "foundation/program_folder.h"
#include "support/test_support.h"

namespace zendri {
namespace {

TEST(PasswordTest, StoredHashLetsOnlyTheRightEntryIn) {
  testing::TempDir dir;
  FileSystem& fs = FileSystem::Default();
  // The other section is there beforehand so that the check on `patch` further down can show that
  // storing a hash leaves it alone.
  dir.Write("Config.ini", "[Options]\r\npatch=a.ini\r\n");
  ASSERT_OK(StorePassword(fs, dir.path(), "Tag Team 2"));

  const std::string config = dir.Read("Config.ini");
  EXPECT_EQ(config.find("Tag Team 2"), std::string::npos)
      << "the password was stored in the clear";
  // Read back so that the hash itself can be tried as an entry below: whoever reads Config.ini
  // must not be able to type in what stands there.
  const std::string hash = ReadIniValue(fs, ConfigPath(dir.path()),
                                        kSecretSection, kPasswordHashKey);
  EXPECT_FALSE(hash.empty());

  EXPECT_TRUE(CheckStoredPassword(fs, dir.path(), "Tag Team 2"));
  EXPECT_FALSE(CheckStoredPassword(fs, dir.path(), "tag team 2"));
  EXPECT_FALSE(CheckStoredPassword(fs, dir.path(), "Tag Team 2 "));
  EXPECT_FALSE(CheckStoredPassword(fs, dir.path(), ""));
  EXPECT_FALSE(CheckStoredPassword(fs, dir.path(), hash));
  EXPECT_EQ(ReadIniValue(fs, ConfigPath(dir.path()), "Options", "patch"),
            "a.ini");

  // A new password replaces the old one.
  ASSERT_OK(StorePassword(fs, dir.path(), "other"));
  EXPECT_TRUE(CheckStoredPassword(fs, dir.path(), "other"));
  EXPECT_FALSE(CheckStoredPassword(fs, dir.path(), "Tag Team 2"));
}

TEST(PasswordTest, SameEntryHashesDifferentlyEachTime) {
  Result<std::string> a = HashPassword("secret");
  Result<std::string> b = HashPassword("secret");
  ASSERT_OK(a);
  ASSERT_OK(b);
  // Both differing hashes still verify, so whatever VerifyPassword needs besides the entry has to
  // be carried inside the hash text.
  EXPECT_NE(*a, *b) << "no salt";
  EXPECT_TRUE(VerifyPassword(*a, "secret"));
  EXPECT_TRUE(VerifyPassword(*b, "secret"));
}

TEST(PasswordTest, NothingButAStoredHashLetsAnEntryIn) {
  testing::TempDir dir;
  FileSystem& fs = FileSystem::Default();
  // No Config.ini, and one without the key.
  EXPECT_FALSE(CheckStoredPassword(fs, dir.path(), ""));
  EXPECT_FALSE(CheckStoredPassword(fs, dir.path(), "secret"));
  dir.Write("Config.ini", "[Options]\r\npatch=a.ini\r\n");
  EXPECT_FALSE(CheckStoredPassword(fs, dir.path(), ""));

  // A password written in the clear is no hash.
  dir.Write("Config.ini", "[Secret]\r\nhash=secret\r\n");
  EXPECT_FALSE(CheckStoredPassword(fs, dir.path(), "secret"));
  dir.Write("Config.ini", "[Secret]\r\nhash=\r\n");
  EXPECT_FALSE(CheckStoredPassword(fs, dir.path(), ""));

  EXPECT_FALSE(VerifyPassword("", ""));
  EXPECT_FALSE(VerifyPassword("$argon2id$", ""));
  EXPECT_FALSE(VerifyPassword(std::string(500, '$'), ""));
}

TEST(PasswordTest, EmptyPasswordIsRefused) {
  testing::TempDir dir;
  const Status status = StorePassword(FileSystem::Default(), dir.path(), "");
  EXPECT_TRUE(status.IsMalformed()) << status.ToString();
  // The refusal comes before any write, so not even an empty file is left.
  EXPECT_FALSE(dir.Exists("Config.ini"));
}

}  // namespace
}  // namespace zendri
