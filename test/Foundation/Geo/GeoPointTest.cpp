#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/Geo/Geodesy.hpp"

#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

GeoPoint P(double lon_deg, double lat_deg) {
  return GeoPoint::FromDegrees(lon_deg, lat_deg);
}

} // namespace

TEST(GeoPoint, ValidityAndCheck)
{
  EXPECT_FALSE(GeoPoint::Invalid().IsValid());
  EXPECT_EQ(GeoPoint::Invalid().latitude.Radians(), 6.28318530718);
  EXPECT_EQ(GeoPoint::Invalid().longitude.Radians(), 0.);
  EXPECT_TRUE(GeoPoint(Angle::Zero(), Angle::Radians(kPi)).IsValid());
  EXPECT_FALSE(GeoPoint(Angle::Zero(), Angle::Radians(NAN)).IsValid());

  struct Case { double lon, lat; bool ok; };
  const Case cases[] = {
    {kPi, 1.5707963268, true},
    {-kPi, -1.5707963268, true},
    {3.2, 0, false},
    {0, 1.5707963269, false},
    {0, -1.5707963269, false},
    {NAN, 0, false},
    {0, NAN, false},
    {INFINITY, 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.lon << "," << c.lat);
    EXPECT_EQ(GeoPoint(Angle::Radians(c.lon), Angle::Radians(c.lat)).Check(), c.ok);
  }
}

TEST(GeoPoint, InterpolateAcrossDateLine)
{
  const GeoPoint mid = P(179, 10).Interpolate(P(-179, 20), 0.5);
  EXPECT_NEAR(mid.longitude.Degrees(), 180, 1e-6);
  EXPECT_NEAR(mid.latitude.Degrees(), 15, 1e-6);

  const GeoPoint par = P(10, 20).Parametric(P(2, -4), 0.5);
  EXPECT_NEAR(par.longitude.Degrees(), 11, 1e-9);
  EXPECT_NEAR(par.latitude.Degrees(), 18, 1e-9);
}

TEST(GeoPoint, SphericalDistanceAndBearing)
{
  EXPECT_NEAR(P(0, 0).Distance(P(1, 0)), 6371000 * kPi / 180, 1e-6);
  EXPECT_EQ(P(5, 5).Distance(P(5, 5)), 0.);

  EXPECT_EQ(P(0, 0).Bearing(P(0, 1)).Radians(), 0.);
  EXPECT_DOUBLE_EQ(P(0, 0).Bearing(P(1, 0)).Radians(), 1.5707963267948966);
  EXPECT_DOUBLE_EQ(P(0, 0).Bearing(P(-1, 0)).Radians(),
                   6.28318530718 - 1.5707963267948966);
  EXPECT_EQ(P(0, 0).Bearing(P(0, 0)).Radians(), 0.);
}

TEST(GeoPoint, EllipsoidAlongEquator)
{
  EXPECT_NEAR(P(0, 0).EllipsoidDistance(P(1, 0)), 6378137 * kPi / 180, 1e-3);

  const GeoVector v(P(0, 0), P(10, 0));
  EXPECT_NEAR(v.distance, 6378137 * 10 * kPi / 180, 1e-3);
  EXPECT_NEAR(v.bearing.Radians(), kPi / 2, 1e-9);

  const GeoVector same(P(7, 45), P(7, 45));
  EXPECT_EQ(same.distance, 0.);
  EXPECT_EQ(same.bearing.Radians(), 0.);
}

TEST(GeoPoint, EllipsoidKnownGeodesics)
{
  /* reference values of the WGS84 inverse problem from an independent
     geodesic solver */
  struct Case { GeoPoint a, b; double distance, bearing_deg; };
  const Case cases[] = {
    // meridian arc from the equator to the pole
    {P(0, 0), P(0, 90), 10001965.729, 0},
    // Flinders Peak to Buninyong (classic test line)
    {GeoPoint(Angle::Degrees(144 + 25 / 60. + 29.52440 / 3600),
              Angle::Degrees(-(37 + 57 / 60. + 3.72030 / 3600))),
     GeoPoint(Angle::Degrees(143 + 55 / 60. + 35.38390 / 3600),
              Angle::Degrees(-(37 + 39 / 60. + 10.15610 / 3600))),
     54972.271, 306 + 52 / 60. + 5.37 / 3600},
  };
  for (const auto &c : cases) {
    const GeoVector v = c.a.EllipsoidDistanceBearing(c.b);
    EXPECT_NEAR(v.distance, c.distance, 1e-2);
    EXPECT_NEAR(v.bearing.Degrees(), c.bearing_deg, 1e-4);
    EXPECT_EQ(c.a.EllipsoidDistance(c.b), v.distance);
    EXPECT_EQ(c.a.EllipsoidBearing(c.b), v.bearing);
  }
}

