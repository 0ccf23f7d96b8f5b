#include "support/ProgramHarness.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "Shell/UIState.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Seen {
  DerivedInfo calculated;
  DisplayMode display_mode;
};

bool
Read(E2E::Program &program, Seen &s)
{
  return program.OnUI([&]{
    s.calculated = GetUIBlackboard().Calculated();
    s.display_mode = GetUIState().display_mode;
  });
}

/**
 * A glider in a steady wind, reported by a GPS every 2 s: RMC and GGA
 * only, each fix sent once the calculated record has caught up with the
 * one before.
 */
class WindyFlight {
  E2E::Program &program;
  const SpeedVector wind;
  static constexpr double airspeed = 25, step = 2;

  GeoPoint location = GeoPoint::FromDegrees(7.5, 46.5);
  Angle heading = Angle::Zero();
  double altitude = 1200;
  unsigned time = 10 * 3600;
  E2E::IgcFix last{};
  bool have_last = false;

public:
  WindyFlight(E2E::Program &_program, SpeedVector _wind)
    :program(_program), wind(_wind) {}

  /** @p fixes at @p turn deg/s, climbing by @p climb m/s. */
  void Fly(unsigned fixes, double turn, double climb) {
    for (unsigned i = 0; i < fixes; ++i) {
      /* the air moves the glider in small steps; the GPS sees the
         positions every 2 s */
      for (unsigned j = 0; j < 10; ++j) {
        heading = (heading + Angle::Degrees(turn * step / 10)).AsBearing();
        const double x = airspeed * heading.sin() - wind.norm * wind.bearing.sin();
        const double y = airspeed * heading.cos() - wind.norm * wind.bearing.cos();
        location = GeoVector(std::hypot(x, y) * step / 10,
                             Angle::Radians(std::atan2(x, y)).AsBearing())
          .EndPoint(location);
      }
      altitude += climb * step;
      time += unsigned(step);

      E2E::IgcFix fix{time, location.latitude.Degrees(),
                      location.longitude.Degrees(),
                      int(altitude), int(altitude), true};
      const auto sentences = E2E::FixSentences(fix, have_last ? &last : nullptr,
                                               "040516");
      /* GPS sentences only: no barometric altitude */
      ASSERT_TRUE(program.SendNMEA(sentences[0]));
      ASSERT_TRUE(program.SendNMEA(sentences[1]));
      last = fix;
      have_last = true;

      ASSERT_TRUE(E2E::Program::WaitFor([&]{
        Seen s;
        if (!Read(program, s) || !s.calculated.date_time_local_available)
          return false;
        const auto &t = s.calculated.date_time_local;
        return unsigned(t.hour * 3600 + t.minute * 60 + t.second) == time;
      }, 20s)) << "fix at " << time << " s never calculated";
    }
  }
};

} // namespace

TEST(Program, CirclesInAWindSetCirclingWindAndDisplayMode)
{
  E2E::Program program;
  program.ProfileUtc();
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  const SpeedVector wind(Angle::Degrees(270), 10);
  WindyFlight flight(program, wind);

  /* straight and level, airborne after 10 s */
  flight.Fly(8, 0, 0);
  Seen s;
  ASSERT_TRUE(Read(program, s));
  EXPECT_TRUE(s.calculated.flight.flying);
  EXPECT_FALSE(s.calculated.circling.circling);
  EXPECT_NE(s.display_mode, DisplayMode::CIRCLING);

  /* a minute of circles at 15 deg/s, 12 fixes a circle */
  flight.Fly(30, 15, 1.5);
  ASSERT_TRUE(Read(program, s));
  EXPECT_TRUE(s.calculated.circling.circling);
  EXPECT_EQ(s.display_mode, DisplayMode::CIRCLING);
  ASSERT_TRUE(s.calculated.estimated_wind_available);
  ASSERT_TRUE(s.calculated.wind_available);
  EXPECT_EQ(s.calculated.wind_source, DerivedInfo::WindSource::CIRCLING);
  EXPECT_NEAR(s.calculated.wind.norm, wind.norm, 1);
  EXPECT_LT(std::fabs((s.calculated.wind.bearing - wind.bearing).AsDelta().Degrees()), 10)
    << s.calculated.wind.bearing.Degrees();

  /* straight again: back to cruise 10 s after the turn rate has settled */
  flight.Fly(13, 0, -1);
  ASSERT_TRUE(Read(program, s));
  EXPECT_FALSE(s.calculated.circling.circling);
  EXPECT_NE(s.display_mode, DisplayMode::CIRCLING);
  EXPECT_TRUE(s.calculated.last_thermal.IsDefined());

  EXPECT_EQ(program.Stop(), 0);
}
