// The BlueFly vario: its filtered raw pressure, its sentences and
// settings, and its flight list and download through a pseudo-terminal.

#include "DriverTestUtil.hpp"
#include "Peer/PtyDriverRig.hpp"
#include "Peer/BlueFlyEmulator.hpp"
#include "Peer/FlarmPeerThread.hpp"
#include "Peer/Pty.hpp"
#include "DeviceDriver/BlueFly/BlueFlyDevice.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/SerialPort.hpp"
#include "Foundation/OS/Path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace DriverTest;
using namespace std::chrono_literals;
using Emulator = DevicePeer::BlueFlyEmulator;

namespace {

BlueFlyDevice &
BlueFly(DriverFixture &f)
{
  return dynamic_cast<BlueFlyDevice &>(*f.device);
}

struct PtyBlueFly : DevicePeer::PtyDriverRig<Emulator, BlueFlyDevice> {
  PtyBlueFly() :PtyDriverRig("BlueFly", 57600) {}
};

std::string
Lines(std::initializer_list<std::string> lines)
{
  std::string r;
  for (const auto &l : lines)
    r += l + "\r\n";
  return r;
}

std::string
ReadFile(const std::string &path)
{
  std::ifstream in{path, std::ios::binary};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TempFile {
  std::string path;
  TempFile() {
    path = (std::filesystem::temp_directory_path() /
            ("zeplor-bf-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
             ".igc")).string();
    std::filesystem::remove(path);
  }
  ~TempFile() { std::filesystem::remove(path); }
};

} // namespace

TEST(BlueFly, RawPressureIsFiltered)
{
  DriverFixture f{"BlueFly"};
  /* 100000 Pa at 50 Hz for 20 s */
  for (unsigned i = 0; i < 1000; ++i)
    ASSERT_TRUE(f.Parse("PRS 186A0"));
  ASSERT_TRUE(f.info.static_pressure_available);
  EXPECT_NEAR(f.info.static_pressure.GetHectoPascal(), 1000, 1e-3);
  ASSERT_TRUE(f.info.noncomp_vario_available);
  EXPECT_NEAR(f.info.noncomp_vario, 0, 0.01);

  /* a steady fall of pressure is a climb */
  double pa = 100000;
  for (unsigned i = 0; i < 500; ++i) {
    pa -= 0.24;  // about 1 m/s near sea level
    char line[32];
    std::snprintf(line, sizeof(line), "PRS %X", unsigned(std::lround(pa)));
    f.Parse(line);
  }
  EXPECT_GT(f.info.noncomp_vario, 0.5);
  EXPECT_LT(f.info.noncomp_vario, 1.5);

  /* not a number: handled, nothing changes */
  const double vario = f.info.noncomp_vario;
  EXPECT_TRUE(f.Parse("PRS xyz"));
  EXPECT_EQ(f.info.noncomp_vario, vario);
}

TEST(BlueFly, Lines)
{
  RunLineCases({
    {"BlueFly", "BAT 1068", true, [](const NMEAInfo &i) {
      EXPECT_EQ(i.battery_level, 100);
      EXPECT_NEAR(i.voltage, 4.2, 1e-9);
    }},
    {"BlueFly", "BAT E10", true, [](const NMEAInfo &i) {
      EXPECT_TRUE(i.battery_level_available);
      EXPECT_EQ(i.battery_level, 0);
    }},
    {"BlueFly", "BAT ZZ", true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.battery_level_available);
    }},
    {"BlueFly", "TMP 215", true, [](const NMEAInfo &i) {
      EXPECT_NEAR(i.temperature, 21.5 + 273.15, 1e-9);
    }},
    {"BlueFly", Sentence("BFV,95000,120,21.5,105,0"), true,
     [](const NMEAInfo &i) {
      EXPECT_NEAR(i.static_pressure.GetHectoPascal(), 950, 1e-9);
      EXPECT_NEAR(i.noncomp_vario, 1.2, 1e-9);
      EXPECT_EQ(i.battery_level, 100);
      EXPECT_FALSE(i.dynamic_pressure_available);
      EXPECT_FALSE(i.voltage_available);
    }},
    {"BlueFly", Sentence("BFX,95000,-50,21.5,80,300,3.9"), true,
     [](const NMEAInfo &i) {
      EXPECT_NEAR(i.noncomp_vario, -0.5, 1e-9);
      EXPECT_NEAR(i.dynamic_pressure.GetHectoPascal(), 3, 1e-9);
      EXPECT_NEAR(i.voltage, 3.9, 1e-9);
    }},
    {"BlueFly", "$BFV,95000,120*00", false, nullptr},
    {"BlueFly", Sentence("GPGGA,1"), false, nullptr},
    {"BlueFly", "XYZ 1", false, nullptr},
  });
}