namespace {

struct GeodesicCase {
  double lat1, lon1, lat2, lon2;
};

/** @p degrees as GeodSolve reads it: it takes no exponents ("e" is
    east), so every value is fixed-point text, and the test uses the value
    of that text */
double
Fixed(double degrees)
{
  char text[64];
  snprintf(text, sizeof(text), "%.13f", degrees);
  return std::strtod(text, nullptr);
}

/** Seeded random lines of every length class that matters, up to
    10,000 km, with some across the date line and at the poles. */
std::vector<GeodesicCase>
MakeGeodesicCases()
{
  std::mt19937_64 random(0x5eed97);
  const auto uniform = [&](double lo, double hi) {
    return lo + (hi - lo) * std::generate_canonical<double, 53>(random);
  };

  std::vector<GeodesicCase> cases;
  const auto add = [&](double lat, double lon, double bearing_deg, double distance) {
    const GeoPoint a = P(lon, lat);
    const GeoPoint b = FindLatitudeLongitudeS(a, Angle::Degrees(bearing_deg), distance);
    /* the clamp to the latitude limit may reach just beyond 90° */
    cases.push_back({Fixed(lat), Fixed(lon),
                     Fixed(std::clamp(b.latitude.Degrees(), -90., 90.)),
                     Fixed(b.longitude.Degrees())});
  };

  for (unsigned i = 0; i < 3000; ++i) {
    const double lat = std::asin(uniform(-1, 1)) * 180 / kPi;
    const double lon = uniform(-180, 180);
    double distance;
    switch (i % 6) {
    case 0: distance = uniform(1, 10); break;
    case 1: distance = uniform(90e3, 110e3); break;
    case 2: distance = uniform(900e3, 1100e3); break;
    case 3: distance = std::pow(10., uniform(0, 7)); break;
    case 4: distance = uniform(5e6, 9.9e6); break;
    default: distance = std::pow(10., uniform(3, 6.9)); break;
    }
    add(lat, lon, uniform(0, 360), distance);
  }

  /* across the date line, both ways, where the longitude difference is
     not normalised */
  for (unsigned i = 0; i < 600; ++i) {
    const double lat = uniform(-80, 80);
    const double lon = i % 2 == 0 ? uniform(179, 180) : uniform(-180, -179);
    const double bearing = i % 2 == 0 ? uniform(20, 160) : uniform(200, 340);
    add(lat, lon, bearing, std::pow(10., uniform(0, 6.5)));
  }

  /* short lines along the equator and the meridians, and from the poles */
  for (unsigned i = 0; i < 200; ++i) {
    const double distance = std::pow(10., uniform(0, 6.9));
    add(0, uniform(-180, 180), i % 2 == 0 ? 90 : 270, distance);
    add(uniform(-80, 80), uniform(-180, 180), i % 2 == 0 ? 0 : 180, distance);
    add(i % 2 == 0 ? 90 : -90, uniform(-180, 180), uniform(0, 360), distance);
  }
  return cases;
}

/** Azimuth and distance of every case from GeographicLib's GeodSolve,
    all in one run. */
std::vector<std::array<double, 2>>
SolveWithGeodSolve(const std::vector<GeodesicCase> &cases)
{
  const TestUtil::TempDir dir("geodesic");
  const auto input = dir.Get() / "pairs.txt";
  {
    std::ofstream out(input);
    out << std::fixed << std::setprecision(13);
    for (const auto &c : cases)
      out << c.lat1 << ' ' << c.lon1 << ' ' << c.lat2 << ' ' << c.lon2 << '\n';
  }

  const std::string command = "GeodSolve -i -p 9 < '" + input.string() + "'";
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return {};

  /* a line GeodSolve could not solve ("ERROR ...") gives NaNs */
  std::vector<std::array<double, 2>> results;
  char line[256];
  while (fgets(line, sizeof(line), pipe) != nullptr) {
    double azi1, azi2, s12;
    if (sscanf(line, "%lf %lf %lf", &azi1, &azi2, &s12) == 3)
      results.push_back({azi1, s12});
    else
      results.push_back({NAN, NAN});
  }
  pclose(pipe);
  return results;
}

} // namespace

