#pragma once

#include "Weather/Radar/Composite.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "support/TempDir.hpp"
#include "support/ScopedCache.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace SatelliteTest {

/** A 128 x 128 RGBA PNG whose pixel (x, y) is @p pixel(x, y). */
inline std::string
MakePNG(std::function<std::array<std::uint8_t, 4>(unsigned x, unsigned y)> pixel)
{
  constexpr unsigned N = 128;
  std::vector<std::uint8_t> rgba;
  rgba.reserve(N * N * 4);
  for (unsigned y = 0; y < N; ++y)
    for (unsigned x = 0; x < N; ++x)
      for (auto b : pixel(x, y))
        rgba.push_back(b);
  return OPERA::EncodePNG(rgba, N, N);
}

/** A grey ramp from 40 to 167 across, opaque. */
inline std::string
RampPNG()
{
  return MakePNG([](unsigned x, unsigned) {
    const auto v = std::uint8_t(40 + x);
    return std::array<std::uint8_t, 4>{v, v, v, 255};
  });
}

inline std::string
TransparentPNG()
{
  return MakePNG([](unsigned, unsigned) {
    return std::array<std::uint8_t, 4>{0, 0, 0, 0};
  });
}

/** The WMS answer for a time the layer does not have. */
inline std::string
MissingFrameXML(const std::string &time)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ServiceExceptionReport version=\"1.3.0\" "
    "xmlns=\"http://www.opengis.net/ogc\">\n"
    "  <ServiceException code=\"InvalidDimensionValue\" locator=\"time\">\n"
    "    Time " + time + " is\n  not available\n"
    "  </ServiceException>\n</ServiceExceptionReport>\n";
}

/** $XDG_CACHE_HOME and the data path in a temporary folder. */
struct ScopedCache : TestUtil::ScopedCache {
  ScopedCache() : TestUtil::ScopedCache("satellite-cache") {}
};

/** The value of @p name in the query of @p target. */
inline std::string
QueryValue(const std::string &target, const std::string &name)
{
  const auto q = target.find('?');
  if (q == target.npos)
    return {};
  const std::string query = "&" + target.substr(q + 1);
  const auto p = query.find("&" + name + "=");
  if (p == query.npos)
    return {};
  const auto start = p + name.size() + 2;
  return query.substr(start, query.find('&', start) - start);
}

} // namespace SatelliteTest
