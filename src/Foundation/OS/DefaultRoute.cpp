#include "DefaultRoute.hpp"

#include <fstream>
#include <sstream>

#include <net/if.h>
#include <net/route.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

static std::vector<std::string_view>
SplitFields(std::string_view line)
{
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
      ++i;
    if (i > start)
      fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

template<typename F>
static void
ForEachLine(std::string_view text, F &&f)
{
  while (!text.empty()) {
    const auto eol = text.find('\n');
    f(text.substr(0, eol));
    if (eol == text.npos)
      break;
    text.remove_prefix(eol + 1);
  }
}

static unsigned long
ParseHex(std::string_view s) noexcept
{
  unsigned long value = 0;
  for (char ch : s) {
    unsigned digit;
    if (ch >= '0' && ch <= '9')
      digit = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      digit = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      digit = ch - 'A' + 10;
    else
      return ~0UL;
    value = value * 16 + digit;
  }
  return value;
}

static bool
AllZero(std::string_view s) noexcept
{
  return !s.empty() && s.find_first_not_of('0') == s.npos;
}

std::vector<std::string>
ParseIPv4DefaultRoutes(std::string_view text)
{
  /* Iface Destination Gateway Flags RefCnt Use Metric Mask ... */
  std::vector<std::string> result;
  ForEachLine(text, [&](std::string_view line){
    const auto f = SplitFields(line);
    if (f.size() < 8 || f[0] == "Iface")
      return;
    const unsigned long flags = ParseHex(f[3]);
    if (AllZero(f[1]) && AllZero(f[7]) && flags != ~0UL &&
        (flags & RTF_UP) != 0 && (flags & RTF_REJECT) == 0)
      result.emplace_back(f[0]);
  });
  return result;
}

std::vector<std::string>
ParseIPv6DefaultRoutes(std::string_view text)
{
  /* destination prefix source prefix next-hop metric refcnt use flags
     iface */
  std::vector<std::string> result;
  ForEachLine(text, [&](std::string_view line){
    const auto f = SplitFields(line);
    if (f.size() < 10)
      return;
    const unsigned long flags = ParseHex(f[8]);
    if (AllZero(f[0]) && AllZero(f[1]) && flags != ~0UL &&
        (flags & RTF_UP) != 0 && (flags & RTF_REJECT) == 0)
      result.emplace_back(f[9]);
  });
  return result;
}

bool
IsInterfaceUsable(const char *name) noexcept
{
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;

  ifreq request{};
  std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
  const bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  close(fd);

  return ok && (request.ifr_flags & IFF_UP) != 0 &&
    (request.ifr_flags & IFF_LOOPBACK) == 0;
}

static std::string
ReadProcFile(const char *path)
{
  std::ifstream file{path};
  std::ostringstream s;
  s << file.rdbuf();
  return s.str();
}

bool
HasUsableDefaultRoute(const std::function<bool(const char *)> &usable) noexcept
try {
  auto check = [&](const std::vector<std::string> &names){
    for (const auto &name : names)
      if (usable ? usable(name.c_str()) : IsInterfaceUsable(name.c_str()))
        return true;
    return false;
  };

  return check(ParseIPv4DefaultRoutes(ReadProcFile("/proc/net/route"))) ||
    check(ParseIPv6DefaultRoutes(ReadProcFile("/proc/net/ipv6_route")));
} catch (...) {
  return false;
}