TEST(GeoPoint, EllipsoidInverseAgreesWithGeographicLib)
{
  const auto cases = MakeGeodesicCases();
  const auto reference = SolveWithGeodSolve(cases);
  ASSERT_EQ(reference.size(), cases.size())
    << "GeodSolve (geographiclib-tools) is missing or failed";

  double worst_distance = 0, worst_lateral = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto &c = cases[i];
    const auto [azimuth, distance] = reference[i];
    const GeoPoint a = P(c.lon1, c.lat1), b = P(c.lon2, c.lat2);
    const GeoVector v = a.EllipsoidDistanceBearing(b);
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.lat1 << " "
                 << c.lon1 << " " << c.lat2 << " " << c.lon2);

    ASSERT_LE(distance, 10.01e6); // also fails on NaN
    const double distance_error = std::fabs(v.distance - distance);
    EXPECT_LE(distance_error, 1e-4);

    /* the bearing error as the miss at the far end (pole starts have no
       defined azimuth) */
    if (std::fabs(c.lat1) < 90) {
      const double delta = std::remainder(v.bearing.Degrees() - azimuth, 360.);
      const double lateral = std::fabs(delta) * kPi / 180 * distance;
      EXPECT_LE(lateral, 1e-4);
      worst_lateral = std::max(worst_lateral, lateral);
    }
    worst_distance = std::max(worst_distance, distance_error);
  }
  RecordProperty("worst_distance_error_um", int(worst_distance * 1e6));
  RecordProperty("worst_lateral_error_um", int(worst_lateral * 1e6));
}

TEST(GeoPoint, NearlyAntipodalGivesFiniteResults)
{
  // the ellipsoid iteration does not converge here: the spherical values
  // stand in for the missing result
  const GeoPoint a = P(0, 0), b = P(179.7, 0.5);
  const GeoVector v = a.EllipsoidDistanceBearing(b);
  EXPECT_DOUBLE_EQ(v.distance, a.Distance(b));
  EXPECT_EQ(v.bearing, a.Bearing(b));
  EXPECT_EQ(a.EllipsoidDistance(b), v.distance);
  EXPECT_EQ(a.EllipsoidBearing(b), v.bearing);
  // a little further from antipodal the iteration converges
  EXPECT_NE(a.EllipsoidDistance(P(179, 0.5)), a.Distance(P(179, 0.5)));

  // exactly antipodal; at ±12° rounding pushes h of the central angle
  // to 1 + 2.2e-16, where acos would give NaN
  for (const auto &[p, q] : {std::pair{P(0, 0), P(180, 0)},
                             std::pair{P(10, 45), P(-170, -45)},
                             std::pair{P(0, -12), P(180, 12)},
                             std::pair{P(0, 12), P(180, -12)}}) {
    const double d = p.Distance(q);
    ASSERT_TRUE(std::isfinite(d));
    EXPECT_NEAR(d, 6371000 * kPi, 1);
    EXPECT_TRUE(std::isfinite(p.EllipsoidDistance(q)));
    EXPECT_TRUE(std::isfinite(p.EllipsoidBearing(q).Radians()));
  }
}

TEST(GeoPoint, DirectProblemRoundTrips)
{
  const GeoPoint starts[] = {P(7, 51), P(-120, -33), P(179.5, 10), P(0, 0), P(20, 89)};
  const GeoPoint ends[] = {P(8, 52), P(-118, -35), P(-179.5, 12), P(45, 0), P(-160, 88)};
  for (const auto &a : starts) {
    for (const auto &b : ends) {
      const GeoVector v(a, b);
      const GeoPoint e = v.EndPoint(a);
      SCOPED_TRACE(testing::Message() << a.longitude.Degrees() << "," << a.latitude.Degrees()
                   << " -> " << b.longitude.Degrees() << "," << b.latitude.Degrees());
      // central angle between end point and target (longitude differences
      // grow towards the poles)
      EXPECT_LT(e.Distance(b) / 6371000, 1e-7);
      EXPECT_NEAR(e.latitude.Radians(), b.latitude.Radians(), 1e-7);
    }
  }

  // the direct problem along the equator
  const GeoPoint east = FindLatitudeLongitude(P(0, 0), Angle::Degrees(90), 6378137 * kPi / 180);
  EXPECT_NEAR(east.longitude.Degrees(), 1, 1e-9);
  EXPECT_NEAR(east.latitude.Degrees(), 0, 1e-9);
}

