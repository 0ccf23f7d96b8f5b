#include "FlightData/Profile/PlaneFile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

class PlaneFileTest : public testing::Test {
protected:
  fs::path dir;

  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "zeplor-plane-XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    dir = t;
  }

  void TearDown() override {
    fs::remove_all(dir);
  }

  fs::path Write(const char *name, std::string_view content) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  static Plane Read(const fs::path &path) {
    Plane plane{};
    PlaneFile::ReadFile(plane, path.c_str());
    return plane;
  }
};

constexpr const char *minimal =
  "PolarInformation=\"90,-0.7,130,-0.8,180,-1.5\"\n"
  "PolarReferenceMass=\"450\"\n";

GlidePolar
MakePolar()
{
  GlidePolar polar(0);
  polar.SetIdealPolar({0.00157, -0.0734, 1.48});
  polar.SetReferenceMass(400);
  polar.SetDryMass(300);
  polar.SetCrewMass(90);
  polar.SetBallastCapacity(100);
  polar.SetVMax(75);
  polar.Update();
  return polar;
}

} // namespace

TEST_F(PlaneFileTest, ValidityAndFillIns)
{
  /* both polar keys are required; a failed read does not leave loaded set */
  EXPECT_FALSE(Read(Write("a.zpp", "PolarInformation=\"25,-0.7,36.111,-0.8,50,-1.5\"\n")).loaded);
  EXPECT_FALSE(Read(Write("b.zpp", "PolarReferenceMass=\"450\"\n")).loaded);
  EXPECT_FALSE(Read(Write("c.zpp", "PolarInformation=\"25,-0.7\"\nPolarReferenceMass=\"450\"\n")).loaded);
  EXPECT_FALSE(Read(dir / "missing.zpp").loaded);

  const Plane minimal_plane = Read(Write("m.zpp", minimal));
  ASSERT_TRUE(minimal_plane.loaded);
  EXPECT_EQ(minimal_plane.empty_mass, 450);
  EXPECT_EQ(minimal_plane.handicap, 100u);
  EXPECT_DOUBLE_EQ(minimal_plane.max_speed, 55.555);
  EXPECT_EQ(minimal_plane.max_ballast, 0);
  EXPECT_EQ(minimal_plane.dump_time, 0u);
  EXPECT_TRUE(minimal_plane.registration.empty());

  const Plane dry = Read(Write("d.zpp", std::string(minimal) +
                                "PolarDryMass=\"400\"\nHandicap=\"0\"\n"
                                "DumpTime=\"120.000000\"\nMaxTakeoffMass=\"-5\"\n"
                                "Registration=\"D-1\"\nRegistration=\"D-2\"\n"));
  ASSERT_TRUE(dry.loaded);
  EXPECT_EQ(dry.empty_mass, 310);
  EXPECT_EQ(dry.handicap, 100u);
  EXPECT_EQ(dry.dump_time, 120u);
  EXPECT_EQ(dry.max_takeoff_mass, 0);
  /* only the first line of a key counts */
  EXPECT_STREQ(dry.registration.c_str(), "D-1");
}

TEST_F(PlaneFileTest, WriteThenReadGivesSamePlane)
{
  Plane plane{};
  plane.registration = "D-\"Q\"X";
  plane.competition_id = "QX";
  plane.type = "ASW 27";
  plane.polar_name = "ASW 27 (new)";
  plane.polar_shape = {{{22.222, -0.61}, {33.333, -0.735}, {55.5555, -1.9}}};
  plane.reference_mass = 385.5;
  plane.empty_mass = 260.25;
  plane.dry_mass = 350.25;
  plane.max_ballast = 150;
  plane.max_takeoff_mass = 500;
  plane.max_speed = 69.4;
  plane.wing_area = 9;
  plane.dump_time = 240;
  plane.handicap = 118;
  plane.weglide_aircraft_type = 42;

  const fs::path path = dir / "sub" / "p.zpp";
  PlaneFile::WriteFile(plane, path.c_str());
  const Plane read = Read(path);
  ASSERT_TRUE(read.loaded);
  EXPECT_STREQ(read.registration.c_str(), plane.registration.c_str());
  EXPECT_STREQ(read.competition_id.c_str(), "QX");
  EXPECT_STREQ(read.type.c_str(), "ASW 27");
  EXPECT_STREQ(read.polar_name.c_str(), "ASW 27 (new)");
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_NEAR(read.polar_shape[i].v, plane.polar_shape[i].v, 1e-9);
    EXPECT_NEAR(read.polar_shape[i].w, plane.polar_shape[i].w, 1e-9);
  }
  EXPECT_EQ(read.reference_mass, 385.5);
  EXPECT_EQ(read.empty_mass, 260.25);
  EXPECT_EQ(read.dry_mass, 350.25);
  EXPECT_EQ(read.max_ballast, 150);
  EXPECT_EQ(read.max_takeoff_mass, 500);
  EXPECT_DOUBLE_EQ(read.max_speed, 69.4);
  EXPECT_EQ(read.wing_area, 9);
  EXPECT_EQ(read.dump_time, 240u);
  EXPECT_EQ(read.handicap, 118u);
  EXPECT_EQ(read.weglide_aircraft_type, 42u);
}

