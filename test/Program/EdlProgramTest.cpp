#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "support/FakeHttpServer.hpp"
#include "Weather/EDL/MbTilesFixture.hpp"
#include "Weather/EDL/Listener.hpp"
#include "Weather/EDL/Overlay.hpp"
#include "Weather/EDL/EDLState.hpp"
#include "Weather/EDL/VerticalSpeed.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Weather/ControlsWidget.hpp"
#include "Shell/PopupMessage.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

using namespace std::chrono_literals;

using E2E::PopupText;

namespace {

constexpr const char *EDL_PATH = "/mbtiles/extract_mbtiles_from_date.php";

/** The service's answer: zoom 6 tiles around the fix, opaque black, which
    means +5 m/s. */
std::string
MakeEdlFile(GeoPoint where)
{
  TestUtil::TempDir dir{"edl-e2e"};
  std::vector<EdlFixture::Tile> tiles;
  const auto key = EDL::TileForLocation(where, 6);
  const auto tile = EdlFixture::SolidTile(16, {0, 0, 0, 255});
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      tiles.push_back({6, key.column + dx, key.tms_row + dy, tile});
  const auto path = dir.Get() / "edl.mbtiles";
  EdlFixture::WriteMbTiles(path, tiles, 4, 6);
  return TestUtil::ReadFile(path);
}

/** Holds the server's answers while closed. */
class Gate {
  std::mutex mutex;
  std::condition_variable cond;
  bool closed = false;

public:
  void Close() {
    const std::lock_guard lock{mutex};
    closed = true;
  }

  void Open() {
    {
      const std::lock_guard lock{mutex};
      closed = false;
    }
    cond.notify_all();
  }

  void Pass() {
    std::unique_lock lock{mutex};
    cond.wait_for(lock, 60s, [this]{ return !closed; });
  }
};

bool
HasTarget(const FakeHttpServer &server, const std::string &query)
{
  for (const auto &r : server.GetRequests())
    if (r.target == std::string{EDL_PATH} + query)
      return true;
  return false;
}

/** The share of near-black pixels in the map's part of the frame. */
double
DarkShare(E2E::Program &program)
{
  PixelSize size;
  const auto frame = program.ReadFrame(size);
  if (frame.empty())
    return 0;
  unsigned dark = 0;
  for (std::size_t i = 0; i + 2 < frame.size(); i += 3)
    dark += frame[i] < 40 && frame[i + 1] < 40 && frame[i + 2] < 40;
  return double(dark) / (frame.size() / 3);
}

std::string
OverlayLabel(E2E::Program &program)
{
  std::string label;
  program.OnUI([&] {
    auto *main = GetMainWindow();
    auto *map = main != nullptr ? main->GetMap() : nullptr;
    if (map == nullptr)
      return;
    if (auto *edl = dynamic_cast<const EdlMbTilesOverlay *>(map->GetCurrentOverlay()))
      label = edl->GetLabel();
  });
  return label;
}

} // namespace

