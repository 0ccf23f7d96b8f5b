// A Vega variometer on a serial line of the running program: its vario
// and airspeed reach the InfoBoxes, the vario input event reaches it.

#include "support/DeviceSlots.hpp"
#include "support/ProgramHarness.hpp"
#include "Device/Driver/Peer/Pty.hpp"
#include "FlightData/Blackboard/UIBlackboard.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/MainWindow.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "Shell/Input/InputNames.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

std::string
ReadInfoBoxValue(E2E::Program &program, unsigned index)
{
  std::string value;
  program.OnUI([&]{
    if (const auto *box = InfoBoxManager::GetInfoBox(index))
      value = std::string(box->GetData().value);
  });
  return value;
}

} // namespace

TEST(ProgramVega, VarioAirspeedAndSettings)
{
  DevicePeer::Pty pty;

  E2E::Program program;
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "9600");
  program.Profile("DeviceB", "Vega");
  /* the vario in m/s and the indicated airspeed */
  program.Profile("InfoBoxPanel1Box0", "24");
  program.Profile("InfoBoxPanel1Box1", "32");
  program.Profile("LiftUnit", "7");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(E2E::WaitForSlot(program, 1)) << program.Log();

  std::string vario, airspeed;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    pty.Send(E2E::WithChecksum("PDVDV,-15,250,1100,1200") + "\r\n");
    vario = ReadInfoBoxValue(program, 0);
    airspeed = ReadInfoBoxValue(program, 1);
    return vario.find("-1.5") != std::string::npos && !airspeed.empty() &&
      airspeed != "---";
  }, 20s)) << vario << " " << airspeed << program.Log();

  double ias = 0;
  program.OnUI([&]{ ias = GetUIBlackboard().Basic().indicated_airspeed; });
  EXPECT_NEAR(ias, 25.0, 1e-9);

  /* "save" of the vario event stores the Vega's settings */
  program.Post([]{
    InputEvents::FindEventHandler("AdjustVarioFilter")("save");
  });
  const std::string expected =
    E2E::WithChecksum("PDVSC,S,StoreToEeprom,2") + "\r\n";
  std::string received;
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    received += pty.Receive(256, 100);
    return received.find(expected) != std::string::npos;
  }, 10s)) << received << program.Log();
}