TEST_F(PlaneFileTest, CreateNamesAndFindByRegistration)
{
  const GlidePolar polar = MakePolar();

  const AllocatedPath first = PlaneFile::Create(dir.c_str(), "D-1234", "34", "LS4", polar);
  ASSERT_FALSE(first.IsNull());
  EXPECT_EQ(fs::path(Path(first).c_str()).filename(), "D-1234.zpp");

  const AllocatedPath second = PlaneFile::Create(dir.c_str(), "D-1234", "", "", polar);
  ASSERT_FALSE(second.IsNull());
  EXPECT_EQ(fs::path(Path(second).c_str()).filename(), "D-1234-2.zpp");

  /* dropped characters only: no file name */
  EXPECT_TRUE(PlaneFile::Create(dir.c_str(), "ä/ .", "", "", polar).IsNull());
  EXPECT_TRUE(PlaneFile::Create(dir.c_str(), "", "", "", polar).IsNull());
  GlidePolar unusable = polar;
  unusable.SetIdealPolar({-0.001, -0.0734, 1.48});
  EXPECT_TRUE(PlaneFile::Create(dir.c_str(), "D-9", "", "", unusable).IsNull());

  /* all of 2..99 taken */
  for (unsigned i = 2; i <= 99; ++i)
    Write(("X1-" + std::to_string(i) + ".zpp").c_str(), "");
  Write("X1.zpp", "");
  EXPECT_TRUE(PlaneFile::Create(dir.c_str(), "X1", "", "", polar).IsNull());

  const Plane created = Read(Path(first).c_str());
  ASSERT_TRUE(created.loaded);
  EXPECT_STREQ(created.competition_id.c_str(), "34");
  EXPECT_EQ(created.handicap, 100u);
  EXPECT_EQ(created.max_speed, 75);
  EXPECT_EQ(created.reference_mass, 400);
  EXPECT_EQ(created.empty_mass, 300);
  EXPECT_EQ(created.dry_mass, 390);
  const PolarCoefficients c = PolarFromThreePoints(created.polar_shape);
  /* the polar survives the file */
  EXPECT_NEAR(c.a, 0.00157, 1e-9);
  EXPECT_NEAR(c.b, -0.0734, 1e-8);
  EXPECT_NEAR(c.c, 1.48, 1e-7);

  const AllocatedPath found = PlaneFile::FindByRegistration("D-1234", dir.c_str());
  ASSERT_FALSE(found.IsNull());
  EXPECT_STREQ(Read(Path(found).c_str()).registration.c_str(), "D-1234");
  EXPECT_TRUE(PlaneFile::FindByRegistration("D-123", dir.c_str()).IsNull());
  EXPECT_TRUE(PlaneFile::FindByRegistration("", dir.c_str()).IsNull());
}

