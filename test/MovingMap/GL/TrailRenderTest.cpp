#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/TrailRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "GlideComputer/TraceRecorder.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Look/TrailLook.hpp"
#include "Foundation/Geo/Geodesy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>
#include <set>
#include <string>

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

/* The position lost: the map's aircraft point is no place (the map
   passes its corner), and no piece leads to it. */
TEST_F(TrailRender, LostPositionDrawsNoPieceToTheAircraft)
{
  TrailLook look;
  look.Initialise(0, false);
  TraceRecorder recorder(false);
  Feed(recorder, 1000, kCenter, 0);

  const auto view = View(window_size, 0.05);
  MoreData lost = Fix(1010, kCenter, 0);
  lost.location_available.Clear();
  TrailRenderer renderer(look);
  Surface surface(window_size);
  renderer.Draw(surface.GetCanvas(), recorder, view, 0, false, {0, 0}, lost,
                Flying(), TrailSettings(0, false));

  /* half way from the fix to the corner: nothing */
  const PixelPoint fix = view.GeoToScreen(kCenter);
  for (int i = 1; i < 8; ++i) {
    const int x = fix.x * i / 8, y = fix.y * i / 8;
    EXPECT_EQ(surface(x, y), kWhite) << x << "," << y;
  }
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

namespace {

struct IgcB {
  unsigned time;
  GeoPoint location;
  int altitude;
};

/* the B records of an IGC file: time, position and GPS altitude */
std::vector<IgcB>
ReadB(const char *path)
{
  std::vector<IgcB> out;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.size() < 35 || line[0] != 'B')
      continue;
    auto num = [&](std::size_t at, std::size_t n) {
      return std::stoi(line.substr(at, n));
    };
    const unsigned t = num(1, 2) * 3600 + num(3, 2) * 60 + num(5, 2);
    double lat = num(7, 2) + num(9, 5) / 60000.;
    if (line[14] == 'S')
      lat = -lat;
    double lon = num(15, 3) + num(18, 5) / 60000.;
    if (line[23] == 'W')
      lon = -lon;
    out.push_back({t, GeoPoint(Angle::Degrees(lon), Angle::Degrees(lat)),
                   num(30, 5)});
  }
  return out;
}

/* the fixes [from, until) into @p recorder as a glider's in flight, the
   climb since the fix before as its vario */
void
FeedFlight(TraceRecorder &recorder, const std::vector<IgcB> &fixes,
           std::size_t from, std::size_t until)
{
  ContestSettings contest;
  contest.SetDefaults();
  contest.enable = false;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < until; ++i) {
    const auto &f = fixes[i];
    const unsigned dt = std::max(1u, f.time - fixes[i - 1].time);
    const double vario = double(f.altitude - fixes[i - 1].altitude) / dt;
    MoreData basic = Fix(f.time, f.location, vario);
    basic.gps_altitude = basic.nav_altitude = f.altitude;
    recorder.Update(contest, basic, Flying());
    recorder.AddVarioSample(f.time, vario);
  }
}

/* the whole frame buffer, bottom row first */
std::vector<uint32_t>
ReadAllPixels(PixelSize size)
{
  std::vector<uint32_t> pixels(std::size_t(size.width) * size.height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, GLsizei(size.width), GLsizei(size.height),
               GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

/* more than a few pixels of @p a are drawn (not white), and @p b has
   exactly its pixels */
void
ExpectSamePixels(const std::vector<uint32_t> &a,
                 const std::vector<uint32_t> &b)
{
  std::size_t drawn = 0, different = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    drawn += (a[i] & 0xffffff) != 0xffffff;
    different += a[i] != b[i];
  }
  EXPECT_GT(drawn, 30u);
  EXPECT_EQ(different, 0u) << "of " << drawn;
}

} // namespace

/* A real flight replayed into the recorder draws in every trail type,
   with and without scaled widths, in several of the trail's colours. */