TEST(ProgramEdl, AnEdlPageFetchesTheNextHourAndShowsTheLiftAtTheAircraft)
{
  const GeoPoint where = GeoPoint::FromDegrees(8.5555, 47.4582);
  const std::string file = MakeEdlFile(where);

  Gate gate;
  FakeHttpServer server;
  server.Route(EDL_PATH, [&](const FakeHttpServer::Request &) {
    gate.Pass();
    return FakeHttpServer::Response{.body = file};
  });

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("EdlApiUrl", server.Url(EDL_PATH));
  program.Profile("EdlAutoUpdate", "1");
  /* the first page: the map alone with the EDL overlay at 700 hPa */
  program.Profile("Page0Layout", "1");
  program.Profile("Page0InfoBoxMode", "0");
  program.Profile("Page0InfoBoxPanel", "0");
  program.Profile("Page0Main", "0");
  program.Profile("Page0Bottom", "2");
  program.Profile("Page0Overlay", "2");
  program.Profile("Page0EdlTime", "-1");
  program.Profile("Page0EdlIsobar", "70000");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();
  const double dark_before = DarkShare(program);

  /* the controls bar stands under the map */
  bool bar = false;
  program.OnUI([&]{
    auto *main = GetMainWindow();
    bar = main != nullptr &&
      dynamic_cast<WeatherMapOverlay::ControlsWidget *>(main->GetBottomWidget()) != nullptr;
  });
  EXPECT_TRUE(bar);

  /* 13:20 UTC on 1 May 2024: the next full hour is 14:00 */
  const E2E::IgcFix fix{.time = 13 * 3600 + 20 * 60, .latitude = 47.4582,
                        .longitude = 8.5555, .pressure_altitude = 1500,
                        .gps_altitude = 1500, .valid = true};
  for (const auto &sentence : E2E::FixSentences(fix, nullptr, "010524"))
    ASSERT_TRUE(program.SendNMEA(sentence));

  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return HasTarget(server, "?fdate=2024-05-01+14:00:00&isobare=70000");
  }, 30s)) << program.Log();

  /* the file is stored under its hour and level and put on the map with
     the vertical speed under the aircraft */
  const auto cache = std::filesystem::path{program.DataPath()} / "weather" /
    "edl" / "mbtiles";
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return std::filesystem::exists(cache / "20240501_140000_70000.mbtiles");
  }, 20s));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return OverlayLabel(program).find("+5.0 m/s") != std::string::npos;
  }, 20s)) << OverlayLabel(program) << "\n" << program.Log();
  const std::string label = OverlayLabel(program);
  EXPECT_EQ(label.rfind("EDL 14:00 700 hPa ", 0), 0u) << label;

  /* the black tiles cover the map */
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return DarkShare(program) > 0.5;
  }, 20s)) << dark_before << " " << DarkShare(program);
  EXPECT_LT(dark_before, 0.2);

  /* a precache of the day, with a request for 600 hPa meanwhile */
  gate.Close();
  const std::size_t before = server.CountRequests();
  ASSERT_TRUE(program.OnUI([]{
    EDL::Listener::Get()->Precache(EDL::GetEdlTime());
  }));
  ASSERT_TRUE(server.WaitForRequests(before + 1, 20s));
  /* "UP" in the "weather" mode: "level +", the next lower pressure */
  program.OnUI([]{ InputEvents::FindEventHandler("Mode")("weather"); });
  program.Key(SDLK_UP);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    unsigned level = 0;
    program.OnUI([&]{ level = EDL::GetSelection().level; });
    return level == 60000;
  }, 20s)) << program.Log();
  gate.Open();

  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return PopupText(program).find("Cached 120 files for the selected UTC day.") !=
      std::string::npos;
  }, 60s)) << PopupText(program) << "\n" << program.Log();

  /* then the overlay that waited is shown */
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return OverlayLabel(program).find("600 hPa") != std::string::npos;
  }, 20s)) << OverlayLabel(program);
  EXPECT_EQ(program.Log().find("EDL overlay download failed"), std::string::npos);

  EXPECT_EQ(program.Stop(), 0) << program.Log();
}

/* The level picker of the controls bar offers "Setup", which leaves the
   picker for the weather settings of the EDL overlay. */
TEST(ProgramEdl, LevelPickerSetupOpensTheEdlWeatherSettings)
{
  E2E::Program program;
  program.ProfileUtc();
  program.Profile("EdlAutoUpdate", "0");
  program.Profile("Page0Layout", "1");
  program.Profile("Page0InfoBoxMode", "0");
  program.Profile("Page0InfoBoxPanel", "0");
  program.Profile("Page0Main", "0");
  program.Profile("Page0Bottom", "2");
  program.Profile("Page0Overlay", "2");
  program.Profile("Page0EdlTime", "-1");
  program.Profile("Page0EdlIsobar", "70000");
  ASSERT_TRUE(program.Start()) << program.Log();

  std::mutex mutex;
  std::string tab;
  bool opened = false;
  ASSERT_TRUE(program.OnUI([&]{
    InputEvents::InstallEventSeam("Weather", [&](std::string_view a) {
      const std::lock_guard lock{mutex};
      tab = std::string{a};
      opened = true;
    });
  }));

  ASSERT_TRUE(program.Post([]{
    auto *w = dynamic_cast<WeatherMapOverlay::ControlsWidget *>(
      GetMainWindow()->GetBottomWidget());
    if (w != nullptr)
      w->PickField();
  }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program) == "EDL Level";
  }, 20s)) << E2E::TopCaption(program) << "\n" << program.Log();

  E2E::ClickButton(program, "Setup");
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    const std::lock_guard lock{mutex};
    return opened;
  }, 20s)) << program.Log();
  {
    const std::lock_guard lock{mutex};
    EXPECT_EQ(tab, "edl");
  }
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return E2E::TopCaption(program).empty();
  }, 20s)) << E2E::TopCaption(program);
  /* the page keeps its level */
  int level = 0;
  program.OnUI([&]{ level = GetUISettings().pages.pages[0].edl_isobar; });
  EXPECT_EQ(level, 70000);

  program.OnUI([]{ InputEvents::InstallEventSeam("Weather", {}); });
  EXPECT_EQ(program.Stop(), 0) << program.Log();
}