TEST(BlueFly, SettingsLines)
{
  DriverFixture f{"BlueFly"};
  auto &device = BlueFly(f);

  /* before the version is known, nothing counts */
  EXPECT_TRUE(f.Parse("BST BVL BAC BFL BOL BFS BOS BOM BOF"));
  EXPECT_TRUE(f.Parse("SET 0 500 1 20 10 -200 -150 2 5"));
  EXPECT_FALSE(device.WaitForSettings(0));
  EXPECT_EQ(device.GetSettings().output_mode, 0u);

  EXPECT_TRUE(f.Parse("BFV 11"));
  EXPECT_TRUE(f.Parse("SET 0 500 1 20 10 -200 -150 2 5"));
  EXPECT_TRUE(device.WaitForSettings(0));
  const auto s = device.GetSettings();
  EXPECT_EQ(s.version, 11u);
  EXPECT_NEAR(s.volume, 0.5, 1e-9);
  EXPECT_TRUE(s.output_when_connected);
  EXPECT_NEAR(s.lift_threshold, 0.2, 1e-9);
  EXPECT_NEAR(s.sink_threshold, -2, 1e-9);
  EXPECT_EQ(s.output_mode, 2u);
  EXPECT_EQ(s.output_frequency, 5u);

  /* only what changed is sent; 0 is sent as 1 */
  f.TakeWritten();
  BlueFlySettings n = s;
  n.volume = 1.7;
  n.output_frequency = 0;
  n.lift_threshold = 0.2;
  n.sink_threshold = 12;  // held -2 is 0 after clamping: changed
  device.WriteDeviceSettings(n, f.env);
  EXPECT_EQ(f.TakeWritten(), Sentence("BVL 1000") + "\r\n" +
            Sentence("BFS 1000") + "\r\n" + Sentence("BOF 1") + "\r\n");
  EXPECT_EQ(device.GetSettings().version, 11u);
  device.WriteDeviceSettings(n, f.env);
  EXPECT_EQ(f.TakeWritten(), "");
}

TEST(BlueFlyProtocol, FlightList)
{
  /* names of up to 63 characters are the instrument's own */
  const std::string long_name = "BFV260704_080000_" + std::string(42, 'x') + ".igc";
  ASSERT_EQ(long_name.size(), 63u);
  PtyBlueFly b;
  b.emulator.list_answer = Lines({
    "noise",
    Sentence("BFH,1,BFV260701_120000.IGC"),
    Sentence("BFH,1,BFV260701_120000.IGC"),
    /* the same name with another number: both go */
    Sentence("BFH,2,BFV260702_090000.igc"),
    Sentence("BFH,3,BFV260702_090000.igc"),
    Sentence("BFH,4,track.igc"),
    Sentence("BFH,6," + long_name),
    Sentence("BFH,7,x" + long_name),
    "$BFH,5,BFV260703_090000.igc*00",
  });
  BlueFlyDevice &device = b.Start();

  RecordedFlightList list;
  ASSERT_TRUE(device.ReadFlightList(list, b.env));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].date, BrokenDate(2026, 7, 1));
  EXPECT_EQ(list[0].start_time, BrokenTime(12, 0, 0));
  /* two pages: (2 × 4064 − 2032) / 37 s */
  EXPECT_EQ(list[0].end_time, BrokenTime(12, 2, 44));
  EXPECT_EQ(list[0].GetDriverText(RecordedFlightInfo::BLUEFLY_NAME_OFFSET),
            "BFV260701_120000.IGC");
  EXPECT_EQ(BlueFlyDevice::GetFlightNumber(list[0]), 1u);
  EXPECT_EQ(BlueFlyDevice::GetFlightPages(list[0]), 2u);
  EXPECT_FALSE(list[1].date.IsPlausible());
  EXPECT_EQ(BlueFlyDevice::GetFlightNumber(list[1]), 4u);
  EXPECT_EQ(list[2].GetDriverText(RecordedFlightInfo::BLUEFLY_NAME_OFFSET),
            long_name);
  EXPECT_EQ(BlueFlyDevice::GetFlightNumber(list[2]), 6u);

  /* output off around the transfer, then back */
  for (unsigned i = 0; i < 500 && b.emulator.Commands().size() < 3; ++i)
    std::this_thread::sleep_for(10ms);
  const auto commands = b.emulator.Commands();
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(commands.front(), "BOM 4");
  EXPECT_EQ(commands[1], "BLF");
  EXPECT_EQ(commands.back(), "BOM 0");
}

TEST(BlueFlyProtocol, Download)
{
  struct Case { std::string end; bool ok; };
  const std::string data = Lines({"AXBF001", "B1200004700000N00800000EA0050000500"});
  for (const auto &c : {
         Case{"$BFF,2," + std::to_string(data.size()) + "*", true},
         Case{"$BFF,2," + std::to_string(data.size() - 1) + "*", false},
         Case{"", false},
       }) {
    SCOPED_TRACE(c.end);
    PtyBlueFly b;
    b.emulator.flight_answer = "junk\r\n" + Lines({"$BFF,1*"}) + data +
      Lines({Sentence("BFX,1,2,3"), c.end});
    if (c.end.empty())
      b.emulator.flight_answer = Lines({"$BFF,1*"}) + data;
    BlueFlyDevice &device = b.Start();

    RecordedFlightInfo flight;
    flight.driver_data[0] = 7;
    TempFile file;
    EXPECT_EQ(device.DownloadFlight(flight, Path{file.path.c_str()}, b.env), c.ok);
    EXPECT_EQ(std::filesystem::exists(file.path), c.ok);
    EXPECT_FALSE(std::filesystem::exists(file.path + ".tmp"));
    if (c.ok) {
      EXPECT_EQ(ReadFile(file.path), data);
    }
    EXPECT_EQ(b.emulator.Commands()[1], "BFF 7");
  }
}
