#include "GlideComputer/Team/TeamCode.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace std::chrono_literals;

TEST(TeamCode, EncodeAndDecode)
{
  static constexpr struct {
    double bearing_deg, distance;
    const char *code;
  } encoded[] = {
    /* 324 units = 9 × 36 + 0; 123 hundreds = 3 × 36 + 15 */
    {90, 12300, "903F"},
    /* rounds up to a full turn, written as "00" */
    {359.9, 100, "001"},
    {0, 0, "000"},
    {180, 50, "I01"},
    /* 1296 hundreds need three digits */
    {270, 129600, "R0100"},
  };

  for (const auto &c : encoded)
    EXPECT_EQ(std::string(TeamCode::Encode(Angle::Degrees(c.bearing_deg),
                                           c.distance).c_str()),
              c.code) << c.bearing_deg << " " << c.distance;

  static constexpr struct {
    const char *text;
    std::size_t length;
    unsigned value;
  } base36[] = {
    {"3F", 2, 123},
    {"zz", 2, 0},        /* lower case counts 0 */
    {"a1", 2, 1},
    {"3F", 1, 3},
    {"3F7X", 3, 123 * 36 + 7},
    {"", 3, 0},
  };
  for (const auto &c : base36)
    EXPECT_EQ(TeamCode::DecodeBase36(c.text, c.length), c.value) << c.text;

  const GeoPoint reference = GeoPoint::FromDegrees(8, 47);
  const GeoVector east(reference, TeamCode::Decode("903F", reference));
  EXPECT_NEAR(east.distance, 12300, 1);
  EXPECT_NEAR(east.bearing.Degrees(), 90, 0.1);

  /* only three distance characters are read */
  const GeoVector longer(reference, TeamCode::Decode("903F12", reference));
  EXPECT_NEAR(longer.distance, (123 * 36 + 1) * 100, 1);
}

namespace {

struct TeamFixture {
  Waypoints waypoints;
  unsigned reference_id;
  GeoPoint reference = GeoPoint::FromDegrees(8, 47);
  MoreData basic;
  DerivedInfo calculated;
  ComputerSettings settings;
  TeamCodeComputer computer{&waypoints};
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};

  TeamFixture() {
    Waypoint wp(reference);
    wp.name = "Reference";
    reference_id = waypoints.Append(std::move(wp))->id;
    waypoints.Optimise();

    basic.Reset();
    calculated.Reset();
    settings.SetDefaults();
    basic.location = GeoVector(12300, Angle::Degrees(90)).EndPoint(reference);
    basic.location_available.Update(1);
  }

  void Update() {
    computer.Update(basic, calculated, settings, now);
  }
};

} // namespace

TEST(TeamCode, OwnCodeAndTeammate)
{
  TeamFixture f;

  /* no reference waypoint: the outputs stay as they are */
  f.calculated.own_team_code = "KEEP";
  f.Update();
  EXPECT_STREQ(f.calculated.own_team_code.c_str(), "KEEP");

  f.settings.team_code.team_code_reference_waypoint = int(f.reference_id);
  f.Update();
  EXPECT_STREQ(f.calculated.own_team_code.c_str(), "903F");
  EXPECT_FALSE(f.calculated.teammate_available);

  /* the own code at most every 10 s */
  f.basic.location = f.reference;
  f.now += 5s;
  f.Update();
  EXPECT_STREQ(f.calculated.own_team_code.c_str(), "903F");
  f.now += 5s;
  f.Update();
  EXPECT_STREQ(f.calculated.own_team_code.c_str(), "000");

  /* a typed code: the teammate 12.3 km east of the reference */
  f.settings.team_code.team_code = "903F";
  f.Update();
  ASSERT_TRUE(f.calculated.teammate_available);
  EXPECT_NEAR(f.calculated.teammate_vector.distance, 12300, 2);
  EXPECT_NEAR(f.calculated.teammate_vector.bearing.Degrees(), 90, 0.5);
  EXPECT_FALSE(f.calculated.flarm_teammate_code_available);

  /* the FLARM teammate, 2 km north of the reference */
  const FlarmId id(0xDD1234);
  f.settings.team_code.team_flarm_id = id;
  FlarmTraffic &t = *f.basic.flarm.traffic.AllocateTraffic();
  t.Clear(id);
  t.location = GeoVector(2000, Angle::Zero()).EndPoint(f.reference);
  t.location_available = true;
  f.Update();
  ASSERT_TRUE(f.calculated.flarm_teammate_code_available);
  EXPECT_STREQ(f.calculated.flarm_teammate_code.c_str(), "00K");
  EXPECT_NEAR(f.calculated.teammate_vector.distance, 2000, 2);

  /* lost: only the FLARM code availability goes */
  t.location_available = false;
  f.Update();
  EXPECT_FALSE(f.calculated.flarm_teammate_code_available);
  EXPECT_TRUE(f.calculated.teammate_available);
  EXPECT_NEAR(f.calculated.teammate_vector.distance, 2000, 2);
}

TEST(TeamCode, FlarmTeammateFromTheTrafficList)
{
  ComputerSettings settings;
  settings.SetDefaults();
  settings.team_code.team_code = "903F";

  SetTeamFlarm(settings, FlarmId(0xDD1234), "D-KXYZ");
  EXPECT_EQ(settings.team_code.team_flarm_id, FlarmId(0xDD1234));
  EXPECT_TRUE(settings.team_code.team_code.empty());
  EXPECT_STREQ(settings.team_code.team_flarm_callsign.c_str(), "D-K");

  /* no databases: no call sign */
  SetTeamFlarm(settings, FlarmId(0xDD4321));
  EXPECT_TRUE(settings.team_code.team_flarm_callsign.empty());
}
