// A Volkslogger on a serial line of the running program: the flight
// download of the device list stores its flight in "igc".

#include "support/IgcChecker.hpp"
#include "support/DeviceSlots.hpp"
#include "support/ProgramHarness.hpp"
#include "DeviceDriver/Peer/FlarmPeerThread.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "DeviceDriver/Peer/VolksloggerEmulator.hpp"
#include "Device/Descriptor/DeviceBorrowGuard.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Shell/Components.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace std::chrono_literals;

namespace {

using E2E::RunDownload;
using E2E::WaitForSlot;

using Emulator = DevicePeer::VolksloggerEmulator;

std::vector<std::filesystem::path>
Files(const std::filesystem::path &folder)
{
  std::vector<std::filesystem::path> r;
  if (std::filesystem::exists(folder))
    for (const auto &e : std::filesystem::directory_iterator{folder})
      r.push_back(e.path().filename());
  std::sort(r.begin(), r.end());
  return r;
}

} // namespace

TEST(ProgramVolkslogger, DownloadIntoTheIgcFolder)
{
  DevicePeer::Pty pty;
  Emulator emulator;
  emulator.directory = Emulator::MakeDirectory({true});
  emulator.flights = {Emulator::MakeFlight(30)};
  DevicePeer::EmulatorPeerThread<Emulator> peer{pty.GetMaster(), emulator};

  E2E::Program program;
  /* the log book off: the stored file stays where the test looks */
  program.Profile("EnableFlightLogger", "0");
  program.ProfileUtc();
  program.Profile("Port2Type", "serial");
  program.Profile("Port2Path", pty.GetSlavePath());
  program.Profile("Port2BaudRate", "38400");
  program.Profile("DeviceB", "Volkslogger");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(WaitForSlot(program, 1)) << program.Log();

  auto boxes = RunDownload(program, 1);
  ASSERT_EQ(boxes.size(), 1u) << program.Log();
  EXPECT_EQ(boxes[0], "Do you want to download another flight?");

  const auto igc = std::filesystem::path{program.DataPath()} / "igc";
  const auto name = "2026-07-01-GCS-3LG-01.igc";
  ASSERT_EQ(Files(igc), std::vector<std::filesystem::path>{name}) << program.Log();

  /* the recorder ends its lines with CR LF */
  std::string text;
  for (const char ch : IgcChecker::ReadFile(igc / name))
    if (ch != '\r')
      text.push_back(ch);
  EXPECT_EQ(IgcChecker::CheckText(text), std::vector<std::string>{}) << text;
  EXPECT_NE(text.find("HFPLTPILOT:JOHN DOE\n"), std::string::npos);

  /* a flight that does not convert: an error, and no new file */
  emulator.flights[0][0] = 0x47;
  std::filesystem::remove(igc / name);
  ASSERT_TRUE(WaitForSlot(program, 1));
  boxes = RunDownload(program, 1);
  ASSERT_EQ(boxes.size(), 1u) << program.Log();
  EXPECT_EQ(boxes[0], "Failed to download flight.");
  EXPECT_EQ(Files(igc), std::vector<std::filesystem::path>{}) << program.Log();

  EXPECT_EQ(program.Stop(), 0);
}
