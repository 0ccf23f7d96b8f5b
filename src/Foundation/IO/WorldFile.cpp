#include "WorldFile.hpp"
#include "ZipLineReader.hpp"
#include "Foundation/Geo/GeoBounds.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

constexpr bool
IsCSpace(char ch) noexcept
{
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' ||
    ch == '\f' || ch == '\r';
}

} // namespace

bool
ReadDoubleLine(NLineReader &reader, double &value)
{
  const char *line = reader.ReadLine();
  if (line == nullptr)
    return false;

  const char *p = line, *const end = line + std::strlen(line);
  while (p != end && IsCSpace(*p))
    ++p;

  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }

  double result;
  auto [ptr, ec] = std::from_chars(p, end, result);
  if (ec != std::errc{} || !std::isfinite(result))
    return false;

  value = negative ? -result : result;
  return true;
}

GeoBounds
ReadWorldFile(const ZipArchive &archive, const char *path,
              unsigned width, unsigned height) noexcept
{
  double a, d, b, e, c, f;

  try {
    ZipLineReaderA reader(archive, path);
    if (!ReadDoubleLine(reader, a) || !ReadDoubleLine(reader, d) ||
        !ReadDoubleLine(reader, b) || !ReadDoubleLine(reader, e) ||
        !ReadDoubleLine(reader, c) || !ReadDoubleLine(reader, f))
      return GeoBounds::Invalid();
  } catch (const std::runtime_error &) {
    return GeoBounds::Invalid();
  } catch (const std::bad_alloc &) {
    return GeoBounds::Invalid();
  }

  /* rotated rasters are not supported */
  if (!(d > -0.01 && d < 0.01) || !(b > -0.01 && b < 0.01))
    return GeoBounds::Invalid();

  constexpr double DEG_TO_RAD = 0.017453292519943295;

  const double lon1 = c, lon2 = c + width * a;
  const double lat1 = f, lat2 = f + height * e;

  return GeoBounds::FromEdges(Angle::Radians(std::min(lon1, lon2) * DEG_TO_RAD),
                              Angle::Radians(std::max(lon1, lon2) * DEG_TO_RAD),
                              Angle::Radians(std::min(lat1, lat2) * DEG_TO_RAD),
                              Angle::Radians(std::max(lat1, lat2) * DEG_TO_RAD));
}
