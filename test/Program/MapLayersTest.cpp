#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "MovingMap/AirspaceFillRenderer.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/TrailRenderer.hpp"
#include "TaskGlide/AircraftState.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const std::string AIRSPACE_FILE =
  ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt";

struct RGB {
  int r, g, b;
  bool Near(RGB o, int tolerance) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
      std::abs(b - o.b) <= tolerance;
  }
};

std::ostream &
operator<<(std::ostream &os, RGB c)
{
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

struct Frame {
  PixelSize size;
  std::vector<std::uint8_t> rgb;

  RGB operator()(PixelPoint p) const {
    if (p.x < 0 || p.y < 0 || unsigned(p.x) >= size.width ||
        unsigned(p.y) >= size.height)
      return {-1, -1, -1};
    const std::uint8_t *q = &rgb[(std::size_t(p.y) * size.width + p.x) * 3];
    return {q[0], q[1], q[2]};
  }
};

AircraftState
LevelAt(const GeoPoint &p, double altitude)
{
  AircraftState s;
  s.Reset();
  s.location = p;
  s.altitude = altitude;
  s.flying = true;
  return s;
}

struct Target {
  std::string name;
  GeoPoint centre;
};

/**
 * A warned airspace containing 1000 to 1400 m at its centre, whose
 * centre lies at least 3 km inside, with its west approach outside.
 */
Target
FindTarget()
{
  Airspaces airspaces;
  NullOperationEnvironment env;
  ReadAirspaceFileWithProgress(airspaces, Path(AIRSPACE_FILE.c_str()), env);
  airspaces.Optimise();

  AirspaceWarningConfig config;
  config.SetDefaults();
  const AirspaceWarningManager manager(config, airspaces);

  std::vector<Target> candidates;
  for (const Airspace &value : airspaces.QueryAll()) {
    const auto &a = value.GetAirspace();
    if (!a.IsActive() || !manager.IsClassWarningEnabled(a))
      continue;
    const GeoPoint c = a.GetCenter();
    if (!a.Inside(LevelAt(c, 1000)) || !a.Inside(LevelAt(c, 1400)))
      continue;
    bool deep = true;
    for (double b = 0; b < 360; b += 45)
      deep = deep && a.Inside(GeoVector(3000, Angle::Degrees(b)).EndPoint(c));
    const GeoPoint start = GeoVector(6000, Angle::Degrees(270)).EndPoint(c);
    if (!deep || a.Inside(start))
      continue;
    candidates.push_back({a.GetName(), c});
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Target &a, const Target &b) { return a.name < b.name; });
  return candidates.empty() ? Target{} : candidates.front();
}

/** Sends a fix every 2 s and waits until it has been calculated. */

/** Pixels of interest, found on the UI thread from the map's own state. */
struct Probes {
  PixelPoint trail, fill, border;
  RGB trail_colour, fill_colour, border_colour;
  bool ok = false;
};

Probes
FindProbes(E2E::Program &program, const std::string &name)
{
  Probes p;
  program.OnUI([&]{
    GlueMapWindow *map = GetMainWindow()->GetMap();
    TrailRenderer *trail = map->GetTrailRenderer();
    if (trail == nullptr || trail->GetVisibleTrace().size() < 8)
      return;

    const PixelRect rc = map->GetPosition();
    const WindowProjection &projection = map->GetRenderProjection();
    auto pixel = [&](GeoPoint g) {
      const PixelPoint s = projection.GeoToScreen(g);
      return PixelPoint{rc.left + s.x, rc.top + s.y};
    };

    /* from the fifth newest trace point back, the first one well clear
       of the aircraft symbol drawn over the newest part of the trail */
    const auto &trace = trail->GetVisibleTrace();
    const PixelPoint aircraft_pixel = pixel(GetUIBlackboard().Basic().location);
    std::size_t index = trace.size() - 5;
    while (index > 0) {
      const PixelPoint d = pixel(trace[index].location) - aircraft_pixel;
      if (d.x * d.x + d.y * d.y >= 60 * 60)
        break;
      --index;
    }
    const TracePoint &point = trace[index];
    const auto ramp = TrailColourRamp::FromTrace(trace, false);
    const Color c = map->GetTrailLook().colors[ramp.Index(point.vario / 256.)];
    p.trail = pixel(point.location);
    p.trail_colour = {c.RedByte(), c.GreenByte(), c.BlueByte()};

    const AbstractAirspace *airspace = nullptr;
    for (const Airspace &a : data_components->airspaces->QueryAll())
      if (a.GetAirspace().GetName() == name)
        airspace = &a.GetAirspace();
    if (airspace == nullptr)
      return;

    const GeoPoint aircraft = GetUIBlackboard().Basic().location;
    /* 30 pixels south of the aircraft: off the trail, inside */
    p.fill = pixel(aircraft);
    p.fill.y += 30;

    /* the border to the north, by bisection */
    double inside = 0, outside = 200000;
    while (outside - inside > 1) {
      const double d = (inside + outside) / 2;
      if (airspace->Inside(GeoVector(d, Angle::Zero()).EndPoint(aircraft)))
        inside = d;
      else
        outside = d;
    }
    p.border = pixel(GeoVector(inside, Angle::Zero()).EndPoint(aircraft));

    const unsigned i = GetAirspaceEntryIndex(*airspace,
      map->GetBlackboard().GetMapSettings().airspace);
    const auto &look = map->GetAirspaceLook().classes[i];
    p.fill_colour = {look.fill_color.RedByte(), look.fill_color.GreenByte(),
                     look.fill_color.BlueByte()};
    p.border_colour = {look.border_pen.color.RedByte(),
                       look.border_pen.color.GreenByte(),
                       look.border_pen.color.BlueByte()};
    p.ok = true;
  });
  return p;
}

