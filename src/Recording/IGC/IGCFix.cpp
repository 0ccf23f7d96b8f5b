#include "IGCFix.hpp"
#include "IGCDeclaration.hpp"
#include "Foundation/Geo/Geoid.hpp"

#include <cmath>
#include <cstring>
#include <optional>

namespace {

std::optional<unsigned>
Digits(std::string_view text) noexcept
{
  if (text.empty())
    return std::nullopt;

  unsigned value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9')
      return std::nullopt;
    value = value * 10 + unsigned(ch - '0');
  }
  return value;
}

/** Five characters as "%05d": digits, or '-' and four digits. */
std::optional<int>
Signed5(std::string_view text) noexcept
{
  if (text.size() != 5)
    return std::nullopt;
  if (text[0] == '-') {
    const auto v = Digits(text.substr(1));
    if (!v)
      return std::nullopt;
    return -int(*v);
  }
  const auto v = Digits(text);
  if (!v)
    return std::nullopt;
  return int(*v);
}

bool
IsCodeChar(char ch) noexcept
{
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
    (ch >= '0' && ch <= '9');
}

} // namespace

bool
IGCParseDateRecord(std::string_view line, BrokenDate &date) noexcept
{
  if (!line.starts_with("HFDTE"))
    return false;

  line.remove_prefix(5);
  if (line.starts_with("DATE"))
    line.remove_prefix(4);
  if (line.starts_with(':'))
    line.remove_prefix(1);

  if (line.size() < 6)
    return false;
  /* exactly six digits */
  if (line.size() > 6 && line[6] >= '0' && line[6] <= '9')
    return false;

  const auto day = Digits(line.substr(0, 2));
  const auto month = Digits(line.substr(2, 2));
  const auto year = Digits(line.substr(4, 2));
  if (!day || !month || !year)
    return false;

  const BrokenDate d((*year + 10) % 100 + 1990, *month, *day);
  if (!d.IsPlausible())
    return false;

  date = d;
  return true;
}

bool
IGCParseExtensions(std::string_view line, IGCExtensions &extensions) noexcept
{
  extensions.clear();

  if (line.size() < 3 || line[0] != 'I')
    return false;

  const auto count = Digits(line.substr(1, 2));
  if (!count || *count > IGCExtensions::MAX)
    return false;

  std::string_view rest = line.substr(3);
  for (unsigned i = 0; i < *count; ++i) {
    if (rest.size() < 7) {
      extensions.clear();
      return false;
    }

    const auto start = Digits(rest.substr(0, 2));
    const auto finish = Digits(rest.substr(2, 2));
    if (!start || !finish || *start < 8 || *finish < *start ||
        !IsCodeChar(rest[4]) || !IsCodeChar(rest[5]) || !IsCodeChar(rest[6])) {
      extensions.clear();
      return false;
    }

    IGCExtension &e = extensions.extensions[extensions.count++];
    e.start = std::uint16_t(*start);
    e.finish = std::uint16_t(*finish);
    std::memcpy(e.code, rest.data() + 4, 3);
    e.code[3] = 0;
    rest.remove_prefix(7);
  }

  return true;
}

bool
IGCParseFix(std::string_view line, const IGCExtensions &extensions,
            IGCFix &fix) noexcept
{
  if (line.size() < 35 || line[0] != 'B')
    return false;

  const auto hour = Digits(line.substr(1, 2));
  const auto minute = Digits(line.substr(3, 2));
  const auto second = Digits(line.substr(5, 2));
  if (!hour || !minute || !second || *hour >= 24 || *minute >= 60 ||
      *second >= 60)
    return false;

  const auto location = ParseIGCLocation(line.substr(7, 17));
  if (!location)
    return false;

  const char validity = line[24];
  if (validity != 'A' && validity != 'V')
    return false;

  const auto pressure = Signed5(line.substr(25, 5));
  const auto gnss = Signed5(line.substr(30, 5));
  if (!pressure || !gnss)
    return false;

  fix.hour = std::uint8_t(*hour);
  fix.minute = std::uint8_t(*minute);
  fix.second = std::uint8_t(*second);
  fix.location = *location;
  fix.gps_valid = validity == 'A';
  fix.pressure_altitude = *pressure;
  fix.ellipsoid_altitude = *gnss;
  fix.ellipsoid_valid = true;
  fix.gps_altitude = *gnss - int(std::lround(GetGeoidSeparation(*location)));
  fix.ClearExtensions();

  for (const IGCExtension &e : extensions) {
    if (e.finish > line.size())
      continue;

    const std::string_view code{e.code, 3};
    const std::string_view field = line.substr(e.start - 1, e.finish - e.start + 1);

    std::int16_t *whole = nullptr;
    if (code == "ENL")
      whole = &fix.enl;
    else if (code == "RPM")
      whole = &fix.rpm;
    else if (code == "HDM")
      whole = &fix.hdm;
    else if (code == "HDT")
      whole = &fix.hdt;
    else if (code == "TRM")
      whole = &fix.trm;
    else if (code == "TRT")
      whole = &fix.trt;
    else if (code == "SIU")
      whole = &fix.siu;

    if (whole != nullptr) {
      /* at most four digits fit the 16-bit value */
      if (field.size() <= 4)
        if (const auto v = Digits(field))
          *whole = std::int16_t(*v);
      continue;
    }

    std::int16_t *speed = nullptr;
    if (code == "GSP")
      speed = &fix.gsp;
    else if (code == "IAS")
      speed = &fix.ias;
    else if (code == "TAS")
      speed = &fix.tas;

    if (speed != nullptr && field.size() >= 3)
      if (const auto v = Digits(field.substr(0, 3)))
        *speed = std::int16_t(*v);
  }

  return true;
}
