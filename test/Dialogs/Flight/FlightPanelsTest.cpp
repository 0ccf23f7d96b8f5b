#include "Dialogs/Flight/AltitudePanels.hpp"
#include "Dialogs/Flight/StatusDialog.hpp"
#include "Dialogs/Flight/SwitchesDialog.hpp"
#include "Dialogs/Flight/AlternatesListDialog.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/FlyingState.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/SwitchState.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "InfoBoxes/Content/Alternate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(AltitudeInfoPanel, UnknownValuesReadNotAvailable)
{
  static const struct {
    bool gps, baro, agl, terrain;
    const char *texts[4];
  } cases[] = {
    /* no terrain: above ground and terrain are not known */
    {true, false, false, false, {"1000 m", "N/A", "N/A", "N/A"}},
    {false, true, true, true, {"N/A", "980 m", "600 m", "400 m"}},
    {false, false, false, false, {"N/A", "N/A", "N/A", "N/A"}},
  };

  for (const auto &c : cases) {
    MoreData basic;
    basic.Reset();
    DerivedInfo calculated;
    calculated.Reset();
    basic.gps_altitude = 1000;
    basic.baro_altitude = 980;
    calculated.altitude_agl = 600;
    calculated.terrain_altitude = 400;
    if (c.gps)
      basic.gps_altitude_available.Update(10);
    if (c.baro)
      basic.baro_altitude_available.Update(10);
    calculated.altitude_agl_valid = c.agl;
    calculated.terrain_valid = c.terrain;

    const auto texts = GetAltitudeInfoTexts(basic, calculated);
    for (unsigned i = 0; i < 4; ++i)
      EXPECT_EQ(texts[i], c.texts[i]) << i;
  }
}

TEST(ATCReferencePanel, WaypointOnlyWithin100Metres)
{
  Waypoints waypoints;
  const GeoPoint field{Angle::Degrees(8.0), Angle::Degrees(47.0)};
  Waypoint w(field);
  w.name = "Field";
  waypoints.Append(std::move(w));
  waypoints.Optimise();

  /* one degree of latitude is about 111 km */
  const GeoPoint near{field.longitude, Angle::Degrees(47.0 + 50. / 111195)};
  const GeoPoint far{field.longitude, Angle::Degrees(47.0 + 150. / 111195)};

  EXPECT_EQ(GetATCReferenceTexts(near, &waypoints)[0], "Field");
  const auto f = GetATCReferenceTexts(far, &waypoints);
  EXPECT_EQ(f[0], "---");
  EXPECT_NE(f[1], "---");
  EXPECT_FALSE(f[1].empty());

  /* the cleared reference */
  const auto cleared = GetATCReferenceTexts(GeoPoint::Invalid(), &waypoints);
  EXPECT_EQ(cleared[0], "---");
  EXPECT_EQ(cleared[1], "---");
}

TEST(SwitchesDialog, RowsFollowTheSwitchState)
{
  using S = SwitchState;
  static const struct {
    S::AirBrakeState airbrake;
    S::FlapPosition flaps;
    S::UserSwitch user;
    S::FlightMode mode;
    std::uint32_t raw;
    SwitchRows rows;
  } cases[] = {
    /* nothing reported: "Unknown" and off */
    {S::AirBrakeState::UNKNOWN, S::FlapPosition::UNKNOWN, S::UserSwitch::UNKNOWN,
     S::FlightMode::UNKNOWN, 0, {0, 0, 0, false, false, false, false}},
    {S::AirBrakeState::LOCKED, S::FlapPosition::LANDING, S::UserSwitch::DOWN,
     S::FlightMode::CIRCLING, 1u << 5, {1, 4, 3, true, false, false, true}},
    /* cruise is not circling */
    {S::AirBrakeState::NOT_LOCKED, S::FlapPosition::NEGATIVE, S::UserSwitch::UP,
     S::FlightMode::CRUISE, (1u << 8) | (1u << 3),
     {2, 3, 1, false, true, true, false}},
    /* other bits show nothing */
    {S::AirBrakeState::UNKNOWN, S::FlapPosition::NEUTRAL, S::UserSwitch::MIDDLE,
     S::FlightMode::UNKNOWN, ~((1u << 3) | (1u << 5) | (1u << 8)),
     {0, 2, 2, false, false, false, false}},
  };

  for (const auto &c : cases) {
    SwitchState s{};
    s.airbrake_state = c.airbrake;
    s.flap_position = c.flaps;
    s.user_switch = c.user;
    s.flight_mode = c.mode;
    s.raw_input = c.raw;
    EXPECT_EQ(GetSwitchRows(s), c.rows) << c.raw;
  }
}

TEST(StatusDialog, CaptionIsCutOnACharacterBoundary)
{
  EXPECT_EQ(FormatStatusCaption("Status", "Task"), "Status: Task");

  /* "Status: " and 119 bytes fill the 127 bytes exactly */
  const std::string exact(119, 'x');
  EXPECT_EQ(FormatStatusCaption("Status", exact.c_str()), "Status: " + exact);

  const std::string longer(200, 'x');
  EXPECT_EQ(FormatStatusCaption("Status", longer.c_str()).size(), 127u);

  /* a two-byte character across the cut goes as a whole */
  const std::string umlauts = std::string(118, 'x') + "\xc3\xa4\xc3\xa4";
  EXPECT_EQ(FormatStatusCaption("Status", umlauts.c_str()),
            "Status: " + std::string(118, 'x'));
}

