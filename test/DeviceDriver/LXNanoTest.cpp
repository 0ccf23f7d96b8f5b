// The LXNAV logger line protocol through a pseudo-terminal.

#include "DriverTestUtil.hpp"
#include "Peer/DevicePeer.hpp"
#include "Peer/LXNAVEmulator.hpp"
#include "Peer/Pty.hpp"
#include "DeviceDriver/LX/LXDevice.hpp"
#include "DeviceDriver/LX/NanoLogger.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/SerialPort.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/Plane.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace DevicePeer;
using namespace DriverTest;

namespace {

struct PtyLX {
  Pty pty;
  NullDataHandler handler;
  SerialPort port{nullptr, handler};
  LXNAVEmulator emulator;
  Peer peer{pty.GetMaster(), 60s};
  LXDevice device{port, 0, 0, 0, false};
  QuietOperationEnvironment env;
  NMEAInfo info;

  explicit PtyLX(const char *product) {
    port.Open(pty.GetSlavePath(), 115200);
    peer.SetCallback([this](std::string_view chunk) {
      return emulator.Feed(chunk);
    });
    info.Reset();
    device.ParseNMEA(Sentence(std::string{"LXWP1,"} + product +
                              ",1,1.0,2.0").c_str(), info);
  }

  std::vector<std::string> FlightRequests() const {
    std::vector<std::string> result;
    for (auto &r : emulator.GetRequests())
      if (r.starts_with("PLXVC,FLIGHT,R,"))
        result.push_back(r);
    return result;
  }
};

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    path = std::filesystem::temp_directory_path() /
      ("zeplor-lx-" + std::to_string(getpid()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string operator/(const char *name) const { return (path / name).string(); }
};

std::string
ReadFile(const std::string &path)
{
  std::ifstream in{path, std::ios::binary};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string
Join(const std::vector<std::string> &rows, unsigned n)
{
  std::string s;
  for (unsigned i = 0; i < n; ++i)
    s += rows[i] + "\r\n";
  return s;
}

RecordedFlightInfo
Flight(std::string_view name)
{
  RecordedFlightInfo flight;
  std::memcpy(flight.driver_data.data(), name.data(),
              std::min<std::size_t>(name.size(), 15));
  return flight;
}

Declaration
MakeDeclaration()
{
  LoggerSettings logger{};
  Plane plane{};
  Declaration d{logger, plane};
  d.pilot_name = "A,B*C";
  d.aircraft_registration = "D-1234";
  DeclarationZone zone;
  zone.radius = 500;
  for (unsigned i = 0; i < 2; ++i) {
    Waypoint wp{GeoPoint{Angle::Degrees(8 + i), Angle::Degrees(48)}};
    wp.name = "WP\r\n$" + std::to_string(i);
    d.turnpoints.emplace_back(wp, zone, false);
  }
  return d;
}

bool
WaitForCount(const std::atomic<unsigned> &n, unsigned at_least)
{
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (n < at_least) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

} // namespace

TEST(NanoDeclaration, ThroughAPty)
{
  PtyLX d{"NANO3"};
  ASSERT_TRUE(d.device.Declare(MakeDeclaration(), nullptr, d.env));
  const auto lines = d.emulator.GetDeclaration();
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "HFPLTPILOT:ABC");
  EXPECT_EQ(lines[8], "C4800000N00800000EWP0::0.00000");
  EXPECT_TRUE(lines[11].starts_with("LLXVOZ=-1,Style=2,"));
  EXPECT_TRUE(lines[12].starts_with("LLXVOZ=0,Style=3,"));
  EXPECT_TRUE(lines[12].ends_with(",Near=1"));
  /* every line went out numbered of 14 */
  EXPECT_EQ(d.emulator.GetRequests().front().substr(0, 18),
            "PLXVC,DECL,W,1,14,");
}

TEST(NanoLogbook, NewestFirstInBatches)
{
  PtyLX d{"NANO3"};
  d.emulator.logbook_size = 130;
  RecordedFlightList list;
  ASSERT_TRUE(d.device.ReadFlightList(list, d.env));
  ASSERT_EQ(list.size(), 128u);
  EXPECT_EQ(Nano::GetFileName(list[0]), "F00130.IGC");
  EXPECT_EQ(Nano::GetFileName(list[127]), "F00003.IGC");
  EXPECT_EQ(Nano::GetFileSize(list[0]), 1130u);
  EXPECT_EQ(list[0].end_time.hour, 12u);

  unsigned requests = 0;
  for (auto &r : d.emulator.GetRequests())
    if (r.starts_with("PLXVC,LOGBOOK,R,"))
      ++requests;
  EXPECT_EQ(requests, 16u);
  EXPECT_EQ(FormatFlightLabel(list[0], "LX"), "F00130.IGC");
}

TEST(NanoLogbook, EntriesAndCounts)
{
  RecordedFlightInfo flight;
  ASSERT_TRUE(Nano::ParseLogbookEntry("1,1,A.IGC,31.2.24,10:00:00,0:0:0",
                                      flight));
  EXPECT_EQ(flight.end_time.hour, 24u);
  EXPECT_EQ(flight.date.year, 24u);
  EXPECT_EQ(Nano::GetFileSize(flight), 0u);
  EXPECT_FALSE(Nano::ParseLogbookEntry("1,,A.IGC,1.2.24,10:00:00,11:00:00",
                                       flight));
  EXPECT_FALSE(Nano::ParseLogbookEntry("1,1,A.IGC,1.13.24,10:00:00,11:00:00",
                                       flight));

  struct Case {
    const char *count;
    bool ok;
    std::size_t size;
  } cases[] = {
    {"5,,", true, 5}, {"5a", false, 0}, {"0", true, 0}, {"-1", false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.count);
    PtyLX d{"NANO3"};
    d.peer.SetCallback([&](std::string_view chunk) {
      auto answer = d.emulator.Feed(chunk);
      if (chunk.find("LOGBOOKSIZE") != chunk.npos)
        answer = Nmea(std::string{"PLXVC,LOGBOOKSIZE,A,"} + c.count);
      return answer;
    });
    RecordedFlightList list;
    EXPECT_EQ(d.device.ReadFlightList(list, d.env), c.ok);
    EXPECT_EQ(list.size(), c.size);
  }
}

TEST(NanoDownload, RefusesUnsafeFileNames)
{
  for (const char *name : {"../x", ".hidden", "a/b", "a b", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Nano::IsSafeLoggerFileName(name));
  }
  EXPECT_TRUE(Nano::IsSafeLoggerFileName("67HL1234.IGC"));
  EXPECT_TRUE(Nano::IsSafeLoggerFileName("a-b_c.igc"));

  TempDir dir;
  PtyLX d{"NANO3"};
  const auto dest = dir / "out.igc";
  EXPECT_THROW(d.device.DownloadFlight(Flight("../x"), Path{dest.c_str()},
                                       d.env), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
  EXPECT_TRUE(d.FlightRequests().empty());
}

TEST(NanoDownload, ResumesFromThePartialFile)
{
  TempDir dir;
  PtyLX d{"V7"};
  d.emulator.rows = LXNAVEmulator::MakeIGC(200);
  d.emulator.break_at_row = 121;
  const auto dest = dir / "flight.igc";
  const auto flight = Flight(d.emulator.flight_name);

  EXPECT_THROW(d.device.DownloadFlight(flight, Path{dest.c_str()}, d.env),
               std::runtime_error);
  const auto partial = dir / "FLIGHT01.IGC.partial";
  EXPECT_EQ(ReadFile(partial), Join(d.emulator.rows, 120));
  EXPECT_FALSE(std::filesystem::exists(dest));

  auto requests = d.FlightRequests();
  ASSERT_GE(requests.size(), 3u);
  /* one row first, then 50 at a time */
  EXPECT_EQ(requests[0], "PLXVC,FLIGHT,R,FLIGHT01.IGC,1,2,");
  EXPECT_EQ(requests[1], "PLXVC,FLIGHT,R,FLIGHT01.IGC,2,52,");

  d.emulator.break_at_row = 0;
  const unsigned served = d.emulator.GetRowsServed();
  ASSERT_TRUE(d.device.DownloadFlight(flight, Path{dest.c_str()}, d.env));
  EXPECT_EQ(ReadFile(dest), Join(d.emulator.rows, 200));
  EXPECT_FALSE(std::filesystem::exists(partial));
  requests = d.FlightRequests();
  EXPECT_NE(std::find(requests.begin(), requests.end(),
                      "PLXVC,FLIGHT,R,FLIGHT01.IGC,121,122,"), requests.end());
  EXPECT_EQ(d.emulator.GetRowsServed() - served, 80u);

  /* the NMEA output of the vario was stopped and restored */
  EXPECT_TRUE(d.peer.WaitReceived(Nmea("PLXV0,NMEARATE,W,10,5,1,60,5,5,0")));
  /* the peer has the bytes before its emulator has taken them */
  const auto restored = [&]{
    const auto r = d.emulator.GetRequests();
    return !r.empty() && r.back() == "PLXV0,NMEARATE,W,10,5,1,60,5,5,0";
  };
  for (unsigned i = 0; i < 200 && !restored(); ++i)
    std::this_thread::sleep_for(10ms);
  const auto all = d.emulator.GetRequests();
  EXPECT_NE(std::find(all.begin(), all.end(),
                      "PLXV0,NMEARATE,W,0,0,0,0,0,0,0"), all.end());
  EXPECT_EQ(all.back(), "PLXV0,NMEARATE,W,10,5,1,60,5,5,0");
}

TEST(NanoDownload, ShortRowIsTakenWhenItComesBackUnchanged)
{
  TempDir dir;
  PtyLX d{"NANO3"};
  d.emulator.rows = LXNAVEmulator::MakeIGC(30);
  d.emulator.rows[9].pop_back();
  const auto dest = dir / "flight.igc";
  ASSERT_TRUE(d.device.DownloadFlight(Flight(d.emulator.flight_name),
                                      Path{dest.c_str()}, d.env));
  EXPECT_EQ(ReadFile(dest), Join(d.emulator.rows, 30));
  /* row 10 was asked for twice */
  unsigned asked = 0;
  for (auto &r : d.FlightRequests())
    if (r.starts_with("PLXVC,FLIGHT,R,FLIGHT01.IGC,10,"))
      ++asked;
  EXPECT_EQ(asked, 1u);
  EXPECT_EQ(d.FlightRequests().size(), 3u);
}

TEST(NanoDownload, ExistingDestinationKeepsThePartialFile)
{
  TempDir dir;
  PtyLX d{"NANO3"};
  d.emulator.rows = LXNAVEmulator::MakeIGC(10);
  const auto dest = dir / "flight.igc";
  std::ofstream{dest} << "old";
  EXPECT_FALSE(d.device.DownloadFlight(Flight(d.emulator.flight_name),
                                       Path{dest.c_str()}, d.env));
  EXPECT_EQ(ReadFile(dest), "old");
  EXPECT_EQ(ReadFile(dir / "FLIGHT01.IGC.partial"),
            Join(d.emulator.rows, 10));
}

TEST(LXCommandMode, HandshakeAndKeepAlive)
{
  PtyLX d{"LX5000"};
  std::atomic<unsigned> syn{0};
  d.peer.SetCallback([&](std::string_view chunk) {
    std::string answer;
    for (char ch : chunk)
      if (ch == 0x16 && ++syn >= 3)
        /* the logger wakes up after a few SYN */
        answer += '\x06';
    return answer;
  });

  ASSERT_TRUE(d.device.OpenCommandMode(d.env));
  EXPECT_EQ(d.device.GetMode(), LXDevice::Mode::COMMAND);
  /* a second call finds the mode already set */
  const unsigned before = syn;
  ASSERT_TRUE(d.device.OpenCommandMode(d.env));
  EXPECT_EQ(syn.load(), before);

  d.device.OnSysTicker();
  EXPECT_TRUE(WaitForCount(syn, before + 1));

  /* the declaration goes out in the binary protocol; this logger never
     confirms it */
  EXPECT_ANY_THROW(d.device.Declare(MakeDeclaration(), nullptr, d.env));
  EXPECT_NE(d.peer.GetReceived().find("\x02\xca"), std::string::npos);
}

TEST(LXSentences, DeclarationAnswersFillThePlane)
{
  DriverFixture f{"LX"};
  for (const char *line : {"HFPLTPILOT:Jo", "HFCM2CREW2:", "HFGTYGLIDERTYPE:LS8",
                           "HFGIDGLIDERID:D-1234", "HFCIDCOMPETITIONID:ABCDEFGH",
                           "HFCCLCOMPETITIONCLASS:"}) {
    static unsigned n = 0;
    EXPECT_TRUE(f.ParseSentence("PLXVC,DECL,A," + std::to_string(++n) + ",7," +
                                line));
  }
  EXPECT_STREQ(f.info.settings.registration.c_str(), "D-1234");
  EXPECT_STREQ(f.info.settings.plane_type.c_str(), "LS8");
  /* cut by the driver to six, by the record to its five characters */
  EXPECT_STREQ(f.info.settings.competition_id.c_str(), "ABCDE");
}
