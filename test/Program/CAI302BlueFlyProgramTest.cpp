// A CAI 302 and a BlueFly vario on serial lines of the running program:
// what they send reaches the merged record and the vario InfoBox,
// settings reach them, flights come down, and "Manage" opens their
// dialogs.

#include "support/DeviceSlots.hpp"
#include "support/ProgramHarness.hpp"
#include "DeviceDriver/Peer/BlueFlyEmulator.hpp"
#include "DeviceDriver/Peer/CAI302Emulator.hpp"
#include "DeviceDriver/Peer/FlarmPeerThread.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "DeviceDriver/ManageDialogs.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

namespace {

using E2E::RunDownload;
using E2E::WaitForSlot;

using CAI302Peer = DevicePeer::EmulatorPeerThread<DevicePeer::CAI302Emulator>;
using BlueFlyPeer = DevicePeer::EmulatorPeerThread<DevicePeer::BlueFlyEmulator>;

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

MoreData
ReadBasic(E2E::Program &program)
{
  MoreData basic;
  basic.Reset();
  program.OnUI([&]{ basic = GetUIBlackboard().Basic(); });
  return basic;
}

/** "!body*XX\r\n" */
std::string
Bang(std::string_view body)
{
  char checksum[8];
  std::snprintf(checksum, sizeof(checksum), "*%02X\r\n",
                NmeaChecksum(std::string{"!"} + std::string{body}));
  return "!" + std::string{body} + checksum;
}

bool
Received(const DevicePeer::CAI302Emulator &emulator, std::string_view line)
{
  const auto lines = emulator.Lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

/** "Manage" on slot 1 holds the slot until Escape closes the dialog. */
void
ManageAndClose(E2E::Program &program)
{
  ASSERT_TRUE(program.Post([]{
    ShowManageDialogByDriver((*backend_components->devices)[1]);
  }));
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    bool borrowed = false;
    program.OnUI([&]{ borrowed = (*backend_components->devices)[1].IsBorrowed(); });
    return borrowed;
  }, 20s)) << program.Log();

  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    program.Key(SDLK_ESCAPE);
    bool busy = true;
    program.OnUI([&]{ busy = (*backend_components->devices)[1].IsBorrowed(); });
    return !busy;
  }, 20s)) << program.Log();
}

} // namespace

