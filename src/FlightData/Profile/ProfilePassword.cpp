#include "ProfilePassword.hpp"
#include "PasswordHash.hpp"
#include "ProfileFile.hpp"
#include "ProfileMap.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view PASSWORD_KEY = "Password";

/* the text entry buffer: at most 79 bytes are used */
constexpr std::size_t PASSWORD_BUFFER_SIZE = 80;

/** The lower-case form of a two-byte UTF-8 code point. */
constexpr unsigned
LowerCaseCodePoint(unsigned c) noexcept
{
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7)   // Latin-1 letters
    return c + 0x20;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return c | 1;                              // Latin Extended-A pairs
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
    return (c & 1) != 0 ? c + 1 : c;
  if (c == 0x178)
    return 0xFF;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)  // Greek
    return c + 0x20;
  if (c >= 0x410 && c <= 0x42F)                // Cyrillic
    return c + 0x20;
  if (c >= 0x400 && c <= 0x40F)
    return c + 0x50;
  return c;
}

/** Wipes a buffer that held a password. */
void
Wipe(char *buffer, std::size_t size) noexcept
{
  volatile char *p = buffer;
  for (std::size_t i = 0; i < size; ++i)
    p[i] = 0;
}

} // namespace

std::string
LowerCasePassword(std::string_view password)
{
  std::string result;
  result.reserve(password.size());

  for (std::size_t i = 0; i < password.size(); ++i) {
    const unsigned char ch = password[i];
    if (ch >= 'A' && ch <= 'Z') {
      result.push_back(char(ch + ('a' - 'A')));
    } else if (ch >= 0xC0 && ch < 0xE0 && i + 1 < password.size() &&
               (static_cast<unsigned char>(password[i + 1]) & 0xC0) == 0x80) {
      const unsigned c = ((ch & 0x1Fu) << 6) |
        (static_cast<unsigned char>(password[i + 1]) & 0x3Fu);
      const unsigned lower = LowerCaseCodePoint(c);
      result.push_back(char(0xC0 | (lower >> 6)));
      result.push_back(char(0x80 | (lower & 0x3F)));
      ++i;
    } else
      result.push_back(char(ch));
  }

  return result;
}

std::string
MakeStoredPassword(std::string_view password)
{
  return HashPassword(LowerCasePassword(password));
}

bool
IsStoredPasswordMatch(std::string_view stored, std::string_view password) noexcept
{
  try {
    const std::string lower = LowerCasePassword(password);
    if (IsPasswordHash(stored))
      return VerifyPasswordHash(stored, lower);

    /* an older profile keeps the password itself */
    return LowerCasePassword(stored) == lower;
  } catch (...) {
    return false;
  }
}

void
UpgradeStoredPassword(ProfileMap &map) noexcept
{
  const char *stored = map.Get(PASSWORD_KEY);
  if (stored == nullptr || IsPasswordHash(stored))
    return;

  try {
    map.SetString(PASSWORD_KEY, MakeStoredPassword(stored));
    map.SetModified();
  } catch (...) {
    /* keep the old value: the profile must stay protected */
    LogErrorWithMessage(std::current_exception(), "Password");
  }
}

ProfilePasswordResult
CheckProfilePassword(ProfileMap &map)
{
  const char *stored = map.Get(PASSWORD_KEY);
  if (stored == nullptr)
    return ProfilePasswordResult::NONE;

  char buffer[PASSWORD_BUFFER_SIZE] = "";
  if (!password_entry_dialog(buffer, sizeof(buffer),
                             TranslateText("Enter your password"), true)) {
    Wipe(buffer, sizeof(buffer));
    return ProfilePasswordResult::CANCEL;
  }

  buffer[sizeof(buffer) - 1] = 0;
  const std::string_view entered{buffer, std::strlen(buffer)};

  const bool match = IsStoredPasswordMatch(stored, entered);
  if (match && !IsPasswordHash(stored)) {
    /* no plain password is written again */
    try {
      map.SetString(PASSWORD_KEY, MakeStoredPassword(entered));
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "Password");
    }
  }

  Wipe(buffer, sizeof(buffer));
  return match ? ProfilePasswordResult::MATCH : ProfilePasswordResult::MISMATCH;
}

ProfilePasswordResult
CheckProfileFilePassword(Path path)
{
  ProfileMap map;
  Profile::LoadFile(map, path);
  return CheckProfilePassword(map);
}

ProfileHasPassword
ProfileFileHasPassword(Path path) noexcept
{
  try {
    ProfileMap map;
    Profile::LoadFile(map, path);
    return map.Exists(PASSWORD_KEY) ? ProfileHasPassword::YES : ProfileHasPassword::NO;
  } catch (...) {
    return ProfileHasPassword::UNREADABLE;
  }
}

bool
IsPasswordAccepted(ProfilePasswordResult result) noexcept
{
  switch (result) {
  case ProfilePasswordResult::NONE:
  case ProfilePasswordResult::MATCH:
    return true;

  case ProfilePasswordResult::MISMATCH:
    try {
      show_message_box(TranslateText("Wrong password."), TranslateText("Password"),
                       MB_OK | MB_ICONERROR);
    } catch (...) {
    }
    return false;

  case ProfilePasswordResult::CANCEL:
    break;
  }

  return false;
}

bool
SetProfilePassword(ProfileMap &map)
{
  char buffer[PASSWORD_BUFFER_SIZE] = "";
  if (!password_entry_dialog(buffer, sizeof(buffer),
                             TranslateText("Enter a new password"), true)) {
    Wipe(buffer, sizeof(buffer));
    return false;
  }

  buffer[sizeof(buffer) - 1] = 0;

  try {
    if (buffer[0] == 0)
      map.Remove(PASSWORD_KEY);
    else
      map.SetString(PASSWORD_KEY, MakeStoredPassword(buffer));
  } catch (...) {
    Wipe(buffer, sizeof(buffer));
    throw;
  }

  Wipe(buffer, sizeof(buffer));
  return true;
}