TEST_F(TrailRender, ReplayedFlightInEveryTypeAndStyle)
{
  const auto fixes = ReadB(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC");
  ASSERT_GT(fixes.size(), 1000u);

  TraceRecorder recorder(false);
  const std::size_t n = std::min<std::size_t>(fixes.size(), 3000);
  FeedFlight(recorder, fixes, 1, n);

  const auto &last = fixes[n - 1];
  for (unsigned type = 0; type <= 6; ++type)
    for (bool scaling : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " scaling "
                                      << scaling);
      TrailLook look;
      look.Initialise(type, scaling);
      TrailRenderer renderer(look);
      WindowProjection view;
      view.SetScreenSize(window_size);
      view.SetScreenOrigin({int(window_size.width / 2),
                            int(window_size.height / 2)});
      view.SetGeoLocation(last.location);
      view.SetScaleToRadius(5000);
      view.UpdateScreenBounds();

      Surface surface(window_size);
      renderer.Draw(surface.GetCanvas(), recorder, view, last.time - 3600.,
                    false, view.GeoToScreen(last.location),
                    Fix(last.time, last.location, 0), Flying(),
                    TrailSettings(type, scaling));
      EXPECT_NO_GL_ERROR();

      std::set<unsigned> colours;
      unsigned drawn = 0;
      for (unsigned y = 0; y < window_size.height; y += 2)
        for (unsigned x = 0; x < window_size.width; x += 2) {
          const RGB c = surface(int(x), int(y));
          if (c == kWhite)
            continue;
          ++drawn;
          for (unsigned i = 0; i < TrailLook::NUMSNAILCOLORS; ++i)
            if (c == ToRGB(look.colors[i]))
              colours.insert(i);
        }
      EXPECT_GT(drawn, 30u);
      EXPECT_GE(colours.size(), 3u);
    }
}

/* Above a 6000 m map scale: straight segments, no ribbon. */
TEST_F(TrailRender, NoSplineAboveSixKilometres)
{
  TrailLook look;
  look.Initialise(0, true);
  TraceRecorder recorder(false);
  for (unsigned i = 0; i < 20; ++i)
    Feed(recorder, 1000 + i * 5,
         FindLatitudeLongitude(kCenter, Angle::Degrees(i * 30.), 300.), 1.0);

  struct Case {
    double map_scale;
    std::size_t points_per_segment;
  };
  for (const Case c : {Case{2000, 5}, Case{10000, 2}}) {
    WindowProjection view;
    view.SetScreenSize(window_size);
    view.SetScreenOrigin({int(window_size.width / 2),
                          int(window_size.height / 2)});
    view.SetGeoLocation(kCenter);
    /* the map scale is an eighth of the smaller side */
    view.SetScale(std::min(window_size.width, window_size.height) / 8. /
                  c.map_scale);
    view.UpdateScreenBounds();
    ASSERT_NEAR(view.GetMapScale(), c.map_scale, 1);

    TrailRenderer renderer(look);
    Surface surface(window_size);
    renderer.Draw(surface.GetCanvas(), recorder, view, 0, false,
                  view.GeoToScreen(kCenter), Fix(1100, kCenter, 1.0),
                  Flying(), TrailSettings(0, true));
    ASSERT_FALSE(renderer.GetSegments().empty());
    for (const auto &segment : renderer.GetSegments()) {
      std::size_t points = 0;
      for (const auto &run : segment.runs)
        points += run.points.size();
      /* one colour: one run per segment */
      EXPECT_EQ(segment.runs.size(), 1u) << c.map_scale;
      EXPECT_EQ(points, c.points_per_segment) << c.map_scale;
    }
  }
}

/* The segments of a run's colours batched into one call per pen width
   give exactly the pixels of one call per colour run, in every type and
   style and with crossing circles of a real flight, also when the
   ribbons' vertices take several calls. */
