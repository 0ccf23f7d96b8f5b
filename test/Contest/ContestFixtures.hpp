#pragma once

#include "Contest/Trace.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <cstdint>
#include <random>
#include <vector>

inline TracePoint
MakePoint(double lat_deg, double lon_deg, std::uint32_t time, int altitude = 1000)
{
  TracePoint p = TracePoint::None();
  p.location = GeoPoint(Angle::Degrees(lon_deg), Angle::Degrees(lat_deg));
  p.time = time;
  p.altitude = std::int16_t(altitude);
  return p;
}

/** A point @p km_east, @p km_north of 47°N 8°E. */
inline TracePoint
MakeKmPoint(double km_east, double km_north, std::uint32_t time, int altitude = 1000)
{
  constexpr double lat0 = 47, lon0 = 8;
  const double lat = lat0 + km_north / 111.2;
  const double lon = lon0 + km_east / (111.2 * std::cos(lat0 * M_PI / 180));
  return MakePoint(lat, lon, time, altitude);
}

/** A trace cleared once, as the recorder does at take-off. */
inline void
Fill(Trace &trace, const std::vector<TracePoint> &points)
{
  trace.Clear();
  for (const auto &p : points)
    trace.Append(p);
}

/** Random points in a box of @p km, one a minute, altitudes as given. */
inline std::vector<TracePoint>
RandomFlight(std::mt19937 &rng, unsigned n, double km, int alt_min, int alt_max)
{
  std::uniform_real_distribution<double> pos(0, km);
  std::uniform_int_distribution<int> alt(alt_min, alt_max);
  std::vector<TracePoint> v;
  for (unsigned i = 0; i < n; ++i)
    v.push_back(MakeKmPoint(pos(rng), pos(rng), 36000 + 60 * i, alt(rng)));
  return v;
}