Frame
Redraw(E2E::Program &program)
{
  program.OnUI([]{ GetMainWindow()->GetMap()->FullRedraw(); });
  Frame f;
  f.rgb = program.ReadFrame(f.size);
  return f;
}

} // namespace

/* Fixes over TCP into a warned airspace: the trail behind the aircraft
   has the colour of its climb, the airspace around it its border and
   fill, and after acknowledging the warning the fill is gone. */
TEST(Program, MapShowsTrailAndAirspaceFill)
{
  const Target target = FindTarget();
  ASSERT_FALSE(target.name.empty()) << "no airspace to fly into";

  E2E::Program program;
  program.Profile("UTCOffsetSigned", "0");
  program.Profile("LocalTimeSource", "0");
  program.Profile("AirspaceWarn", "1");
  /* the map alone: no warning pop-up over it */
  program.Profile("AirspaceWarnDialog", "0");
  program.AddFile(AIRSPACE_FILE, "", "germany.txt");
  program.Profile("AdditionalAirspaceFile", program.DataPath() + "/germany.txt");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  /* east from 6 km west of the centre, climbing 1 m/s, at 40 m/s */
  GeoPoint location = GeoVector(6000, Angle::Degrees(270)).EndPoint(target.centre);
  double altitude = 1100;
  unsigned time = 11 * 3600;
  E2E::IgcFix storage{}, *previous = nullptr;
  for (unsigned i = 0; i < 75; ++i) {
    ASSERT_TRUE(E2E::SendFix(program, location, altitude, time, previous, storage))
      << "fix at " << time << " s never calculated";
    location = GeoVector(80, Angle::Degrees(90)).EndPoint(location);
    altitude += 2;
    time += 2;
  }

  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool inside = false;
    program.OnUI([&]{
      if (const auto *warnings = GetAirspaceWarnings()) {
        const ProtectedAirspaceWarningManager::Lease lease(*warnings);
        for (const auto &w : *lease)
          if (w.GetAirspace().GetName() == target.name &&
              w.GetState() == AirspaceWarning::INSIDE)
            inside = true;
      }
    });
    return inside;
  }, 10s)) << target.name << "\n" << program.Log();

  /* the map at 5 km, so that the border to the north shows */
  program.OnUI([]{ GetMainWindow()->GetMap()->SetMapScaleNow(5000); });
  Redraw(program);
  const Probes probes = FindProbes(program, target.name);
  ASSERT_TRUE(probes.ok);
  const Frame frame = Redraw(program);

  EXPECT_TRUE(frame(probes.trail).Near(probes.trail_colour, 12))
    << frame(probes.trail) << " " << probes.trail_colour;

  const RGB filled = frame(probes.fill);
  /* some pixel within 2 of the border has the border colour */
  bool border = false;
  for (int dy = -3; dy <= 3 && !border; ++dy)
    border = frame({probes.border.x, probes.border.y + dy})
      .Near(probes.border_colour, 12);
  EXPECT_TRUE(border) << probes.border.x << "," << probes.border.y << " "
                      << frame(probes.border) << " " << probes.border_colour;

  /* acknowledged: the fill is gone, the border stays */
  program.OnUI([&]{
    if (auto *warnings = GetAirspaceWarnings()) {
      ProtectedAirspaceWarningManager::ExclusiveLease lease(*warnings);
      for (const Airspace &a : data_components->airspaces->QueryAll())
        if (a.GetAirspace().GetName() == target.name)
          lease->Acknowledge(a.GetAirspace());
    }
  });
  const Frame after = Redraw(program);
  const RGB bare = after(probes.fill);
  EXPECT_FALSE(filled.Near(bare, 4)) << filled << " " << bare;
  /* the fill was the class colour at 90/255 over what is left now */
  auto mix = [](int top, int bottom) { return (top * 90 + bottom * 165) / 255; };
  const RGB expected{mix(probes.fill_colour.r, bare.r),
                     mix(probes.fill_colour.g, bare.g),
                     mix(probes.fill_colour.b, bare.b)};
  EXPECT_TRUE(filled.Near(expected, 6)) << filled << " " << expected;

  bool border_after = false;
  for (int dy = -3; dy <= 3 && !border_after; ++dy)
    border_after = after({probes.border.x, probes.border.y + dy})
      .Near(probes.border_colour, 12);
  EXPECT_TRUE(border_after) << probes.border.x << "," << probes.border.y << " "
                            << after(probes.border) << " " << probes.border_colour;

  EXPECT_EQ(program.Stop(), 0);
}
