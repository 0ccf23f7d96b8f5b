#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct Box {
  std::string value, comment, title;
};

struct Boxes {
  Box mc, satellites, airspace;
};

/* the boxes of types 10, 114 and 89 in the set in effect */
bool
ReadBoxes(E2E::Program &program, Boxes &boxes)
{
  return program.OnUI([&]{
    const auto &panel =
      GetUISettings().info_boxes.panels[GetUIState().panel_index];
    for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i) {
      const auto *window = InfoBoxManager::GetInfoBox(i);
      if (window == nullptr)
        continue;
      const auto &data = window->GetData();
      const Box box{std::string(data.value), std::string(data.comment),
                    std::string(data.title)};
      switch (panel.contents[i]) {
      case 10: boxes.mc = box; break;
      case 114: boxes.satellites = box; break;
      case 89: boxes.airspace = box; break;
      }
    }
  });
}

} // namespace

TEST(Program, InfoBoxesShowMacCreadySatellitesAndTheNearestAirspace)
{
  E2E::Program program;
  program.Profile("UTCOffsetSigned", "0");
  program.Profile("AltitudeUnit", "9");  /* m */
  program.Profile("DistanceUnit", "1");  /* km */
  program.Profile("InfoBoxPanel1Box0", "10");
  program.Profile("InfoBoxPanel1Box1", "114");
  program.Profile("InfoBoxPanel1Box2", "89");
  program.AddFile(ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt", "",
                  "germany.txt");
  program.Profile("AirspaceFile", program.DataPath() + "/germany.txt");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice());

  /* the MacCready the program started with */
  double mc = -1;
  ASSERT_TRUE(program.OnUI([&]{
    mc = GetComputerSettings().polar.glide_polar_task.GetMC();
  }));
  Boxes boxes;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    std::this_thread::sleep_for(100ms);
    return ReadBoxes(program, boxes) && !boxes.mc.value.empty();
  }, 10s));
  EXPECT_EQ(boxes.mc.value, fmt::format("{:.1f}", mc));
  EXPECT_EQ(boxes.mc.title, "MC MANUAL");

  /* a fix of 5 satellites near Frankfurt at 1500 m */
  unsigned second = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    const std::string time = fmt::format("1200{:02}", second++ % 60);
    program.SendNMEA("GPGGA," + time +
                     ",5006.000,N,00836.000,E,1,05,0.9,1500.0,M,47.0,M,,");
    program.SendNMEA("GPRMC," + time +
                     ",A,5006.000,N,00836.000,E,54.0,90.0,180626,,");
    std::this_thread::sleep_for(200ms);
    return ReadBoxes(program, boxes) && boxes.satellites.value == "5" &&
      boxes.airspace.value != "---";
  }, 30s)) << boxes.satellites.value << " / " << boxes.airspace.value;
  EXPECT_EQ(boxes.satellites.comment, "3D fix");
  EXPECT_FALSE(boxes.airspace.comment.empty());
  EXPECT_GT(std::stod(boxes.airspace.value), 0.);

  /* the feed stops: no count from a silent receiver */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    std::this_thread::sleep_for(250ms);
    return ReadBoxes(program, boxes) && boxes.satellites.value == "---";
  }, 45s)) << boxes.satellites.value;
  EXPECT_EQ(boxes.satellites.comment, "No GPS");

  EXPECT_EQ(program.Stop(), 0);
}
