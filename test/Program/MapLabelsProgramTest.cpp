#include "support/ProgramHarness.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Text/TextAtlas.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const GeoPoint kField = GeoPoint::FromDegrees(14.30, 48.30);

} // namespace

/* The running program's map draws the waypoint labels through the text
   atlas: a redraw fills the atlas with the texts, and the frame of that
   redraw shows dark text pixels to the right of the field. */
TEST(Program, MapDrawsWaypointLabelsFromTheAtlas)
{
  E2E::Program program;
  program.ProfileUtc();
  std::ofstream(program.DataPath() + "/field.cup")
    << "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
       "\"Feldhausen\",FELD,AT,4818.000N,01418.000E,300.0m,2,090,800m,,\n";
  program.Profile("WPFileList", program.DataPath() + "/field.cup");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  /* 3 km west of the field */
  const GeoPoint aircraft =
    GeoVector(3000, Angle::Degrees(270)).EndPoint(kField);
  E2E::IgcFix storage{}, *previous = nullptr;
  unsigned time = 11 * 3600;
  PixelPoint field{-1, -1};
  unsigned entries = 0;
  PixelSize size;
  std::vector<std::uint8_t> rgb;
  /* the frame, the field's place and the atlas of one and the same paint
     (not of one before it, nor of the warm-up's white ones) */
  auto drawn = [&] {
    EXPECT_TRUE(E2E::SendFix(program, aircraft, 1000, time, previous,
                             storage)) << program.Log();
    time += 2;
    program.OnUI([&] {
      GlueMapWindow *map = GetMainWindow()->GetMap();
      entries = 0;
      rgb.clear();
      if (map->IsWarmingUp())
        return;
      map->FullRedraw();
      TextAtlas::Clear();
      rgb = E2E::PaintFrame(size);
      field = map->VisibleProjection().GeoToScreen(kField) +
        map->GetTopLeft();
      entries = TextAtlas::CountEntries();
    });
    return entries > 0;
  };
  ASSERT_TRUE(E2E::Program::WaitFor(drawn, 30s)) << program.Log();

  ASSERT_FALSE(rgb.empty());
  unsigned dark = 0;
  for (int y = field.y - 10; y <= field.y + 30; ++y)
    for (int x = field.x + 12; x <= field.x + 120; ++x) {
      if (x < 0 || y < 0 || unsigned(x) >= size.width ||
          unsigned(y) >= size.height)
        continue;
      const std::uint8_t *p = &rgb[(std::size_t(y) * size.width + x) * 3];
      dark += p[0] < 60 && p[1] < 60 && p[2] < 60;
    }
  EXPECT_GT(dark, 20u) << "at " << field.x << "," << field.y;
}
