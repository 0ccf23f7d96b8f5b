#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/TrailRenderer.hpp"
#include "MovingMap/Projection/WindowProjection.hpp"
#include "GlideComputer/TraceRecorder.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Toolkit/Look/TrailLook.hpp"
#include "Foundation/Geo/Geodesy.hpp"

#include <gtest/gtest.h>

namespace {

const GeoPoint kCenter(Angle::Degrees(8), Angle::Degrees(47));

MoreData
Fix(double time, GeoPoint location, double vario)
{
  MoreData basic;
  basic.Reset();
  basic.time = time;
  basic.time_available.Update(time);
  basic.location = location;
  basic.location_available.Update(time);
  basic.gps_altitude = 1000;
  basic.gps_altitude_available.Update(time);
  basic.nav_altitude = 1000;
  basic.netto_vario = vario;
  basic.brutto_vario = vario;
  return basic;
}

DerivedInfo
Flying()
{
  DerivedInfo calculated;
  calculated.Reset();
  calculated.flight.flying = true;
  return calculated;
}

void
Feed(TraceRecorder &recorder, double time, GeoPoint location, double vario)
{
  ContestSettings settings;
  settings.SetDefaults();
  recorder.Update(settings, Fix(time, location, vario), Flying());
}

WindowProjection
View(PixelSize size, double scale)
{
  WindowProjection p;
  p.SetScreenSize(size);
  p.SetScreenOrigin({int(size.width / 2), int(size.height / 2)});
  p.SetGeoLocation(kCenter);
  p.SetScale(scale);
  p.UpdateScreenBounds();
  return p;
}

MapSettings::Trail
TrailSettings(std::uint8_t type, bool scaling)
{
  MapSettings::Trail t;
  t.SetDefaults();
  t.type = type;
  t.scaling_enabled = scaling;
  t.length = 3;
  t.wind_drift_enabled = false;
  return t;
}

RGB
ToRGB(Color c)
{
  return {c.RedByte(), c.GreenByte(), c.BlueByte()};
}

class TrailRender : public GLFixture {};

} // namespace

/* A climb northwards: the pixels behind the aircraft carry the colour of
   the climb rate, and a second frame of the same trace rebuilds nothing. */
TEST_F(TrailRender, ClimbColourAndNoRebuildOnSteadyFrames)
{
  TrailLook look;
  look.Initialise(0, false);
  TraceRecorder recorder(false);
  /* 0.05 px/m: 20 m per pixel; 40 fixes 100 m apart to the north */
  for (unsigned i = 0; i < 40; ++i)
    Feed(recorder, 1000 + i * 5,
         FindLatitudeLongitude(kCenter, Angle::Zero(), i * 100.), 2.0);

  const auto view = View(window_size, 0.05);
  const GeoPoint last = FindLatitudeLongitude(kCenter, Angle::Zero(), 3900.);
  const MoreData basic = Fix(1195, last, 2.0);
  const DerivedInfo calculated = Flying();
  const auto settings = TrailSettings(0, false);

  TrailRenderer renderer(look);
  Surface surface(window_size);
  renderer.Draw(surface.GetCanvas(), recorder, view, 0, false,
                view.GeoToScreen(last), basic, calculated, settings);

  const auto ramp = TrailColourRamp::FromTrace(renderer.GetVisibleTrace(),
                                               false);
  const RGB expected = ToRGB(look.colors[ramp.Index(2.0)]);
  /* 1 km north of the start, on the line */
  const PixelPoint probe = view.GeoToScreen(
    FindLatitudeLongitude(kCenter, Angle::Zero(), 1000.));
  EXPECT_TRUE(surface(probe.x, probe.y).Near(expected, 8))
    << surface(probe.x, probe.y) << " " << expected;
  /* beside it: white */
  EXPECT_EQ(surface(probe.x + 20, probe.y), kWhite);

  const auto built = renderer.GetCounters().segments_built;
  const auto copies = renderer.GetCounters().copies;
  EXPECT_GT(built, 0u);
  renderer.Draw(surface.GetCanvas(), recorder, view, 0, false,
                view.GeoToScreen(last), basic, calculated, settings);
  EXPECT_EQ(renderer.GetCounters().segments_built, built);
  EXPECT_EQ(renderer.GetCounters().copies, copies);
  EXPECT_EQ(renderer.GetCounters().appends, 0u);
  EXPECT_NO_GL_ERROR();
}

/* One fix: no segment, only the piece from it to the aircraft. */
TEST_F(TrailRender, OnePointDrawsOnlyThePieceToTheAircraft)
{
  TrailLook look;
  look.Initialise(0, false);
  TraceRecorder recorder(false);
  Feed(recorder, 1000, kCenter, 0);

  const auto view = View(window_size, 0.05);
  const GeoPoint aircraft = FindLatitudeLongitude(kCenter, Angle::Degrees(90.),
                                                  2000.);
  TrailRenderer renderer(look);
  Surface surface(window_size);
  renderer.Draw(surface.GetCanvas(), recorder, view, 0, false,
                view.GeoToScreen(aircraft), Fix(1010, aircraft, 0), Flying(),
                TrailSettings(0, false));
  EXPECT_TRUE(renderer.GetSegments().empty());
  EXPECT_EQ(renderer.GetVisibleTrace().size(), 1u);

  const PixelPoint mid = view.GeoToScreen(
    FindLatitudeLongitude(kCenter, Angle::Degrees(90.), 1000.));
  EXPECT_TRUE(surface(mid.x, mid.y).Near(ToRGB(look.colors[7]), 8))
    << surface(mid.x, mid.y);
}