TEST_F(PlaneFileTest, ApplyToSettingsLimitsMaxSpeed)
{
  struct Case {
    PolarShape shape;
    double max_speed;
    double expected_v_max;
  };

  const PolarShape normal{{{25, -0.7}, {36.111, -0.8}, {50, -1.5}}};
  /* minimum sink near 80 m/s: the range [v_min + 10, 75] is empty */
  const PolarShape fast{{{60, -3.0}, {80, -2.0}, {100, -3.0}}};

  /* a paraglider: fastest point 50 km/h, below v_min + 10 */
  const PolarShape para{{{29.5 / 3.6, -1.1}, {37 / 3.6, -1.2}, {50 / 3.6, -2.3}}};

  const Case cases[] = {
    {normal, 60, 60},
    {normal, 100, 75},
    {normal, 0, 75},
    {fast, 70, 75},
    {para, 50 / 3.6, 50 / 3.6},
    {para, 12, 50 / 3.6},
    {para, 100, 75},
  };

  for (const Case &c : cases) {
    Plane plane{};
    plane.polar_shape = c.shape;
    plane.reference_mass = 400;
    plane.empty_mass = 300;
    plane.max_ballast = 100;
    plane.max_speed = c.max_speed;
    plane.handicap = 104;
    plane.registration = "D-5";

    ComputerSettings settings;
    GlidePolar polar(0);
    polar.SetCrewMass(90);
    PlaneFile::ApplyToSettings(plane, settings, polar);

    EXPECT_EQ(settings.contest.handicap, 104u);
    EXPECT_STREQ(settings.plane.registration.c_str(), "D-5");
    EXPECT_DOUBLE_EQ(polar.GetVMax(), c.expected_v_max) << c.max_speed;
    EXPECT_EQ(polar.GetReferenceMass(), 400);
    EXPECT_EQ(polar.GetDryMass(), 300);
    EXPECT_DOUBLE_EQ(polar.GetBallastRatio(), 0.25);
  }
}

TEST(PlanePolarShape, TextForm)
{
  /* speeds in km/h, sink rates in m/s */
  const auto shape = ParsePolarShape("90,-0.7, 130,-0.8,  180,-1.5");
  ASSERT_TRUE(shape);
  EXPECT_DOUBLE_EQ((*shape)[0].v, 25);
  EXPECT_DOUBLE_EQ((*shape)[1].v, 130 / 3.6);
  EXPECT_DOUBLE_EQ((*shape)[2].v, 50);
  EXPECT_EQ((*shape)[2].w, -1.5);

  for (const char *bad : {"90,-0.7,130,-0.8,180", "90,-0.7,130,-0.8,180,-1.5,7",
                          "90,-0.7,130,-0.8,180,-1.5 ", "90,-0.7,130,-0.8,180,x",
                          "90,-0.7,130,,180,-1.5", "", "90,-0.7,130,-0.8,180,nan"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParsePolarShape(bad));
  }

  EXPECT_EQ(FormatPolarShape({{{25, -0.7}, {36.111, -0.735}, {50, -1.5}}}),
            "90,-0.7,129.9996,-0.735,180,-1.5");
}

TEST_F(PlaneFileTest, ValueForms)
{
  struct Case {
    const char *extra;
    unsigned handicap, dump_time;
    const char *registration, *competition_id;
  };

  const std::string long_registration(40, 'R');
  const Case cases[] = {
    /* unsigned values as C reads them */
    {"Handicap=\"0x6a\"\nDumpTime=\"90.5\"\n", 106, 90, "", ""},
    {"Handicap=\" 110 %\"\nDumpTime=\"abc\"\n", 110, 0, "", ""},
    {"Handicap=\"-\"\nDumpTime=\"010\"\n", 100, 8, "", ""},
    /* texts are cut to their fields; invalid UTF-8 is not taken */
    {"Registration=\"RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR\"\nCompetitionID=\"ABCDEFGH\"\n",
     100, 0, "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR", "ABCDE"},
    {"Registration=\"D-\xff\xfe\"\nCompetitionID=\"\xc3\"\n", 100, 0, "", ""},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.extra);
    const Plane plane = Read(Write("v.zpp", std::string(minimal) + c.extra));
    ASSERT_TRUE(plane.loaded);
    EXPECT_EQ(plane.handicap, c.handicap);
    EXPECT_EQ(plane.dump_time, c.dump_time);
    EXPECT_STREQ(plane.registration.c_str(), c.registration);
    EXPECT_STREQ(plane.competition_id.c_str(), c.competition_id);
  }
}

