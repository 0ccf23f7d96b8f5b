// The gauges in the running program: the vario gauge in a geometry with
// a vario place, the FLARM radar over the map with a real capture fed
// over TCP, and the gauge pages replacing the map.

#include "support/ProgramHarness.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Gauges/Instruments/FlarmTrafficWindow.hpp"
#include "Gauges/Instruments/GaugeVario.hpp"
#include "Gauges/Instruments/HorizonWidget.hpp"
#include "Gauges/Instruments/ThermalAssistant.hpp"
#include "Gauges/Instruments/VarioDisplay.hpp"
#include "Shell/InputFlavour.hpp"
#include "Shell/MainWindow.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace std::chrono_literals;

TEST(GaugesProgram, VarioGaugeRadarAndPages)
{
  E2E::Program program;
  program.Profile("InfoBoxGeometry", "6");  // 9 Right + Vario (Landscape)
  program.Profile("EnableFLARMGauge", "1");
  ASSERT_TRUE(program.Start());

  /* the vario gauge in its place, the needle at zero without a vario */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool shown = false;
    program.OnUI([&]{
      auto *w = GetMainWindow();
      auto *glue = w != nullptr ? dynamic_cast<GlueGaugeVario *>(w->GetVarioGauge())
                                : nullptr;
      shown = glue != nullptr && glue->GetWindow().IsVisible();
    });
    return shown;
  }, 20s));
  bool no_vario = false;
  program.OnUI([&]{
    no_vario = !GetUIBlackboard().Basic().brutto_vario_available;
  });
  EXPECT_TRUE(no_vario);
  EXPECT_EQ(VarioValueToAngle(0), 0);

  /* the capture over TCP: the radar floats over the map, the target
     (north 2939, east 0) ahead of the aircraft, not bearingless */
  ASSERT_TRUE(program.WaitForDevice());
  std::ifstream in{std::string(ZEPLOR_SHARED_DATA_DIR) +
                   "/nmea/PowerMouse_Simulation_S1.txt"};
  ASSERT_TRUE(in);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line))
    if (!line.empty())
      lines.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
  ASSERT_FALSE(lines.empty());

  bool radar = false;
  PixelPoint target{0, 0}, centre{0, 0};
  bool bearingless = true;
  for (unsigned round = 0; round < 6 && !radar; ++round) {
    for (const auto &l : lines)
      ASSERT_TRUE(program.SendNMEA(l));
    E2E::Program::WaitFor([&]{
      program.OnUI([&]{
        auto *w = GetMainWindow();
        auto *gauge = w != nullptr ? dynamic_cast<GaugeFLARM *>(w->GetTrafficGauge())
                                   : nullptr;
        if (gauge == nullptr || !gauge->GetWindow().IsVisible())
          return;
        auto &radar_window = static_cast<FlarmTrafficWindow &>(gauge->GetWindow());
        const TrafficList &list = radar_window.GetTraffic();
        if (list.count == 0)
          return;
        radar = true;
        target = radar_window.TargetPosition(list.list[0]);
        centre = radar_window.GetCircle().centre;
        bearingless = list.list[0].bearing_unknown;
      });
      return radar;
    }, 3s);
  }
  ASSERT_TRUE(radar);
  EXPECT_FALSE(bearingless);
  EXPECT_LT(target.y, centre.y);

  /* the gauge pages replace the map */
  const struct {
    std::uint8_t main;
    const char *flavour;
  } pages[] = {{2, "TA"}, {3, "Horizon"}, {6, "Vario"}};
  for (const auto &p : pages) {
    SCOPED_TRACE(p.flavour);
    bool ok = false;
    program.OnUI([&]{
      auto *w = GetMainWindow();
      w->ShowGaugePage(p.main);
      Widget *widget = w->GetWidget();
      ok = widget != nullptr && InputEvents::IsFlavour(p.flavour);
      if (p.main == 2)
        ok = ok && dynamic_cast<BigThermalAssistantWidget *>(widget) != nullptr;
      else if (p.main == 3)
        ok = ok && dynamic_cast<HorizonWidget *>(widget) != nullptr;
      else
        ok = ok && dynamic_cast<VarioDisplayWidget *>(widget) != nullptr;
      w->ActivateMap();
    });
    EXPECT_TRUE(ok);
  }

  EXPECT_EQ(program.Stop(), 0);
}
