// The LX Eos / Era: sentences, settings, and its block protocol through a
// pseudo-terminal.

#include "DriverTestUtil.hpp"
#include "Peer/EosEmulator.hpp"
#include "Peer/FlarmPeerThread.hpp"
#include "Peer/Pty.hpp"
#include "support/IgcChecker.hpp"
#include "DeviceDriver/LX/BinaryLogger.hpp"
#include "DeviceDriver/LX/EosDevice.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/SerialPort.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/Plane.hpp"
#include "Foundation/OS/Path.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace DriverTest;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Emulator = DevicePeer::EosEmulator;

namespace {

Declaration
MakeDeclaration(unsigned n)
{
  LoggerSettings logger{};
  Plane plane{};
  Declaration d{logger, plane};
  d.pilot_name = "Jane";
  DeclarationZone zone;
  zone.radius = 1000;
  for (unsigned i = 0; i < n; ++i) {
    Waypoint wp{GeoPoint{Angle::Degrees(8), Angle::Degrees(47)}};
    wp.name = "TP" + std::to_string(i);
    d.turnpoints.emplace_back(wp, zone, false);
  }
  return d;
}

struct PtyEos {
  DevicePeer::Pty pty;
  NullDataHandler handler;
  SerialPort port{nullptr, handler};
  Emulator emulator;
  std::unique_ptr<DevicePeer::EmulatorPeerThread<Emulator>> peer;
  LXEosDevice device{port};
  QuietOperationEnvironment env;

  PtyEos() { port.Open(pty.GetSlavePath(), 115200); }

  LXEosDevice &Start() {
    peer = std::make_unique<DevicePeer::EmulatorPeerThread<Emulator>>(
      pty.GetMaster(), emulator);
    return device;
  }
};

struct TempFile {
  std::string path;
  TempFile() {
    path = (std::filesystem::temp_directory_path() /
            ("zeplor-eos-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
             ".igc")).string();
    std::filesystem::remove(path);
  }
  ~TempFile() { std::filesystem::remove(path); }
};

} // namespace

TEST(LXEos, Frames)
{
  const std::uint8_t count[2] = {0x02, 0xf2};
  EXPECT_EQ(LX::CRC8(count), 0x1f);

  const auto d = MakeDeclaration(2);
  const auto frame = Eos::DeclarationFrame(d);
  ASSERT_EQ(frame.size(), 352u);
  EXPECT_EQ(frame[2 + 119 + 13], 0);
  EXPECT_EQ(frame[2 + 119 + 5], 0);
  /* unfiltered texts, padded with spaces */
  EXPECT_EQ(std::string(frame.begin() + 5, frame.begin() + 24),
            std::string("Jane              ") + '\0');

  const auto first = Eos::ZoneFrame(d, 1), last = Eos::ZoneFrame(d, 2);
  EXPECT_EQ(first[3], 2);
  EXPECT_EQ(last[3], 3);
  EXPECT_EQ(first[18] | first[19] << 8, 1000);
  EXPECT_EQ(first[30], LX::CRC8(std::span{first}.first(30), 0x44));
  EXPECT_THROW(Eos::ZoneFrame(d, 0), std::runtime_error);
  EXPECT_THROW(Eos::ZoneFrame(d, 3), std::runtime_error);

  const auto date = Eos::JulianDayToDate(2461223);
  EXPECT_EQ(date.year, 2026u);
  EXPECT_EQ(date.month, 7u);
  EXPECT_EQ(date.day, 1u);
}