TEST_F(PlaneFileTest, LoadFromProfile)
{
  /* the file named by "PlanePath" wins */
  const fs::path good = Write("good.zpp", std::string(minimal) + "Registration=\"D-FILE\"\n");
  ProfileMap map;
  map.Set("PlanePath", good.c_str());
  map.Set("AircraftReg", "D-OLD");
  Plane plane{};
  PlaneFile::LoadFromProfile(plane, map);
  EXPECT_TRUE(plane.loaded);
  EXPECT_STREQ(plane.registration.c_str(), "D-FILE");

  /* an invalid file: the old keys, with the polar in the polar line
     form; the empty mass keeps what the record held */
  const fs::path bad = Write("bad.zpp", "PolarReferenceMass=\"400\"\nRegistration=\"D-BAD\"\n");
  map.Set("PlanePath", bad.c_str());
  map.Set("AircraftRego", "XY");
  map.Set("AircraftType", "LS-8");
  map.Set("PolarInformation", "325,185,70,-0.51,115,-0.85,173,-2.0,10.5");
  map.Set("SafteySpeed", "61.1");
  map.Set("CrewWeightTemplate", "85");
  map.Set("Handicap", "108");
  plane.empty_mass = 265;
  PlaneFile::LoadFromProfile(plane, map);
  EXPECT_FALSE(plane.loaded);
  EXPECT_STREQ(plane.registration.c_str(), "D-OLD");
  EXPECT_STREQ(plane.competition_id.c_str(), "XY");
  EXPECT_STREQ(plane.type.c_str(), "LS-8");
  EXPECT_TRUE(plane.polar_name.empty());
  EXPECT_EQ(plane.reference_mass, 325);
  EXPECT_EQ(plane.max_ballast, 185);
  EXPECT_EQ(plane.wing_area, 10.5);
  EXPECT_DOUBLE_EQ(plane.polar_shape[1].v, 115 / 3.6);
  EXPECT_EQ(plane.max_speed, 61.1);
  EXPECT_EQ(plane.empty_mass, 265);
  EXPECT_EQ(plane.dry_mass, 350);
  EXPECT_EQ(plane.dump_time, 120u);
  EXPECT_EQ(plane.handicap, 108u);

  /* a maximum speed in the old polar beats "SafteySpeed"; an unusable
     polar clears the masses */
  map.Set("PolarInformation", "325,185,70,-0.51,115,-0.85,173,-2.0,10.5,52.78");
  PlaneFile::LoadFromProfile(plane, map);
  EXPECT_EQ(plane.max_speed, 52.78);

  map.Set("PolarInformation", "325,185,70,-0.6,115,-2.0,173,-0.6");
  map.Remove("SafteySpeed");
  PlaneFile::LoadFromProfile(plane, map);
  EXPECT_EQ(plane.reference_mass, 0);
  EXPECT_EQ(plane.max_ballast, 0);
  EXPECT_EQ(plane.wing_area, 0);
  EXPECT_EQ(plane.max_speed, 0);
}

TEST_F(PlaneFileTest, FindByRegistrationSearchesTheDataDirectoriesInOrder)
{
  const std::string plane =
    "Registration=\"D-KAAA\"\nPolarInformation=\"70,-0.51,115,-0.85,173,-2.0\"\n"
    "PolarReferenceMass=\"325\"\n";
  fs::create_directories(dir / "a/planes");
  fs::create_directories(dir / "b/planes");
  Write("b/planes/first-in-b.zpp", plane);
  Write("a/planes/zz.zpp", plane);
  Write("a/planes/other.zpp", "Registration=\"D-KBBB\"\n"
        "PolarInformation=\"70,-0.51,115,-0.85,173,-2.0\"\nPolarReferenceMass=\"325\"\n");
  /* same registration, but not a valid plane file */
  Write("a/planes/broken.zpp", "Registration=\"D-KCCC\"\n");
  Write("b/planes/valid.zpp", "Registration=\"D-KCCC\"\n"
        "PolarInformation=\"70,-0.51,115,-0.85,173,-2.0\"\nPolarReferenceMass=\"325\"\n");

  SetSingleDataPath((dir / "b").c_str());
  SetPrimaryDataPath((dir / "a").c_str());

  struct Case {
    const char *registration;
    const char *expected;
  } cases[] = {
    {"D-KAAA", "a/planes/zz.zpp"},
    {"D-KBBB", "a/planes/other.zpp"},
    {"D-KCCC", "b/planes/valid.zpp"},
    {"d-kaaa", nullptr},
    {"", nullptr},
  };
  for (const auto &c : cases) {
    const AllocatedPath found = PlaneFile::FindByRegistration(c.registration);
    if (c.expected == nullptr)
      EXPECT_TRUE(found.IsNull()) << c.registration;
    else {
      ASSERT_FALSE(found.IsNull()) << c.registration;
      EXPECT_EQ(fs::path(Path(found).c_str()), dir / c.expected);
    }
  }

  DeinitialiseDataPath();
}