TEST_F(TrailRender, BatchedEqualsOneCallPerRun)
{
  const auto fixes = ReadB(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC");
  ASSERT_GT(fixes.size(), 1000u);

  TraceRecorder recorder(false);
  const std::size_t n = std::min<std::size_t>(fixes.size(), 3000);
  FeedFlight(recorder, fixes, 1, n);
  const auto &last = fixes[n - 1];

  auto read_all = [this]() { return ReadAllPixels(window_size); };

  for (double map_scale : {1500., 5000., 20000.})
    for (unsigned type = 0; type <= 6; ++type)
      for (bool scaling : {false, true}) {
        SCOPED_TRACE(testing::Message() << "scale " << map_scale << " type "
                                        << type << " scaling " << scaling);
        TrailLook look;
        look.Initialise(type, scaling);
        WindowProjection view;
        view.SetScreenSize(window_size);
        view.SetScreenOrigin({int(window_size.width / 2),
                              int(window_size.height / 2)});
        view.SetGeoLocation(last.location);
        view.SetScaleToRadius(map_scale);
        view.UpdateScreenBounds();

        /* one call per run, batched, and batched through a buffer of a
           few vertices that the ribbons fill many times over */
        struct Path {
          bool batching;
          std::size_t capacity;
        };
        constexpr Path paths[] = {{false, 0x10000}, {true, 0x10000}, {true, 10}};
        std::vector<uint32_t> images[std::size(paths)];
        for (std::size_t k = 0; k < std::size(paths); ++k) {
          TrailRenderer renderer(look);
          renderer.SetBatching(paths[k].batching);
          renderer.SetRibbonCapacity(paths[k].capacity);
          Surface surface(window_size);
          renderer.Draw(surface.GetCanvas(), recorder, view,
                        last.time - 3600., false,
                        view.GeoToScreen(last.location),
                        Fix(last.time, last.location, 0), Flying(),
                        TrailSettings(type, scaling));
          EXPECT_NO_GL_ERROR();
          images[k] = read_all();
        }

        for (std::size_t k = 1; k < std::size(paths); ++k) {
          SCOPED_TRACE(testing::Message() << "capacity "
                                          << paths[k].capacity);
          ExpectSamePixels(images[0], images[k]);
        }
      }
}

/* A renderer kept from frame to frame, as on a moving map, takes again
   the segments whose points and samples stay the same, and gives the
   pixels of a new renderer in every frame: after small and large pans,
   new fixes, a later start of the trail, another type and another
   scale; also with the small trace of a slow device, which drops points
   and climb samples of the trail as new ones come. */
TEST_F(TrailRender, MovingViewEqualsNewRenderer)
{
  const auto fixes = ReadB(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC");
  ASSERT_GT(fixes.size(), 2100u);

  for (const bool slow : {false, true}) {
  SCOPED_TRACE(slow ? "slow device" : "full trace");
  TraceRecorder recorder(slow);
  std::size_t fed = 1;
  auto feed = [&](std::size_t until) {
    if (until > fed) {
      FeedFlight(recorder, fixes, fed, until);
      fed = until;
    }
  };

  auto read_all = [this]() { return ReadAllPixels(window_size); };

  TrailLook look;
  look.Initialise(0, true);

  struct Step {
    const char *what;
    double radius;
    /* metres north of the last fix */
    double pan_m;
    std::size_t feed_until;
    /* seconds of trail before the last fix */
    double length_s;
    std::uint8_t type;
    /* segments the kept renderer takes again */
    bool reuses;
  };
  /* splines at 1500 m, lines at 20 km */
  constexpr Step steps[] = {
    {"first", 1500, 0, 2000, 3600, 0, false},
    {"pan", 1500, 40, 2000, 3600, 0, true},
    {"pan again", 1500, 80, 2000, 3600, 0, true},
    {"large pan", 1500, 3000, 2000, 3600, 0, true},
    {"new fixes and pan", 1500, 3040, 2030, 3600, 0, true},
    {"later start", 1500, 3080, 2030, 3000, 0, true},
    {"altitude", 1500, 3080, 2030, 3000, 2, false},
    {"altitude, pan", 1500, 3120, 2030, 3000, 2, true},
    {"lines", 20000, 0, 2030, 3000, 0, false},
    {"lines, pan", 20000, 500, 2030, 3000, 0, true},
    {"lines, new fixes and pan", 20000, 1000, 2100, 3000, 0, false},
    {"long trail", 20000, 1000, 2100, 9000, 0, false},
    {"long trail, new fixes and pan", 20000, 1500, 2200, 9000, 0, false},
    {"long trail, a new fix and pan", 20000, 1600, 2202, 9000, 0, false},
  };
  TrailRenderer kept(look);
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    feed(step.feed_until);
    const auto &last = fixes[fed - 1];
    WindowProjection view;
    view.SetScreenSize(window_size);
    view.SetScreenOrigin({int(window_size.width / 2),
                          int(window_size.height / 2)});
    view.SetGeoLocation(FindLatitudeLongitude(last.location, Angle::Zero(),
                                              step.pan_m));
    view.SetScaleToRadius(step.radius);
    view.UpdateScreenBounds();

    std::vector<uint32_t> images[2];
    unsigned built[2];
    for (unsigned k = 0; k < 2; ++k) {
      TrailRenderer fresh(look);
      TrailRenderer &renderer = k == 0 ? fresh : kept;
      const unsigned before = renderer.GetCounters().segments_built;
      Surface surface(window_size);
      renderer.Draw(surface.GetCanvas(), recorder, view,
                    last.time - step.length_s, false,
                    view.GeoToScreen(last.location),
                    Fix(last.time, last.location, 0), Flying(),
                    TrailSettings(step.type, true));
      EXPECT_NO_GL_ERROR();
      images[k] = read_all();
      built[k] = renderer.GetCounters().segments_built - before;
    }

    if (step.reuses) {
      EXPECT_LT(built[1], built[0] / 2);
    }
    ExpectSamePixels(images[0], images[1]);
  }
  }
}

/* A kept renderer draws a frame it drew before again from the calls it
   kept, and anew whatever changed since: new fixes (the view stays, as
   on a panned map, while the trail's start moves on), the look made for
   another style, a view a pixel over; its pixels are those of a new
   renderer every time, with ribbons and with lines. */
TEST_F(TrailRender, RepeatedFrameIsReplayedUntilSomethingChanges)
{
  const auto fixes = ReadB(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC");
  ASSERT_GT(fixes.size(), 2100u);

  for (const double radius : {1500., 20000.}) {
    SCOPED_TRACE(radius);
    TraceRecorder recorder(false);
    std::size_t fed = 1;
    TrailLook look;
    TrailRenderer kept(look);

    struct Step {
      const char *what;
      std::size_t feed_until;
      bool scaling;
      int shift_px;
      bool replays;
    };
    constexpr Step steps[] = {
      {"first", 2000, true, 0, false},
      {"again", 2000, true, 0, true},
      {"a new fix", 2001, true, 0, false},
      {"a new fix, again", 2001, true, 0, true},
      {"a minute of fixes", 2061, true, 0, false},
      {"other look", 2061, false, 0, false},
      {"a pixel over", 2061, false, 1, false},
      {"a pixel over, again", 2061, false, 1, true},
    };
    for (const Step &step : steps) {
      SCOPED_TRACE(step.what);
      if (step.feed_until > fed) {
        FeedFlight(recorder, fixes, fed, step.feed_until);
        fed = step.feed_until;
      }
      look.Initialise(0, step.scaling);
      const auto &last = fixes[fed - 1];
      WindowProjection view;
      view.SetScreenSize(window_size);
      view.SetScreenOrigin({int(window_size.width / 2) + step.shift_px,
                            int(window_size.height / 2)});
      view.SetGeoLocation(fixes[1999].location);
      view.SetScaleToRadius(radius);
      view.UpdateScreenBounds();

      std::vector<uint32_t> images[2];
      unsigned replays = 0;
      for (unsigned k = 0; k < 2; ++k) {
        TrailRenderer fresh(look);
        TrailRenderer &renderer = k == 0 ? fresh : kept;
        const unsigned before = renderer.GetCounters().replays;
        Surface surface(window_size);
        renderer.Draw(surface.GetCanvas(), recorder, view, last.time - 3600.,
                      false, view.GeoToScreen(last.location),
                      Fix(last.time, last.location, 0), Flying(),
                      TrailSettings(0, step.scaling));
        EXPECT_NO_GL_ERROR();
        images[k] = ReadAllPixels(window_size);
        replays = renderer.GetCounters().replays - before;
      }

      EXPECT_EQ(replays, step.replays ? 1u : 0u);
      ExpectSamePixels(images[0], images[1]);
    }
  }
}