TEST(LXEos, SentencesAndSettings)
{
  DriverFixture f{"LxEos"};
  auto &eos = dynamic_cast<LXEosDevice &>(*f.device);

  /* nothing is sent before the device told its values */
  EXPECT_FALSE(eos.PutMacCready(2, f.env));
  EXPECT_TRUE(f.TakeWritten().empty());

  EXPECT_FALSE(f.ParseSentence("LXWP2,1.5,1.10,20,1.2,-2.5"));
  EXPECT_FALSE(f.info.settings.mac_cready_available);
  EXPECT_FALSE(eos.PutMacCready(2, f.env));

  EXPECT_TRUE(f.ParseSentence("LXWP2,1.5,1.10,20,1.2,-2.5,1.3,"));
  EXPECT_TRUE(f.info.settings.mac_cready_available);
  EXPECT_DOUBLE_EQ(f.info.settings.bugs, 0.8);
  EXPECT_TRUE(eos.PutMacCready(2, f.env));
  EXPECT_NE(f.TakeWritten().find("$PFLX2,2.0,1.10,20,,,,,*"), std::string::npos);
  EXPECT_TRUE(eos.PutBugs(0.9, f.env));
  EXPECT_NE(f.TakeWritten().find("$PFLX2,2.0,1.10,10,,,,,*"), std::string::npos);
  /* without a system polar the mass is unknown */
  EXPECT_FALSE(eos.IsMassKnown());
  EXPECT_FALSE(eos.PutBallast(0, 1.2, f.env));

  /* with one, the instrument's reference mass follows from both polars */
  DerivedInfo calculated;
  calculated.glide_polar_task = GlidePolar{0};
  eos.OnCalculatedUpdate(MoreData{}, calculated);
  EXPECT_TRUE(eos.IsMassKnown());
  EXPECT_GT(eos.GetReferenceMass(), 0);
  EXPECT_TRUE(eos.PutBallast(0, 1.2, f.env));
  f.TakeWritten();

  /* pressure altitudes only from the newer firmware, once the offset is
     known */
  struct Case { const char *product, *version; bool pressure; };
  for (const auto &c : {Case{"LX Eos", "1.6.9", false}, Case{"LX Eos", "1.7", true},
                        Case{"LX Eos", "2", true}, Case{"LX Era", "2.0", false}}) {
    SCOPED_TRACE(std::string{c.product} + " " + c.version);
    DriverFixture g{"LxEos"};
    EXPECT_TRUE(g.ParseSentence(std::string{"LXWP1,"} + c.product + ",1," +
                                c.version + ",1.0"));
    EXPECT_TRUE(g.ParseSentence("LXWP3,328,1"));
    EXPECT_TRUE(g.ParseSentence("LXWP0,Y,100,1000,1.0,,,,,,,,"));
    EXPECT_EQ(bool(g.info.pressure_altitude_available), c.pressure);
    EXPECT_EQ(bool(g.info.baro_altitude_available), !c.pressure);
    if (c.pressure) {
      EXPECT_NEAR(g.info.pressure_altitude, 1000 - 328 * 0.3048, 0.01);
    }
  }
}

TEST(LXEos, DeclarationThroughAPty)
{
  PtyEos e;
  auto &device = e.Start();
  ASSERT_TRUE(device.Declare(MakeDeclaration(2), nullptr, e.env));
  const auto frames = e.emulator.Frames();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0][1], 0xca);
  EXPECT_EQ(frames[1][3], 2);
  EXPECT_EQ(frames[2][3], 3);
  EXPECT_EQ(frames[3][1], 0xd0);

  EXPECT_FALSE(device.Declare(MakeDeclaration(11), nullptr, e.env));
}

TEST(LXEos, FlightListAndDownload)
{
  PtyEos e;
  Bytes flight(1234);
  for (std::size_t i = 0; i < flight.size(); ++i)
    flight[i] = std::uint8_t(i * 7);
  e.emulator.flights = {flight, {}};
  auto &device = e.Start();

  RecordedFlightList list;
  ASSERT_TRUE(device.ReadFlightList(list, e.env));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].date, BrokenDate(2026, 7, 1));
  EXPECT_EQ(list[0].start_time, BrokenTime(12, 0, 0));
  EXPECT_EQ(list[0].end_time, BrokenTime(13, 30, 0));

  TempFile file;
  ASSERT_TRUE(device.DownloadFlight(list[0], Path{file.path.c_str()}, e.env));
  const auto text = IgcChecker::ReadFile(file.path);
  EXPECT_EQ(Bytes(text.begin(), text.end()), flight);

  /* size 0: an empty file, no block asked */
  const auto before = e.emulator.Frames().size();
  TempFile empty;
  ASSERT_TRUE(device.DownloadFlight(list[1], Path{empty.path.c_str()}, e.env));
  EXPECT_TRUE(std::filesystem::exists(empty.path));
  EXPECT_EQ(std::filesystem::file_size(empty.path), 0u);
  EXPECT_EQ(e.emulator.Frames().size(), before);

  /* a block longer than what remains is refused from its head */
  e.emulator.claimed_length = 5000;
  TempFile oversize;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(device.DownloadFlight(list[0], Path{oversize.path.c_str()}, e.env));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_FALSE(std::filesystem::exists(oversize.path));
}

TEST(LXEos, BadCountCRC)
{
  PtyEos e;
  e.emulator.bad_count_crc = true;
  e.emulator.flights = {Bytes(10)};
  RecordedFlightList list;
  EXPECT_FALSE(e.Start().ReadFlightList(list, e.env));
  EXPECT_TRUE(list.empty());
}