TEST(StatusDialog, AATRange)
{
  static const struct {
    double d, dmin, dmax;
    double percent; // NaN: empty
  } cases[] = {
    {100, 100, 300, -100},
    {200, 100, 300, 0},
    {300, 100, 300, 100},
    {250, 100, 300, 50},
    {200, 200, 200, NAN},  // no range
    {-1, 100, 300, NAN},   // no distance
    {200, 300, 100, NAN},
  };
  for (const auto &c : cases) {
    const auto p = GetAATRangePercent(c.d, c.dmin, c.dmax);
    if (std::isnan(c.percent))
      EXPECT_FALSE(p.has_value()) << c.d << " " << c.dmin << " " << c.dmax;
    else {
      ASSERT_TRUE(p.has_value());
      EXPECT_DOUBLE_EQ(*p, c.percent);
    }
  }
}

TEST(StatusDialog, FlightTime)
{
  static const struct {
    double flight_time, takeoff, landing, now;
    bool date;
    long expected; // -1: empty
  } cases[] = {
    {0, -1, -1, 1000, true, -1},                 // not yet flown
    {1234, 36000, -1, 37234, true, 1234},        // in the air
    {7200, 36000, 43200, 43300, true, 7200},
    /* across midnight UTC: on the continuous clock ... */
    {3600, 84600, 88200, 88300, true, 3600},
    /* ... and on one that started again at midnight */
    {3600, 84600, 1800, 1900, true, 3600},
    {3600, 84600, 1800, 1900, false, 3600},
    {3600, 84600, 88200, 88300, false, 3600},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.takeoff << " " << c.landing << " "
                 << c.now << " " << c.date);
    FlyingState flight;
    flight.Reset();
    flight.flight_time = c.flight_time;
    flight.takeoff_time = c.takeoff;
    flight.landing_time = c.landing;

    NMEAInfo basic;
    basic.Reset();
    basic.time = c.now;
    basic.time_available.Update(c.now);
    const unsigned day_second = unsigned(std::fmod(c.now, 86400));
    basic.date_time_utc = BrokenDateTime(c.date ? 2026 : 0, c.date ? 5 : 0,
                                         c.date ? 20 : 0, day_second / 3600,
                                         day_second / 60 % 60, day_second % 60);

    const auto t = GetStatusFlightTime(flight, basic);
    if (c.expected < 0)
      EXPECT_FALSE(t.has_value());
    else {
      ASSERT_TRUE(t.has_value());
      EXPECT_EQ(t->count(), c.expected);
    }
  }
}

TEST(AlternatesList, ButtonStates)
{
  Waypoint with(GeoPoint{Angle::Degrees(8), Angle::Degrees(47)});
  with.name = "Tuned";
  with.radio_frequency = RadioFrequency::FromKiloHertz(122475);
  Waypoint without(GeoPoint{Angle::Degrees(8.1), Angle::Degrees(47)});
  without.name = "Silent";

  GlideResult solution;
  solution.Reset();
  const AlternateList list{
    {std::make_shared<Waypoint>(with), solution},
    {std::make_shared<Waypoint>(without), solution},
  };

  using B = AlternateButtonStates;
  static const struct {
    bool empty;
    unsigned cursor;
    bool manual;
    B states;
  } cases[] = {
    {true, 0, false, {false, false, false, false, false}},
    {true, 0, true, {false, true, false, false, false}},
    {false, 0, false, {true, false, true, true, true}},
    /* no frequency: neither frequency button */
    {false, 1, true, {true, true, true, true, false}},
    {false, 2, false, {false, false, false, false, false}},  // past the end
  };

  for (const auto &c : cases)
    EXPECT_EQ(GetAlternateButtonStates(c.empty ? AlternateList{} : list,
                                       c.cursor, c.manual), c.states)
      << c.empty << " " << c.cursor << " " << c.manual;
}

TEST(AlternatesList, SelectingSlot1LeavesSlot0Alone)
{
  auto a = std::make_shared<Waypoint>(GeoPoint{Angle::Degrees(8), Angle::Degrees(47)});
  auto b = std::make_shared<Waypoint>(GeoPoint{Angle::Degrees(9), Angle::Degrees(47)});

  SelectAlternate(0, a);
  SelectAlternate(1, b);
  EXPECT_EQ(GetAlternateSlotWaypoint(0), a);
  EXPECT_EQ(GetAlternateSlotWaypoint(1), b);
  EXPECT_EQ(GetAlternateSlotMode(1), AlternateSlotMode::MANUAL);

  /* back to automatic drops the choice of that slot only */
  SelectAlternate(1, nullptr);
  EXPECT_EQ(GetAlternateSlotMode(1), AlternateSlotMode::AUTOMATIC);
  EXPECT_EQ(GetAlternateSlotWaypoint(1), nullptr);
  EXPECT_EQ(GetAlternateSlotMode(0), AlternateSlotMode::MANUAL);
  EXPECT_EQ(GetAlternateSlotWaypoint(0), a);

  SelectAlternate(0, nullptr);
}