/* In spline mode too the newest piece reaches the aircraft: no gap. */
TEST_F(TrailRender, SplineModeReachesTheAircraft)
{
  TrailLook look;
  look.Initialise(0, false);
  TraceRecorder recorder(false);
  for (unsigned i = 0; i < 10; ++i)
    Feed(recorder, 1000 + i * 5,
         FindLatitudeLongitude(kCenter, Angle::Zero(), i * 100.), 0);

  /* 3200 m across: spline mode */
  const auto view = View(window_size, 0.1);
  ASSERT_LE(view.GetMapScale(), 6000);
  const GeoPoint newest = FindLatitudeLongitude(kCenter, Angle::Zero(), 900.);
  const GeoPoint aircraft = FindLatitudeLongitude(newest, Angle::Degrees(90.),
                                                  100.);
  TrailRenderer renderer(look);
  Surface surface(window_size);
  renderer.Draw(surface.GetCanvas(), recorder, view, 0, false,
                view.GeoToScreen(aircraft), Fix(1050, aircraft, 0), Flying(),
                TrailSettings(0, false));
  const PixelPoint gap = view.GeoToScreen(
    FindLatitudeLongitude(newest, Angle::Degrees(90.), 50.));
  EXPECT_TRUE(surface(gap.x, gap.y).Near(ToRGB(look.colors[7]), 8))
    << surface(gap.x, gap.y);
}

/* A fix 500 km north at a 100 m map: its 32-bit pixel wraps in 16 bits;
   the line must run north to the edge and nowhere else. */
TEST_F(TrailRender, FarPointDrawsNoStrayLine)
{
  TrailLook look;
  look.Initialise(0, false);
  TraceRecorder recorder(false);
  const GeoPoint far = FindLatitudeLongitude(kCenter, Angle::Zero(), 500000.);
  Feed(recorder, 1000, kCenter, 0);
  Feed(recorder, 1100, far, 0);

  /* 320 pixels for 100 m: the far fix lies 1.6 million pixels up */
  const auto view = View(window_size, 3.2);
  TrailRenderer renderer(look);
  Surface surface(window_size);
  renderer.Draw(surface.GetCanvas(), recorder, view, 0, false,
                view.GeoToScreen(far), Fix(1100, far, 0), Flying(),
                TrailSettings(0, false));
  ASSERT_EQ(renderer.GetSegments().size(), 1u);

  const int x = int(window_size.width) / 2, y = int(window_size.height) / 2;
  const RGB colour = ToRGB(look.colors[7]);
  /* north of the first fix: the line */
  for (int yy = 5; yy < y - 4; yy += 13)
    EXPECT_TRUE(surface(x, yy).Near(colour, 8)) << yy << surface(x, yy);
  /* south of it and beside it: nothing */
  for (int yy = y + 4; yy < int(window_size.height); yy += 7)
    EXPECT_EQ(surface(x, yy), kWhite) << yy;
  for (int xx = 0; xx < int(window_size.width); xx += 9)
    if (std::abs(xx - x) > 4) {
      EXPECT_EQ(surface(xx, y / 2), kWhite) << xx;
      EXPECT_EQ(surface(xx, y + y / 2), kWhite) << xx;
    }
}

/* Every type and style draws something on a mixed climb and sink. */
TEST_F(TrailRender, EveryTypeDraws)
{
  TraceRecorder recorder(false);
  for (unsigned i = 0; i < 60; ++i)
    Feed(recorder, 1000 + i * 5,
         FindLatitudeLongitude(kCenter, Angle::Degrees(i * 12.), 500.),
         (i % 10) < 5 ? 3.0 : -2.0);

  for (unsigned type = 0; type <= 6; ++type)
    for (bool scaling : {false, true}) {
      TrailLook look;
      look.Initialise(type, scaling);
      TrailRenderer renderer(look);
      const auto view = View(window_size, 0.1);
      Surface surface(window_size);
      renderer.Draw(surface.GetCanvas(), recorder, view, 0, false,
                    view.GeoToScreen(kCenter), Fix(1300, kCenter, 0),
                    Flying(), TrailSettings(type, scaling));
      /* somewhere on the 500 m circle something is drawn */
      unsigned coloured = 0;
      for (unsigned a = 0; a < 360; a += 10) {
        const PixelPoint p = view.GeoToScreen(
          FindLatitudeLongitude(kCenter, Angle::Degrees(double(a)), 500.));
        if (surface(p.x, p.y) != kWhite)
          ++coloured;
      }
      EXPECT_GT(coloured, 6u) << "type " << type << " scaling " << scaling;
      EXPECT_NO_GL_ERROR();
    }
}
