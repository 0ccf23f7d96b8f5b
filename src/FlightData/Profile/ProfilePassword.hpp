#pragma once

#include "Foundation/Util/Hook.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Path;
class ProfileMap;

/*
 * A profile may be protected by a password under the key "Password".  It
 * is stored as a salted, iterated hash of the lower-cased password (see
 * PasswordHash.hpp); an older profile may hold the password itself, which
 * is still accepted and then replaced by the hash.
 *
 * The profile file itself stays readable by anybody who can open it: the
 * password guards only the choice of the profile in the program, not its
 * contents.
 */

/**
 * The text entry dialog (buffer, buffer size, caption, allow empty):
 * true when the user confirmed, with the text in the buffer.  The dialog
 * layer installs the real one; the default (no user interface) cancels.
 */
inline Hook<bool(char *buffer, std::size_t size, const char *caption, bool allow_empty)>
password_entry_dialog{
  [](char *, std::size_t, const char *, bool) { return false; }};

enum class ProfilePasswordResult : std::uint8_t {
  NONE = 0,      // the profile has no password
  MATCH = 1,     // the entered password matches
  MISMATCH = 2,  // the entered password is another one
  CANCEL = 3,    // the prompt was cancelled
};

enum class ProfileHasPassword : std::uint8_t {
  NO = 0,
  YES = 1,
  UNREADABLE = 2,  // the file could not be read
};

/** The password as it is compared: lower case (ASCII and the common
    Latin, Greek and Cyrillic letters). */
std::string
LowerCasePassword(std::string_view password);

/**
 * The value to store under "Password" for @p password (lower-cased and
 * hashed with a new random salt).
 *
 * @throws std::system_error when no random bytes are available
 */
std::string
MakeStoredPassword(std::string_view password);

/** Does @p password (in any letter case) match the stored value? */
[[gnu::pure]] bool
IsStoredPasswordMatch(std::string_view stored, std::string_view password) noexcept;

/**
 * Replaces a password stored in plain text by its hash, marking the map
 * modified.  Nothing else changes.
 */
void
UpgradeStoredPassword(ProfileMap &map) noexcept;

/**
 * Asks for the password of a protected profile ("Enter your password").
 * A plain stored password that matches is replaced by its hash (the map
 * is then marked modified).
 */
ProfilePasswordResult
CheckProfilePassword(ProfileMap &map);

/**
 * Loads the file into a fresh map and checks its password.
 *
 * @throws the errors of Profile::LoadFile()
 */
ProfilePasswordResult
CheckProfileFilePassword(Path path);

/** Does the file have a password? */
ProfileHasPassword
ProfileFileHasPassword(Path path) noexcept;

/**
 * NONE and MATCH are accepted; CANCEL is refused silently; MISMATCH shows
 * "Wrong password." and is refused.
 */
bool
IsPasswordAccepted(ProfilePasswordResult result) noexcept;

/**
 * Asks for a new password ("Enter a new password"): a non-empty one is
 * stored (hashed), an empty one removes the protection.  Returns false
 * when the user cancelled (nothing changes).
 *
 * @throws std::system_error when no random bytes are available
 */
bool
SetProfilePassword(ProfileMap &map);
