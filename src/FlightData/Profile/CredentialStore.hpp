#pragma once

#include <optional>
#include <string>
#include <string_view>

class ProfileMap;

/*
 * Account passwords live in a file of their own, readable only by the
 * user ("credentials" in the per-user settings directory, mode 0600),
 * never in the data directory that backups copy and pilots share.  A
 * profile key holds only a reference to the entry.
 *
 * Secrets are never logged.
 */
namespace CredentialStore {

/**
 * The profile keys whose values the store holds (GetAccountPassword(),
 * SetAccountPassword()): a broken line of one of them must not be kept
 * anywhere in the data folder either.
 */
constexpr std::string_view PROFILE_KEYS[] = {
  "LiveTrack24Username", "LiveTrack24Password",
  "PCMetPassword", "PCMetFtpPassword",
  "XCThermPassword",
  "SkySightPassword", "SkysightPassword",
  "SkyLinesTrackingKey", "CloudKey",
};

/** Every reference starts with this text. */
constexpr std::string_view REFERENCE_PREFIX = "$credential$";

/** The name of the store in the per-user settings directory. */
constexpr const char *FILE_NAME = "credentials";

[[gnu::pure]] inline bool
IsReference(std::string_view value) noexcept
{
  return value.starts_with(REFERENCE_PREFIX);
}

/**
 * The secret stored under @p reference; nothing when the entry or the
 * store is missing.
 */
std::optional<std::string>
Lookup(std::string_view reference) noexcept;

/**
 * Stores @p secret and returns its reference: @p reference itself when
 * it is one (the entry is replaced), else a new one.
 *
 * @throws std::runtime_error or std::system_error when there is no
 * settings directory or the store cannot be written
 */
std::string
Store(std::string_view secret, std::string_view reference = {});

} // namespace CredentialStore

namespace Profile {

/**
 * Reads the password under @p key into @p buffer (@p size bytes, cut at
 * a whole UTF-8 character).  A reference is looked up in the credential
 * store; a password that is still in plain text is taken as it is and
 * moved into the store at once, the key then holding the reference (the
 * map is marked modified, so that the next save writes no plain text).
 * When the store cannot be written the plain value stays, so nothing is
 * lost.
 *
 * @return false when the key is absent (the buffer is untouched)
 */
bool
GetAccountPassword(ProfileMap &map, std::string_view key,
                   char *buffer, std::size_t size) noexcept;

/**
 * Stores a password that the pilot entered: into the credential store,
 * the key getting the reference.  An empty password removes nothing and
 * stores an empty value.  When the store cannot be written, the
 * password is not written to the profile either and false is returned.
 */
bool
SetAccountPassword(ProfileMap &map, std::string_view key,
                   std::string_view password) noexcept;

} // namespace Profile
