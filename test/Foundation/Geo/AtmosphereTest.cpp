#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/Geo/Geoid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

TEST(AtmosphericPressure, StandardAtmosphere)
{
  EXPECT_NEAR(AtmosphericPressure::FromPressureAltitude(0).GetHectoPascal(), 1013.25, 1e-9);
  EXPECT_NEAR(AtmosphericPressure::ToPressureAltitude(AtmosphericPressure::Standard()), 0, 1e-9);

  // textbook standard atmosphere: about 899 hPa at 1000 m, 795 hPa at 2000 m
  EXPECT_NEAR(AtmosphericPressure::FromPressureAltitude(1000).GetHectoPascal(), 898.75, 0.1);
  EXPECT_NEAR(AtmosphericPressure::FromPressureAltitude(2000).GetHectoPascal(), 794.95, 0.1);

  for (double h : {-300., 0., 500., 3000., 10000.}) {
    SCOPED_TRACE(h);
    const auto p = AtmosphericPressure::FromPressureAltitude(h);
    EXPECT_NEAR(AtmosphericPressure::ToPressureAltitude(p), h, 1e-6);
  }
}

TEST(AtmosphericPressure, QNHConversions)
{
  const auto standard = AtmosphericPressure::Standard();
  for (double h : {0., 1000., 2500.}) {
    EXPECT_NEAR(standard.PressureToQNHAltitude(h), h, 1e-6);
    EXPECT_NEAR(standard.QNHAltitudeToPressureAltitude(h), h, 1e-6);
  }

  const auto high = AtmosphericPressure::HectoPascal(1023.25);
  const double altitude = high.PressureToQNHAltitude(1000);
  EXPECT_NEAR(altitude, 1083, 1.5);
  EXPECT_NEAR(high.QNHAltitudeToPressureAltitude(altitude), 1000, 1e-6);
  // about 8.3 m per hPa near the ground
  EXPECT_NEAR(high.PressureToQNHAltitude(0), 83, 1.5);

  const auto p = high.QNHAltitudeToStaticPressure(500);
  EXPECT_NEAR(high.StaticPressureToQNHAltitude(p), 500, 1e-6);
}

TEST(AtmosphericPressure, AirDensity)
{
  EXPECT_NEAR(AirDensity(0), 1.225, 1e-4);
  EXPECT_NEAR(AirDensityRatio(0), 1, 1e-4);
  EXPECT_NEAR(AirDensityRatio(3000), 1.16, 0.005);
  EXPECT_LT(AirDensity(5000), AirDensity(1000));
}

namespace {

/** The EGM96 15' grid in the GTX form that proj-data ships. */
class Egm96Grid {
  double lat0 = 0, lon0 = 0, dlat = 1, dlon = 1;
  int32_t rows = 0, columns = 0;
  std::vector<float> values;

  static uint64_t BigEndian(const unsigned char *p, unsigned n) {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i)
      v = (v << 8) | p[i];
    return v;
  }

public:
  explicit Egm96Grid(const char *path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), {}};
    if (data.size() < 40)
      return;
    double *header[] = {&lat0, &lon0, &dlat, &dlon};
    for (unsigned i = 0; i < 4; ++i)
      *header[i] = std::bit_cast<double>(BigEndian(&data[8 * i], 8));
    rows = int32_t(BigEndian(&data[32], 4));
    columns = int32_t(BigEndian(&data[36], 4));
    if (rows <= 0 || columns <= 0 ||
        data.size() != 40 + 4 * size_t(rows) * size_t(columns))
      return;
    values.resize(size_t(rows) * columns);
    for (size_t i = 0; i < values.size(); ++i)
      values[i] = std::bit_cast<float>(uint32_t(BigEndian(&data[40 + 4 * i], 4)));
  }

  bool IsLoaded() const noexcept { return !values.empty(); }

  /** The value at a node of the grid. */
  double At(double lat, double lon) const {
    const long r = std::lround((lat - lat0) / dlat);
    const long c = std::lround(std::fmod(lon - lon0 + 720, 360) / dlon) % columns;
    EXPECT_NEAR(lat0 + r * dlat, lat, 1e-9);
    return values[size_t(r) * columns + c];
  }
};

const Egm96Grid &
Egm96()
{
  static const Egm96Grid grid("/usr/share/proj/egm96_15.gtx");
  return grid;
}

} // namespace

TEST(Geoid, NodesHoldTheModelAtTheNodes)
{
  const auto &egm96 = Egm96();
  ASSERT_TRUE(egm96.IsLoaded()) << "EGM96 grid from proj-data is missing";

  /* the model's values at these nodes, and what lies 1° south and east
     of them (where a cell-centre table would read) is far off */
  struct Case { double lat, lon; int separation; };
  const Case cases[] = {
    {50, 10, 48},
    {46, 150, 25},
    {6, 78, -104},
    {90, 0, 14},
    {90, 180, 14},
    {0, 0, 17},
    {-88, 0, -25},
    {-4, 148, 81},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat << "," << c.lon);
    const double separation = GetGeoidSeparation(GeoPoint::FromDegrees(c.lon, c.lat));
    EXPECT_EQ(separation, c.separation);
    EXPECT_NEAR(separation, egm96.At(c.lat, c.lon), 0.5);
  }

  /* every node of the table, looked up at and near the node */
  int lowest = 1000, highest = -1000;
  for (int row = 0; row < 90; ++row) {
    for (int column = 0; column < 180; ++column) {
      const double lat = 90 - 2 * row, lon = 2 * column;
      const double model = egm96.At(lat, lon);
      const int stored = int(kGeoidTable[row * 180 + column]) - 127;
      ASSERT_NEAR(stored, model, 0.5) << lat << "," << lon;
      lowest = std::min(lowest, stored);
      highest = std::max(highest, stored);

      for (const double dlat : {-0.9, 0.9}) {
        if (std::abs(lat + dlat) > 90)
          continue;
        const GeoPoint near = GeoPoint::FromDegrees(lon - 0.9, lat + dlat);
        ASSERT_EQ(GetGeoidSeparation(near), stored) << lat << "," << lon;
      }
    }
  }
  EXPECT_EQ(lowest, -106);
  EXPECT_EQ(highest, 82);
}

TEST(Geoid, EdgesOfTheGrid)
{
  // 359.5° rounds to column 180: column 0 of its own row, not of the next
  for (double lat : {50., 0., -30., -88.}) {
    SCOPED_TRACE(lat);
    EXPECT_EQ(GetGeoidSeparation(GeoPoint::FromDegrees(359.5, lat)),
              GetGeoidSeparation(GeoPoint::FromDegrees(0, lat)));
    EXPECT_EQ(GetGeoidSeparation(GeoPoint::FromDegrees(-0.5, lat)),
              GetGeoidSeparation(GeoPoint::FromDegrees(0, lat)));
  }
  // western longitudes read the eastern columns
  EXPECT_EQ(GetGeoidSeparation(GeoPoint::FromDegrees(-10, 45)),
            GetGeoidSeparation(GeoPoint::FromDegrees(350, 45)));

  EXPECT_EQ(GetGeoidSeparation(GeoPoint::FromDegrees(0, -89.5)), 0);
  EXPECT_EQ(GetGeoidSeparation(GeoPoint::FromDegrees(0, -90)), 0);
  EXPECT_NE(GetGeoidSeparation(GeoPoint::FromDegrees(0, -88.9)), 0);
  EXPECT_EQ(GetGeoidSeparation(GeoPoint::Invalid()), 0);
  EXPECT_EQ(GetGeoidSeparation(GeoPoint(Angle::Radians(NAN), Angle::Zero())), 0);
}
