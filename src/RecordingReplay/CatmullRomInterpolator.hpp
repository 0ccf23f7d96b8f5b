#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <array>

/**
 * A cardinal spline through the last four fixes; positions between the
 * second and the third.
 */
class CatmullRomInterpolator {
public:
  struct Record {
    GeoPoint location;
    double gps_altitude;
    double baro_altitude;
    double time;
  };

private:
  static constexpr double TENSION = 0.98;

  unsigned count = 0;
  std::array<Record, 4> points{};

public:
  void Reset() noexcept {
    count = 0;
  }

  /** A point not later than the last one is ignored. */
  void Update(double time, const GeoPoint &location, double gps_altitude,
              double baro_altitude) noexcept {
    if (count > 0 && time <= points[3].time)
      return;

    for (unsigned i = 0; i < 3; ++i)
      points[i] = points[i + 1];
    points[3] = {location, gps_altitude, baro_altitude, time};
    if (count < 4)
      ++count;
  }

  bool Ready() const noexcept {
    return count == 4;
  }

  unsigned GetCount() const noexcept {
    return count;
  }

  /** The four points, oldest first (valid when Ready()). */
  const Record &GetPoint(unsigned i) const noexcept {
    return points[i];
  }

  double GetMinTime() const noexcept {
    return points[0].time;
  }

  double GetMaxTime() const noexcept {
    double t = 0;
    for (const auto &p : points)
      if (p.time > t)
        t = p.time;
    return t;
  }

  /** The weights of the four points at @p u (0 = second, 1 = third). */
  static std::array<double, 4> Weights(double u) noexcept {
    const double a = TENSION;
    const double u2 = u * u, u3 = u2 * u;
    return {
      2 * a * u2 - a * u - a * u3,
      (2 - a) * u3 + (a - 3) * u2 + 1,
      a * u + (3 - 2 * a) * u2 - (2 - a) * u3,
      a * u3 - a * u2,
    };
  }

  /** The spline at @p time; a fixed point when the middle times coincide. */
  Record Interpolate(double time) const noexcept {
    const double t1 = points[1].time, t2 = points[2].time;
    const double u = t2 > t1 ? (time - t1) / (t2 - t1) : 0;
    const auto w = Weights(u);

    Record r{GeoPoint{Angle::Zero(), Angle::Zero()}, 0, 0, time};
    double lon = 0, lat = 0;
    for (unsigned i = 0; i < 4; ++i) {
      lon += w[i] * points[i].location.longitude.Radians();
      lat += w[i] * points[i].location.latitude.Radians();
      r.gps_altitude += w[i] * points[i].gps_altitude;
      r.baro_altitude += w[i] * points[i].baro_altitude;
    }
    r.location = GeoPoint(Angle::Radians(lon), Angle::Radians(lat));
    return r;
  }
};
