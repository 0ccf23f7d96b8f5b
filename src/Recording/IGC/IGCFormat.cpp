#include "IGCFormat.hpp"
#include "IGCFix.hpp"
#include "Foundation/IO/FileLineReader.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstring>

namespace {

constexpr double THOUSANDTH_MINUTES_PER_RADIAN = 3437746.770786;

unsigned
ToThousandthMinutes(Angle a) noexcept
{
  return unsigned(std::lround(a.AbsoluteRadians() * THOUSANDTH_MINUTES_PER_RADIAN));
}

constexpr char
Base36(unsigned v) noexcept
{
  v %= 36;
  return v < 10 ? char('0' + v) : char('A' + v - 10);
}

bool
IsDigit(char ch) noexcept
{
  return ch >= '0' && ch <= '9';
}

} // namespace

std::string
FormatIGCLocation(const GeoPoint &location) noexcept
{
  const unsigned lat = ToThousandthMinutes(location.latitude);
  const unsigned lon = ToThousandthMinutes(location.longitude);
  return fmt::format("{:02}{:05}{}{:03}{:05}{}",
                     lat / 60000, lat % 60000,
                     location.latitude.Radians() < 0 ? 'S' : 'N',
                     lon / 60000, lon % 60000,
                     location.longitude.Radians() < 0 ? 'W' : 'E');
}

std::string
FormatIGCFilename(const BrokenDate &date, std::string_view manufacturer,
                  std::string_view id, unsigned flight) noexcept
{
  return fmt::format("{:04}-{:02}-{:02}-{}-{}-{:02}.igc",
                     date.year, date.month, date.day,
                     manufacturer.substr(0, 3), id.substr(0, 3), flight);
}

std::string
FormatIGCFilenameShort(const BrokenDate &date, char manufacturer,
                       std::string_view id, unsigned flight) noexcept
{
  return fmt::format("{}{}{}{}{}{}.igc",
                     char('0' + date.year % 10), Base36(date.month),
                     Base36(date.day), manufacturer, id.substr(0, 3),
                     Base36(flight));
}

std::string
FormatIGCTaskTimestamp(const BrokenDateTime &dt, unsigned n) noexcept
{
  return fmt::format("C{:02}{:02}{:02}{:02}{:02}{:02}0000000000{:02}",
                     dt.day, dt.month, dt.year % 100,
                     dt.hour, dt.minute, dt.second, n >= 2 ? n - 2 : 0);
}

std::string
FormatIGCTaskTurnPoint(const GeoPoint &location, std::string_view name) noexcept
{
  /* appended, not "C" + …: GCC 12 at -O3 reports a false overlap there */
  std::string line{"C"};
  line += FormatIGCLocation(location);
  for (char ch : name) {
    if (line.size() >= 63)
      break;
    if (static_cast<unsigned char>(ch) >= 0x80)
      continue;
    if (ch >= 'a' && ch <= 'z')
      ch = char(ch - 'a' + 'A');
    line.push_back(ch);
  }
  return line;
}

bool
IGCParseHeader(std::string_view line, IGCHeader &header) noexcept
{
  if (line.size() < 7 || line[0] != 'A')
    return false;

  std::memcpy(header.manufacturer, line.data() + 1, 3);
  header.manufacturer[3] = 0;

  std::string_view rest;
  if (line.size() >= 9 &&
      IsDigit(line[4]) && IsDigit(line[5]) && IsDigit(line[6]) &&
      IsDigit(line[7]) && IsDigit(line[8])) {
    unsigned n = 0;
    for (unsigned i = 4; i < 9; ++i)
      n = n * 10 + unsigned(line[i] - '0');
    header.id[0] = Base36(n / 1296);
    header.id[1] = Base36(n / 36);
    header.id[2] = Base36(n);
    rest = line.substr(9);
  } else {
    std::memcpy(header.id, line.data() + 4, 3);
    rest = line.substr(7);
  }
  header.id[3] = 0;

  header.flight = 0;
  if (const auto colon = rest.find(':'); colon != rest.npos) {
    unsigned n = 0;
    for (const char ch : rest.substr(colon + 1)) {
      if (!IsDigit(ch))
        break;
      n = n * 10 + unsigned(ch - '0');
    }
    header.flight = n;
  }
  return true;
}

void
ReadIGCMetaData(Path path, IGCHeader &header, BrokenDate &date) noexcept
{
  header = IGCHeader{};
  bool have_date = false;
  try {
    FileLineReaderA reader(path);
    if (const char *first = reader.ReadLine()) {
      IGCParseHeader(first, header);
      if (const char *second = reader.ReadLine())
        have_date = IGCParseDateRecord(second, date);
    }
  } catch (...) {
  }

  if (!have_date)
    date = BrokenDateTime::NowUTC();
}
