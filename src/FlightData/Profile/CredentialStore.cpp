#include "CredentialStore.hpp"
#include "ProfileFile.hpp"
#include "ProfileMap.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <sys/random.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace CredentialStore {

namespace {

/* one writer at a time: each change rewrites the whole store */
std::mutex store_mutex;

AllocatedPath
GetStorePath()
{
  const AllocatedPath directory = EnsureStoredDirectory();
  if (directory.IsNull())
    return nullptr;
  return AllocatedPath::Build(Path{directory}, FILE_NAME);
}

/** Takes away every access but the owner's (a store left with wider
    permissions, or one about to be replaced). */
void
RestrictToOwner(Path path) noexcept
{
  if (chmod(path.c_str(), 0600) < 0 && errno != ENOENT)
    LogFormat("Failed to restrict the permissions of {}", path.c_str());
}

void
LoadStore(ProfileMap &map, Path path)
{
  struct stat st;
  if (stat(path.c_str(), &st) < 0)
    /* no store yet */
    return;

  if ((st.st_mode & 077) != 0)
    RestrictToOwner(path);

  Profile::LoadFile(map, path);
}

std::string
NewReference()
{
  std::array<std::byte, 16> random;
  std::size_t filled = 0;
  while (filled < random.size()) {
    const ssize_t n = getrandom(random.data() + filled, random.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      throw std::system_error(errno, std::system_category(), "getrandom() failed");
    }
    filled += std::size_t(n);
  }

  static constexpr char hex[] = "0123456789abcdef";
  std::string reference{REFERENCE_PREFIX};
  for (const std::byte b : random) {
    reference.push_back(hex[std::to_integer<unsigned>(b) >> 4]);
    reference.push_back(hex[std::to_integer<unsigned>(b) & 0xf]);
  }
  return reference;
}

/* secrets are kept as hexadecimal text: a profile line cannot carry
   every byte (a leading double quote, line ends) */

std::string
EncodeSecret(std::string_view secret)
{
  static constexpr char hex[] = "0123456789abcdef";
  std::string result;
  result.reserve(secret.size() * 2);
  for (const char ch : secret) {
    const unsigned b = static_cast<unsigned char>(ch);
    result.push_back(hex[b >> 4]);
    result.push_back(hex[b & 0xf]);
  }
  return result;
}

std::optional<std::string>
DecodeSecret(std::string_view text) noexcept
{
  if (text.size() % 2 != 0)
    return std::nullopt;

  auto digit = [](char ch) -> int {
    if (ch >= '0' && ch <= '9')
      return ch - '0';
    if (ch >= 'a' && ch <= 'f')
      return ch - 'a' + 10;
    return -1;
  };

  std::string result;
  result.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0)
      return std::nullopt;
    result.push_back(static_cast<char>((high << 4) | low));
  }
  return result;
}

/** The store's key of a reference: the part after the prefix. */
std::string_view
EntryName(std::string_view reference) noexcept
{
  return reference.substr(REFERENCE_PREFIX.size());
}

} // namespace

std::optional<std::string>
Lookup(std::string_view reference) noexcept
try {
  if (!IsReference(reference) || EntryName(reference).empty())
    return std::nullopt;

  const std::lock_guard lock{store_mutex};

  const AllocatedPath path = GetStorePath();
  if (path.IsNull())
    return std::nullopt;

  ProfileMap map;
  LoadStore(map, path);

  const std::string_view secret = map.GetView(EntryName(reference));
  if (secret.data() == nullptr)
    return std::nullopt;

  return DecodeSecret(secret);
} catch (...) {
  /* the message names the file, never a secret */
  LogErrorWithMessage(std::current_exception(), "Failed to read the credential store");
  return std::nullopt;
}

std::string
Store(std::string_view secret, std::string_view reference)
{
  const std::lock_guard lock{store_mutex};

  const AllocatedPath path = GetStorePath();
  if (path.IsNull())
    throw std::runtime_error("No settings directory for the credential store");

  ProfileMap map;
  LoadStore(map, path);

  std::string result = IsReference(reference) && !EntryName(reference).empty()
    ? std::string{reference}
    : NewReference();

  map.SetString(EntryName(result), EncodeSecret(secret));

  RestrictToOwner(path);
  Profile::SaveFile(map, path);
  RestrictToOwner(path);

  return result;
}

} // namespace CredentialStore

namespace Profile {

static void
CopyToBuffer(std::string_view value, char *buffer, std::size_t size) noexcept
{
  if (ValidateUTF8View(value))
    CopyTruncateString(buffer, size, value);
  else
    *buffer = 0;
}

bool
GetAccountPassword(ProfileMap &map, std::string_view key,
                   char *buffer, std::size_t size) noexcept
{
  const std::string_view value = map.GetView(key);
  if (value.data() == nullptr)
    return false;

  if (CredentialStore::IsReference(value)) {
    if (const auto secret = CredentialStore::Lookup(value)) {
      CopyToBuffer(*secret, buffer, size);
    } else {
      LogFormat("No stored password for {}", key);
      *buffer = 0;
    }
    return true;
  }

  /* an older profile: the password itself */
  CopyToBuffer(value, buffer, size);
  if (value.empty())
    return true;

  try {
    const std::string reference = CredentialStore::Store(value);
    map.SetString(key, reference);
    LogFormat("Moved the password of {} to the credential store", key);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to move a password to the credential store");
  }

  return true;
}

bool
SetAccountPassword(ProfileMap &map, std::string_view key,
                   std::string_view password) noexcept
{
  if (password.empty()) {
    map.SetString(key, {});
    return true;
  }

  try {
    map.SetString(key, CredentialStore::Store(password, map.GetView(key)));
    return true;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to store a password in the credential store");
    return false;
  }
}

} // namespace Profile
