#include "DownloadCheck.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/StringCompare.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view zip_magic{"PK\x03\x04", 4};

bool
LooksLikeWebPage(std::string_view s) noexcept
{
  for (const char *tag : {"<!doctype html", "<html", "<head", "<!doctype>",
                          "<body"})
    if (StartsWithIgnoreCase(s, tag))
      return true;
  return false;
}

bool
ContainsAirspaceRecord(std::string_view s) noexcept
{
  for (const char *key : {"AC ", "AC\t", "AN ", "AH ", "AL ", "DP ",
                          "TITLE=", "TYPE="})
    if (s.find(key) != s.npos)
      return true;
  return false;
}

} // namespace

unsigned
CheckDownloadedFile(Path path, FileType type) noexcept
{
  const int fd = path.IsNull() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 2;

  std::array<char, 4096> buffer;
  std::size_t length = 0;
  while (length < buffer.size()) {
    const ssize_t n = read(fd, buffer.data() + length, buffer.size() - length);
    if (n < 0) {
      close(fd);
      return 2;
    }
    if (n == 0)
      break;
    length += std::size_t(n);
  }
  close(fd);

  if (length == 0)
    return 3;
  if (type == FileType::UNKNOWN)
    return 1;

  const std::string_view sample{buffer.data(), length};
  const bool text = sample.find('\0') == sample.npos;

  std::string_view rest = sample;
  if (rest.starts_with("\xef\xbb\xbf"))
    rest.remove_prefix(3);
  while (!rest.empty() && std::strchr("\t\n\r ", rest.front()) != nullptr &&
         rest.front() != 0)
    rest.remove_prefix(1);

  if (LooksLikeWebPage(rest))
    return 4;

  bool ok;
  switch (type) {
  case FileType::AIRSPACE:
    ok = text && ContainsAirspaceRecord(rest);
    break;

  case FileType::RASP:
  case FileType::FLARMNET:
    return 1;

  case FileType::WAYPOINT:
    ok = rest.starts_with(zip_magic) ||
      (text && FirstContentLine(rest).find(',') != std::string_view::npos);
    break;

  case FileType::MAP:
    ok = rest.starts_with(zip_magic);
    break;

  case FileType::IGC:
    ok = text && rest.starts_with('A');
    break;

  case FileType::SENSORLOG:
    return 0;

  case FileType::TASK: {
    const auto first = FirstContentLine(rest);
    ok = text && (rest.starts_with('<') || rest.starts_with('A') ||
                  std::count(first.begin(), first.end(), ',') > 3);
    break;
  }

  default:
    if (unsigned(type) > 17)
      return 1;
    ok = text;
    break;
  }

  return ok ? 0 : 5;
}

const char *
GetDownloadCheckMessage(unsigned code) noexcept
{
  switch (code) {
  case 2:
    return TranslateText("The downloaded file cannot be read.");
  case 3:
    return TranslateText("The downloaded file is empty.");
  case 4:
    return TranslateText("A web page was downloaded instead of the file - the address in the repository is probably wrong.");
  case 5:
    return TranslateText("The downloaded file does not look like the type the repository says it is.");
  default:
    return nullptr;
  }
}
