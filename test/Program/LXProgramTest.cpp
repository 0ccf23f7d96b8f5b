// An LXNAV vario with a Nano logger behind it, on a serial line of the
// running program.

#include "support/DeviceSlots.hpp"
#include "support/ProgramHarness.hpp"
#include "DeviceDriver/Peer/FlarmPeerThread.hpp"
#include "DeviceDriver/Peer/LXNAVEmulator.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "Device/Descriptor/DeviceBorrowGuard.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "DeviceDriver/LX/LXDevice.hpp"
#include "DeviceDriver/ManageDialogs.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

namespace {

using E2E::RunDownload;
using E2E::WaitForSlot;

std::string
Nmea(std::string_view body)
{
  return E2E::WithChecksum(body) + "\r\n";
}

using LXNAVPeerThread = DevicePeer::EmulatorPeerThread<DevicePeer::LXNAVEmulator>;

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

bool
Requested(const DevicePeer::LXNAVEmulator &emulator, std::string_view body)
{
  const auto r = emulator.GetRequests();
  return std::find(r.begin(), r.end(), body) != r.end();
}

std::string
ReadFile(const std::filesystem::path &path)
{
  std::ifstream in{path, std::ios::binary};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

TEST(ProgramLX, LXNAVVarioWithANano)
{
  DevicePeer::Pty pty;
  DevicePeer::LXNAVEmulator emulator;
  /* it tells what it is only in its LXWP1 sentences */
  emulator.info_product.clear();
  emulator.flight_name = "F00003.IGC";
  emulator.rows = DevicePeer::LXNAVEmulator::MakeIGC(300);
  LXNAVPeerThread peer{pty.GetMaster(), emulator};

  E2E::Program program;
  /* the log book off: the stored file stays where the test looks */
  program.Profile("EnableFlightLogger", "0");
  program.ProfileUtc();
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "115200");
  program.Profile("DeviceB", "LX");
  program.Profile("Port2PolarSync", "1");
  /* the first box of the cruise set shows the vario, in m/s */
  program.Profile("InfoBoxPanel1Box0", "24");
  program.Profile("LiftUnit", "7");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(WaitForSlot(program, 1)) << program.Log();

  /* the vario of LXWP0, before the product is known */
  std::string vario;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    peer.Send(Nmea("LXWP0,Y,90.0,1200.5,1.8,,,,,,,,"));
    vario = ReadInfoBoxValue(program, 0);
    return vario.find("1.8") != std::string::npos;
  }, 20s)) << vario << program.Log();

  /* now it says it is a V7; fixes keep the glide computer going */
  const E2E::IgcFix fix{12 * 3600, 47.0, 8.0, 1500, 1500, true};
  unsigned second = 0;
  const auto feed = [&]{
    E2E::IgcFix f = fix;
    f.time += second++;
    for (const auto &s : E2E::FixSentences(f, nullptr, "140625"))
      peer.Send(s + "\r\n");
    peer.Send(Nmea("LXWP1,V7,4711,9.1,2.0"));
  };

  /* its polar becomes the program's */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    feed();
    double a = 0;
    program.OnUI([&]{
      a = GetComputerSettings().polar.glide_polar_task.GetIdealPolar().a;
    });
    return std::abs(a - 1.5 * 0.001296) < 1e-9;
  }, 30s)) << program.Log();
  EXPECT_TRUE(Requested(emulator, "PLXV0,POLAR,R"));

  /* a MacCready set in the program reaches the vario */
  ASSERT_TRUE(program.OnUI([]{
    SettingsActions::SetMacCready(GetComputerSettings(), 3.5, true);
  }));
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return Requested(emulator, "PLXV0,MC,W,3.5");
  }, 10s)) << program.Log();

  /* the Nano behind it: a download broken at row 121, then resumed */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    feed();
    bool nano = false;
    program.OnUI([&]{
      auto &slot = (*backend_components->devices)[1];
      if (const auto *lx = dynamic_cast<const LXDevice *>(slot.GetDevice()))
        nano = lx->IsForwardedNano();
    });
    return nano;
  }, 20s));

  emulator.break_at_row = 121;
  std::this_thread::sleep_for(300ms);
  auto boxes = RunDownload(program, 1);
  ASSERT_EQ(boxes.size(), 1u) << program.Log();
  EXPECT_EQ(boxes[0], "Failed to download flight.\n"
                     "Flight download failed: maximum retries exceeded");

  const auto igc = std::filesystem::path{program.DataPath()} / "igc";
  EXPECT_TRUE(std::filesystem::exists(igc / "F00003.IGC.partial"));

  emulator.break_at_row = 0;
  ASSERT_TRUE(WaitForSlot(program, 1));
  std::this_thread::sleep_for(300ms);
  boxes = RunDownload(program, 1);
  ASSERT_EQ(boxes.size(), 1u) << program.Log();
  EXPECT_EQ(boxes[0], "Do you want to download another flight?");
  EXPECT_TRUE(Requested(emulator, "PLXVC,FLIGHT,R,F00003.IGC,121,122,"));

  std::string expected;
  for (const auto &row : emulator.rows)
    expected += row + "\r\n";
  const auto path = igc / "2026-07-01-LXV-AAA-01.igc";
  EXPECT_EQ(ReadFile(path), expected) << program.Log();
  EXPECT_FALSE(std::filesystem::exists(igc / "F00003.IGC.partial"));

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramLX, ManageDialogOfAnLXNAVVario)
{
  DevicePeer::Pty pty;
  DevicePeer::LXNAVEmulator emulator;
  LXNAVPeerThread peer{pty.GetMaster(), emulator};

  E2E::Program program;
  program.ProfileUtc();
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "115200");
  program.Profile("DeviceB", "LX");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(WaitForSlot(program, 1)) << program.Log();

  /* a V7: the slot offers its management dialog */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    peer.Send(Nmea("LXWP1,V7,4711,9.1,2.0"));
    bool manageable = false;
    program.OnUI([&]{
      auto &slot = (*backend_components->devices)[1];
      if (const auto *lx = dynamic_cast<const LXDevice *>(slot.GetDevice()))
        manageable = lx->IsManageableModel() && lx->IsV7();
    });
    return manageable;
  }, 20s)) << program.Log();

  /* "Manage" holds the slot while its dialog is open */
  ASSERT_TRUE(program.Post([]{
    ShowManageDialogByDriver((*backend_components->devices)[1]);
  }));
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    bool borrowed = false;
    program.OnUI([&]{ borrowed = (*backend_components->devices)[1].IsBorrowed(); });
    return borrowed;
  }, 20s)) << program.Log();

  /* closing it gives the slot back, and the vario goes on */
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.Key(SDLK_ESCAPE);
    bool busy = true;
    program.OnUI([&]{ busy = (*backend_components->devices)[1].IsBorrowed(); });
    return !busy;
  }, 20s)) << program.Log();
  ASSERT_TRUE(WaitForSlot(program, 1));

  EXPECT_EQ(program.Stop(), 0);
}
