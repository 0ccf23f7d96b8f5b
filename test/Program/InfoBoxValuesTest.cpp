#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "FlightData/Settings/UISettings.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct Boxes {
  unsigned panel = ~0u;
  std::string altitude, ground_speed;
};

/* the values of the boxes of types 94 and 6 in the set in effect, as the
   windows hold them */
bool
ReadBoxes(E2E::Program &program, Boxes &boxes)
{
  return program.OnUI([&]{
    boxes.panel = GetUIState().panel_index;
    const auto &panel = GetUISettings().info_boxes.panels[boxes.panel];
    for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i) {
      const auto *box = InfoBoxManager::GetInfoBox(i);
      if (box == nullptr)
        continue;
      if (panel.contents[i] == 94)
        boxes.altitude = std::string(box->GetData().value);
      else if (panel.contents[i] == 6)
        boxes.ground_speed = std::string(box->GetData().value);
    }
  });
}

} // namespace

TEST(Program, InfoBoxesShowTheFedValuesAndLoseThem)
{
  E2E::Program program;
  program.Profile("UTCOffsetSigned", "0");
  program.Profile("SpeedUnit", "4");     /* km/h */
  program.Profile("AltitudeUnit", "9");  /* m */
  program.Profile("DistanceUnit", "1");  /* km */
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice());

  /* nothing fed yet */
  Boxes boxes;
  ASSERT_TRUE(ReadBoxes(program, boxes));
  EXPECT_EQ(boxes.panel, InfoBoxSettings::PANEL_CRUISE);
  EXPECT_EQ(boxes.altitude, "---");
  EXPECT_EQ(boxes.ground_speed, "---");

  /* a GPS at 1234 m, 54.0 kn (100.008 km/h) */
  unsigned second = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    const std::string time = fmt::format("1200{:02}", second++ % 60);
    program.SendNMEA("GPGGA," + time +
                     ",5000.000,N,00700.000,E,1,08,0.9,1234.0,M,47.0,M,,");
    program.SendNMEA("GPRMC," + time +
                     ",A,5000.000,N,00700.000,E,54.0,90.0,180626,,");
    std::this_thread::sleep_for(200ms);
    return ReadBoxes(program, boxes) && boxes.altitude == "1234" &&
      boxes.ground_speed == "100";
  }, 30s)) << boxes.altitude << " / " << boxes.ground_speed;

  /* the feed stops: the device goes silent and the values with it */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    std::this_thread::sleep_for(250ms);
    return ReadBoxes(program, boxes) && boxes.altitude == "---" &&
      boxes.ground_speed == "---";
  }, 45s)) << boxes.altitude << " / " << boxes.ground_speed;

  EXPECT_EQ(program.Stop(), 0);
}

/* Before the first fix the task's leg starts at the start-up hint, the
   home field: "WP Dist" shows "---" rather than 0 m to the start there,
   and a value once a position comes. */
TEST(Program, NextDistanceWaitsForAPosition)
{
  E2E::Program program;
  program.ProfileUtc();
  program.AddFile(ZEPLOR_DEMO_DIR "/waypoints/demo.cup", "waypoints");
  program.AddFile(ZEPLOR_DEMO_DIR "/tasks/Default.tsk", "tasks");
  program.Profile("WPFileList", "%LOCAL_PATH%/waypoints/demo.cup");
  program.Profile("HomeWaypoint", "1");
  program.Profile("HomeLocation", "-121.530000 47.820833");
  program.Profile("DistanceUnit", "1");  /* km */
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice());

  std::string title, value;
  const auto read = [&]{
    return program.OnUI([&]{
      const auto &panel = GetUISettings().info_boxes.panels[GetUIState().panel_index];
      for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i)
        if (const auto *box = InfoBoxManager::GetInfoBox(i);
            box != nullptr && panel.contents[i] == 11) {
          title = std::string(box->GetData().title);
          value = std::string(box->GetData().value);
        }
    });
  };
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    std::this_thread::sleep_for(100ms);
    return read() && title == "Demo Field";
  }, 10s)) << title;
  /* a few refreshes later, still no value */
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(read());
  EXPECT_EQ(value, "---");

  /* 2.5 km north of the field */
  unsigned second = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    const std::string time = fmt::format("1200{:02}", second++ % 60);
    program.SendNMEA("GPGGA," + time +
                     ",4750.600,N,12131.800,W,1,08,0.9,500.0,M,-20.0,M,,");
    program.SendNMEA("GPRMC," + time +
                     ",A,4750.600,N,12131.800,W,0.0,90.0,180626,,");
    std::this_thread::sleep_for(200ms);
    return read() && value != "---" && !value.empty();
  }, 30s)) << value;
  EXPECT_NE(value.find("2."), std::string::npos) << value;
  EXPECT_EQ(program.Stop(), 0);
}