TEST(ProgramCAI302, SentencesSettingsDownloadAndManage)
{
  DevicePeer::Pty pty;
  DevicePeer::CAI302Emulator emulator;
  const std::string igc = "ACAM9XY\r\nHFDTE010726\r\nHFPLTPILOT:JANE\r\n"
    "B1200004700000N00800000EA0150001500\r\n";
  emulator.flight.assign(igc.begin(), igc.end());
  emulator.signature = "G0123456789ABCDEF\r\n";
  emulator.list_blocks = {DevicePeer::CAI302Emulator::ListBlock(
    {DevicePeer::CAI302Emulator::ListRecord(2026, 7, 1, 12, 0, 0, 13, 0, 0)})};
  CAI302Peer peer{pty.GetMaster(), emulator};

  E2E::Program program;
  /* the log book off: the stored file stays where the test looks */
  program.Profile("EnableFlightLogger", "0");
  program.ProfileUtc();
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "9600");
  program.Profile("Port2BulkBaudRate", "38400");
  program.Profile("DeviceB", "CAI 302");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(WaitForSlot(program, 1)) << program.Log();

  /* the driver put it into NMEA mode; its "!w" reaches the merged record */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return emulator.GetMode() == DevicePeer::CAI302Emulator::Mode::NMEA;
  }, 20s)) << program.Log();
  MoreData basic;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    peer.Send(Bang("w,270,50,0,0,2500,1013,3000,230,0,0,20,50,90"));
    basic = ReadBasic(program);
    return basic.airspeed_available && basic.settings.mac_cready_available;
  }, 20s)) << program.Log();
  EXPECT_NEAR(basic.true_airspeed, 30, 0.01);
  EXPECT_NEAR(basic.settings.mac_cready, 2 * 0.514444, 1e-6);

  /* a MacCready set in the program reaches the instrument */
  ASSERT_TRUE(program.OnUI([]{
    SettingsActions::SetMacCready(GetComputerSettings(), 3.5, true);
  }));
  EXPECT_TRUE(E2E::Program::WaitFor([&]{
    return Received(emulator, "!g,m68");
  }, 10s)) << program.Log();

  /* a flight comes down at the bulk rate into "igc" */
  ASSERT_TRUE(WaitForSlot(program, 1));
  const auto boxes = RunDownload(program, 1);
  ASSERT_EQ(boxes.size(), 1u) << program.Log();
  EXPECT_EQ(boxes[0], "Do you want to download another flight?");
  EXPECT_TRUE(Received(emulator, "BAUD 9"));
  const auto folder = std::filesystem::path{program.DataPath()} / "igc";
  std::vector<std::filesystem::path> files;
  for (const auto &e : std::filesystem::directory_iterator{folder})
    files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  std::ifstream in{files[0], std::ios::binary};
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), igc + emulator.signature);

  /* "Manage" opens the dialog "CAI 302" and gives the slot back */
  ASSERT_TRUE(WaitForSlot(program, 1));
  ManageAndClose(program);
  ASSERT_TRUE(WaitForSlot(program, 1));

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramBlueFly, RawPressureShowsTheVarioFlightsAndManage)
{
  DevicePeer::Pty pty;
  DevicePeer::BlueFlyEmulator emulator;
  emulator.settings_answer = "BFV 11\r\nBST BVL BOM BOF\r\nSET 0 500 0 5\r\n";
  BlueFlyPeer peer{pty.GetMaster(), emulator};

  E2E::Program program;
  /* the log book off: the stored file stays where the test looks */
  program.Profile("EnableFlightLogger", "0");
  program.ProfileUtc();
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "57600");
  program.Profile("DeviceB", "BlueFly");
  /* the first box of the cruise set shows the vario, in m/s */
  program.Profile("InfoBoxPanel1Box0", "24");
  program.Profile("LiftUnit", "7");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(WaitForSlot(program, 1)) << program.Log();

  /* 0.48 Pa less every 20 ms: a climb of about 2 m/s */
  double pa = 100000;
  std::string vario;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    std::string lines;
    for (unsigned i = 0; i < 50; ++i) {
      pa -= 0.48;
      char line[32];
      std::snprintf(line, sizeof(line), "PRS %X\r\n", unsigned(std::lround(pa)));
      lines += line;
    }
    peer.Send(lines);
    vario = ReadInfoBoxValue(program, 0);
    double value;
    return std::sscanf(vario.c_str(), "%lf", &value) == 1 &&
      value > 1.5 && value < 2.5;
  }, 30s)) << vario << program.Log();

  /* its flight comes down into "igc" */
  const std::string igc = "AXBFV01\r\nHFDTE010726\r\n"
    "B1200004700000N00800000EA0150001500\r\n";
  const auto checked = [](std::string body) {
    char checksum[8];
    std::snprintf(checksum, sizeof(checksum), "*%02X", NmeaChecksum(body));
    return "$" + body + checksum + "\r\n";
  };
  emulator.list_answer = checked("BFH,1,BFV260701_120000.IGC");
  emulator.flight_answer = "$BFF,1*\r\n" + igc + "$BFF,2," +
    std::to_string(igc.size()) + "*\r\n";
  ASSERT_TRUE(WaitForSlot(program, 1));
  const auto boxes = RunDownload(program, 1);
  ASSERT_EQ(boxes.size(), 1u) << program.Log();
  EXPECT_EQ(boxes[0], "Do you want to download another flight?");
  const auto folder = std::filesystem::path{program.DataPath()} / "igc";
  std::vector<std::filesystem::path> files;
  for (const auto &e : std::filesystem::directory_iterator{folder})
    files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  std::ifstream in{files[0], std::ios::binary};
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), igc);

  /* "Manage" asks for its settings and shows them */
  ASSERT_TRUE(WaitForSlot(program, 1));
  ManageAndClose(program);
  const auto commands = emulator.Commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "BST"), commands.end());
  ASSERT_TRUE(WaitForSlot(program, 1));

  EXPECT_EQ(program.Stop(), 0);
}