TEST(GeoPoint, DirectProblemZeroOrBadDistanceReturnsStart)
{
  const GeoPoint a(Angle::Radians(0.123456789), Angle::Radians(-0.987654321));
  for (double d : {0., -5., double(NAN)}) {
    SCOPED_TRACE(d);
    const GeoPoint e = FindLatitudeLongitude(a, Angle::Degrees(30), d);
    EXPECT_EQ(e, a);
    EXPECT_EQ(FindLatitudeLongitudeS(a, Angle::Degrees(30), d), a);
    EXPECT_EQ(GeoVector(d, Angle::Degrees(30)).EndPoint(a), a);
  }
}

/* the arc readers take every point of an arc from one GeodesicFrom: its
   points must be exactly those of the plain direct problem */
TEST(GeoPoint, GeodesicFromIsDirectProblemBitForBit)
{
  const GeoPoint centres[] = {
    P(0, 0), P(13.6936, 54.1708), P(-122.4194, 37.7749), P(179.9, -45.5),
    P(-180, 89.9), P(7.25, -89.99), P(0.001, 1e-9), P(151.2, -33.9),
    GeoPoint(Angle::Radians(0.123456789), Angle::Radians(-0.987654321)),
  };
  const double radii[] = {
    0, -5, double(NAN), 0.01, 1, 500, 1852 * 2.5, 9260, 25001, 92600,
    1852 * 1000, 1e7,
  };

  const auto same = [](double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
  };

  for (const GeoPoint &centre : centres) {
    const GeodesicFrom from(centre);
    for (const double radius : radii) {
      /* bearings as the arc loops make them: a start, then steps */
      for (double a = -7.1; a < 370; a += 2.9) {
        const Angle bearing = Angle::Degrees(a);
        const GeoPoint expected = FindLatitudeLongitude(centre, bearing, radius);
        const GeoPoint actual = from.Destination(bearing, radius);
        if (!same(actual.longitude.Radians(), expected.longitude.Radians()) ||
            !same(actual.latitude.Radians(), expected.latitude.Radians())) {
          ADD_FAILURE() << std::setprecision(17) << "centre "
                        << centre.longitude.Degrees() << "," << centre.latitude.Degrees()
                        << " radius " << radius << " bearing " << a;
          return;
        }
      }
    }
  }
}

TEST(GeoPoint, SphericalDirect)
{
  const GeoPoint a = P(10, 50);
  const GeoPoint e = FindLatitudeLongitudeS(a, Angle::Degrees(60), 100000);
  EXPECT_NEAR(a.Distance(e), 100000, 1e-3);
  EXPECT_NEAR(a.Bearing(e).Degrees(), 60, 1e-6);

  // over the pole: the latitude stays within the limit, the longitude wraps
  const GeoPoint over = FindLatitudeLongitudeS(P(0, 89), Angle::Zero(), 2 * 111195);
  EXPECT_LE(over.latitude.Radians(), 1.5707963268);
  EXPECT_NEAR(std::fabs(over.longitude.Degrees()), 180, 1e-6);
  EXPECT_NEAR(over.latitude.Degrees(), 89, 1e-3);
}

TEST(GeoPoint, ProjectedDistance)
{
  const GeoPoint a = P(0, 0), b = P(10, 0);
  // a point beside the line projects to its foot on the equator
  EXPECT_NEAR(a.ProjectedDistance(b, P(5, 1)), 6378137 * 5 * kPi / 180, 1);
  // a point behind a is measured forwards
  EXPECT_NEAR(a.ProjectedDistance(b, P(-2, 0)), 6378137 * 2 * kPi / 180, 1);
  EXPECT_EQ(a.ProjectedDistance(b, a), 0.);
  EXPECT_EQ(a.ProjectedDistance(a, P(5, 1)), 0.);
  // on the line itself
  EXPECT_NEAR(a.ProjectedDistance(b, P(3, 0)), a.EllipsoidDistance(P(3, 0)), 1e-3);
}
