// The EW Logger, the EW microRecorder, the Flytec and the Altair unit:
// their sentences, and their declarations, flight lists and downloads
// through a pseudo-terminal.

#include "DriverTestUtil.hpp"
#include "Peer/PtyDriverRig.hpp"
#include "Peer/DevicePeer.hpp"
#include "Peer/FlarmPeerThread.hpp"
#include "Peer/Pty.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/SerialPort.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/Plane.hpp"
#include "Foundation/OS/Path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using namespace DriverTest;
using namespace std::chrono_literals;

namespace {

/** Plays an instrument through a function of what came so far. */
class ScriptEmulator {
  mutable std::mutex mutex;
  std::string received;

public:
  /** (everything received, the new chunk) -> what to send */
  std::function<std::string(const std::string &, std::string_view)> answer;

  std::string Received() const {
    const std::lock_guard lock{mutex};
    return received;
  }

  std::string Feed(std::string_view chunk) {
    const std::lock_guard lock{mutex};
    received.append(chunk);
    return answer ? answer(received, chunk) : std::string{};
  }
};

/** Answers each complete line (split at @p end) by @p f. */
auto
PerLine(char end, std::function<std::string(std::string)> f)
{
  return [end, f, pending = std::string{}](const std::string &,
                                          std::string_view chunk) mutable {
    std::string out;
    for (const char ch : chunk) {
      if (ch == end) {
        std::string line = std::exchange(pending, {});
        if (!line.empty() && line.front() == '\n')
          line.erase(0, 1);
        out += f(line);
      } else
        pending.push_back(ch);
    }
    return out;
  };
}

struct PtyDevice : DevicePeer::PtyDriverRig<ScriptEmulator> {
  explicit PtyDevice(const char *driver, unsigned baud_rate = 38400)
    :PtyDriverRig(driver, baud_rate) {}

  /** Waits until @p text was received. */
  bool WaitReceived(std::string_view text) const {
    for (unsigned i = 0; i < 500; ++i) {
      if (emulator.Received().find(text) != std::string::npos)
        return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
};

struct TempFile {
  std::string path;
  TempFile() {
    path = (std::filesystem::temp_directory_path() /
            ("zeplor-rec-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
             ".igc")).string();
    std::filesystem::remove(path);
  }
  ~TempFile() { std::filesystem::remove(path); }

  std::string Read() const {
    std::ifstream in{path, std::ios::binary};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

Declaration
MakeDeclaration(unsigned n, const char *pilot = "Ann Pilot")
{
  LoggerSettings logger{};
  Plane plane{};
  Declaration d{logger, plane};
  d.pilot_name = pilot;
  d.aircraft_type = "LS8";
  d.aircraft_registration = "D-1234";
  d.competition_id = "XY";
  DeclarationZone zone;
  zone.radius = 500;
  for (unsigned i = 0; i < n; ++i) {
    Waypoint wp{GeoPoint{Angle::Degrees(8.5 + 0.01 * i),
                         Angle::Degrees(47.25)}};
    wp.name = "Point" + std::to_string(i);
    d.turnpoints.emplace_back(wp, zone, false);
  }
  return d;
}

std::size_t
Count(const std::string &text, std::string_view what)
{
  std::size_t n = 0;
  for (auto p = text.find(what); p != text.npos; p = text.find(what, p + 1))
    ++n;
  return n;
}

std::string
FlytecLine(std::string_view body)
{
  return DevicePeer::Nmea(body);
}

} // namespace

TEST(Flytec, Sentences)
{
  RunLineCases({
    {"Flytec", Sentence("BRSF,72"), true, [](const NMEAInfo &i) {
      EXPECT_NEAR(i.indicated_airspeed, 20, 1e-9);
      EXPECT_NEAR(i.true_airspeed, 20, 1e-9);
    }},
    {"Flytec", Sentence("VMVABD,1234.5,M,1200.0,M,1,2,3,4,90,KH,21.5,C"), true,
     [](const NMEAInfo &i) {
      EXPECT_EQ(i.gps_altitude, 1234.5);
      EXPECT_EQ(i.baro_altitude, 1200);
      EXPECT_NEAR(i.indicated_airspeed, 25, 1e-9);
      EXPECT_NEAR(i.temperature, 21.5 + 273.15, 1e-9);
    }},
    /* with a date */
    {"Flytec", Sentence("FLYSEN,140625,120000,4712.000,N,00815.000,E,90,300,1500,"
                        "A,09,95000,1450,120,250,0,18,19,80,90"), true,
     [](const NMEAInfo &i) {
      EXPECT_TRUE(i.location_available);
      EXPECT_NEAR(i.location.latitude.Degrees(), 47.2, 1e-9);
      EXPECT_NEAR(i.ground_speed, 30, 1e-9);
      EXPECT_EQ(i.gps_altitude, 1500);
      EXPECT_EQ(i.gps.satellites_used, 9);
      EXPECT_NEAR(i.static_pressure.GetHectoPascal(), 950, 1e-9);
      EXPECT_EQ(i.pressure_altitude, 1450);
      EXPECT_NEAR(i.total_energy_vario, 1.2, 1e-9);
      EXPECT_NEAR(i.true_airspeed, 25, 1e-9);
      EXPECT_NEAR(i.temperature, 19 + 273.15, 1e-9);
      EXPECT_EQ(i.battery_level, 85);
      EXPECT_EQ(i.date_time_utc.year, 2025u);
    }},
    /* without, and no fix: the position fields are skipped */
    {"Flytec", Sentence("FLYSEN,120000,4712.000,N,00815.000,E,90,300,1500,"
                        "V,03,95000,1450,-80,250,0,18,,,70"), true,
     [](const NMEAInfo &i) {
      EXPECT_FALSE(i.location_available);
      EXPECT_EQ(i.gps.satellites_used, 3);
      EXPECT_NEAR(i.total_energy_vario, -0.8, 1e-9);
      EXPECT_NEAR(i.temperature, 18 + 273.15, 1e-9);
      EXPECT_EQ(i.battery_level, 70);
    }},
    {"Flytec", "$BRSF,72*00", false, nullptr},
  });

  /* a repeated time is ignored; past midnight goes on */
  DriverFixture f{"Flytec"};
  const auto fix = [&](const char *time, const char *sats) {
    return f.ParseSentence(std::string{"FLYSEN,"} + time +
                           ",4712.000,N,00815.000,E,90,300,1500,A," + sats +
                           ",95000,1450,120,250,0,18,19,80,90");
  };
  EXPECT_TRUE(fix("235959", "05"));
  EXPECT_EQ(f.info.gps.satellites_used, 5);
  EXPECT_TRUE(fix("235959", "06"));
  EXPECT_EQ(f.info.gps.satellites_used, 5);
  EXPECT_TRUE(fix("000001", "07"));
  EXPECT_EQ(f.info.gps.satellites_used, 7);
  EXPECT_TRUE(fix("000000", "08"));
  EXPECT_EQ(f.info.gps.satellites_used, 7);
}

TEST(FlytecProtocol, FlightListAndDownload)
{
  PtyDevice d{"Flytec"};
  const std::string igc = "AFLY0001\r\nHFDTE140625\r\nB2350004712000N00815000EA0150001500\r\n"
    "B0005004712000N00815000EA0150001500\r\n";
  bool interrupt = false;
  d.emulator.answer = PerLine('\n', [&](const std::string &line) -> std::string {
    if (line.starts_with("$PBRTL,"))
      return "\x13" + FlytecLine("PBRTL,2,0,14.06.25,23:50:00,00:20:00") +
        FlytecLine("PBRTL,2,1,15.06.25,10:15:30,01:50:45") + "garbage\r\n" + "\x11";
    if (line.starts_with("$PBRTR,01"))
      return "\x13" + (interrupt ? igc.substr(0, 30) : igc + "\x11");
    return {};
  });
  Device &device = d.Start();

  RecordedFlightList list;
  ASSERT_TRUE(device.ReadFlightList(list, d.env));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].date, BrokenDate(2025, 6, 14));
  EXPECT_EQ(list[0].start_time, BrokenTime(23, 50, 0));
  EXPECT_EQ(list[0].end_time, BrokenTime(0, 10, 0));
  EXPECT_EQ(list[1].end_time, BrokenTime(12, 6, 15));
  EXPECT_EQ(list[1].driver_data[0], 1);

  TempFile file;
  ASSERT_TRUE(device.DownloadFlight(list[1], Path{file.path.c_str()}, d.env));
  EXPECT_EQ(file.Read(), igc);
  EXPECT_TRUE(d.WaitReceived(DevicePeer::Nmea("PBRTR,01")));

  /* the line falls silent halfway: no file */
  interrupt = true;
  TempFile broken;
  EXPECT_THROW(device.DownloadFlight(list[1], Path{broken.path.c_str()}, d.env),
               DeviceTimeout);
  EXPECT_FALSE(std::filesystem::exists(broken.path));
  EXPECT_FALSE(std::filesystem::exists(broken.path + ".tmp"));
}

TEST(Altair, Sentences)
{
  RunLineCases({
    {"Altair RU", Sentence("PGRMZ,1000,F,2"), true, [](const NMEAInfo &i) {
      EXPECT_NEAR(i.pressure_altitude, 304.8, 1e-5);
    }},
    {"Altair RU", Sentence("PTFRS,1,2,3,4,5,6,7,8,250,1,2,3,4,5,6,7,3950"), true,
     [](const NMEAInfo &i) {
      EXPECT_EQ(i.engine_noise_level, 250u);
      EXPECT_NEAR(i.voltage, 3.95, 1e-9);
    }},
    {"Altair RU", Sentence("PTFRS,1,2,3,4,5,6,7,8,250,1,2,3,4,5,6,7,0"), true,
     [](const NMEAInfo &i) { EXPECT_FALSE(i.voltage_available); }},
    {"Altair RU", Sentence("GPRMC,1"), false, nullptr},
  });
}

TEST(AltairProtocol, Declaration)
{
  for (const char *action : {"DONE", "LOCKED"}) {
    SCOPED_TRACE(action);
    PtyDevice d{"Altair RU"};
    d.emulator.answer = PerLine('\n', [action](std::string line) -> std::string {
      /* "$PDVSC,S,NAME,VALUE*XX\r" */
      if (line.rfind("$PDVSC,S,", 0) != 0)
        return {};
      const std::string body = line.substr(9, line.find('*') - 9);
      const std::string name = body.substr(0, body.find(','));
      return DevicePeer::Nmea("PDVSC,A," + name + "," +
                              (name == "DeclAction" ? action : "OK"));
    });
    Device &device = d.Start();

    auto decl = MakeDeclaration(3, "Ann, *Pilot\r");
    /* 47°59.9996' N: the rounding carries into the degrees */
    Waypoint &wp = decl.turnpoints[1].waypoint;
    wp.location.latitude = Angle::Degrees(47 + 59.9996 / 60);
    wp.name = "A turn point with a very long name";
    EXPECT_EQ(device.Declare(decl, nullptr, d.env),
              std::string_view{action} == "DONE");

    const std::string sent = d.emulator.Received();
    EXPECT_NE(sent.find(DevicePeer::Nmea("PDVSC,S,Pilot,Ann  Pilot")),
              std::string::npos) << sent;
    EXPECT_NE(sent.find(DevicePeer::Nmea(
                "PDVSC,S,DeclTurnPoint1,4800000N00830600EA turn point with a very")),
              std::string::npos) << sent;
    EXPECT_NE(sent.find(DevicePeer::Nmea(
                "PDVSC,S,DeclTurnPoint10,0000000N00000000E")),
              std::string::npos) << sent;
    EXPECT_NE(sent.find("PDVSC,S,DeclAction,DECLARE"), std::string::npos);
  }
}

TEST(EWLoggerProtocol, Declaration)
{
  struct Case { unsigned points; bool empty_name; bool ok; std::size_t stp; };
  for (const auto &c : {Case{3, false, true, 3}, Case{8, false, false, 7},
                        Case{3, true, false, 1}}) {
    SCOPED_TRACE(c.points);
    PtyDevice d{"EW Logger"};
    d.emulator.answer = PerLine('\r', [](std::string line) -> std::string {
      if (line == "##")
        return "IO Mode.\r";
      if (line.rfind("#SPI", 0) == 0 || line == "NMEA" || line.empty())
        return {};
      return "OK\r";
    });
    Device &device = d.Start();

    auto decl = MakeDeclaration(c.points, "Pilot,with*a$very long name");
    if (c.empty_name)
      decl.turnpoints[1].waypoint.name.clear();
    EXPECT_EQ(device.Declare(decl, nullptr, d.env), c.ok);

    /* NMEA output and the line's own rate on every path */
    EXPECT_TRUE(d.WaitReceived("NMEA\r\n"));
    EXPECT_EQ(d.port.GetBaudrate(), 38400u);

    const std::string sent = d.emulator.Received();
    EXPECT_EQ(Count(sent, "#STP"), c.stp);
    EXPECT_EQ(Count(sent, "#CTP"), 6u);
    EXPECT_NE(sent.find("Pilot withavLS8     D-1234  "), std::string::npos) << sent;
    /* point 0 "Point0", flags 5, 47°15.00' N 8°30.00' E */
    EXPECT_NE(sent.find("#STP00506F696E743005"
                        "2F05DC080BB8"), std::string::npos) << sent;
  }
}

TEST(EWLoggerProtocol, TimeOutRestoresTheLine)
{
  PtyDevice d{"EW Logger"};
  /* it connects but never confirms the pilot line */
  d.emulator.answer = PerLine('\r', [](std::string line) -> std::string {
    return line == "##" ? "IO Mode.\r" : "";
  });
  Device &device = d.Start();
  EXPECT_THROW(device.Declare(MakeDeclaration(2), nullptr, d.env), DeviceTimeout);
  EXPECT_TRUE(d.WaitReceived("NMEA\r\n"));
  EXPECT_EQ(d.port.GetBaudrate(), 38400u);
}

TEST(EWMicroRecorderProtocol, Declaration)
{
  PtyDevice d{"EW MicroRecorder"};
  d.emulator.answer = [](const std::string &, std::string_view chunk) {
    std::string out;
    for (const char ch : chunk) {
      if (ch == '\x02')
        out += "noise---- EW microRecorder\r\nUSER DETAILS\r\nold\r\n\x13";
      else if (ch == '\x03')
        out += "Declaration uploaded successfully\r\n";
    }
    return out;
  };
  Device &device = d.Start();

  EXPECT_FALSE(device.Declare(MakeDeclaration(1), nullptr, d.env));
  ASSERT_TRUE(device.Declare(MakeDeclaration(2, "Ann (Pilot)"), nullptr, d.env));
  const std::string sent = d.emulator.Received();
  EXPECT_NE(sent.find("\x16\x18---- EW microRecorder\r\nUSER DETAILS\r\n"),
            std::string::npos) << sent;
  EXPECT_NE(sent.find("Pilot Name: Ann  Pilot \r\n"), std::string::npos);
  EXPECT_EQ(Count(sent, "TP LatLon: 0000000N00000000E TURN POINT\r\n"), 10u);
  EXPECT_NE(sent.find("Start LatLon: 4715000N00830000E Point0\r\n"),
            std::string::npos);
  EXPECT_NE(sent.find("Land LatLon: 4715000N00830600E Point1\r\n"),
            std::string::npos);
}

TEST(EWMicroRecorderProtocol, SlowRecorderGetsTheWholeAttempt)
{
  /* the recorder answers only the second request: the first attempt
     waits its full 8 s (nine of them give a silent recorder 72 s) */
  PtyDevice d{"EW MicroRecorder"};
  d.emulator.answer = [requests = 0u](const std::string &,
                                      std::string_view chunk) mutable {
    std::string out;
    for (const char ch : chunk) {
      if (ch == '\x02' && ++requests == 2)
        out += "---- EW microRecorder\r\n\x13";
      else if (ch == '\x03')
        out += "Declaration uploaded successfully\r\n";
    }
    return out;
  };
  Device &device = d.Start();

  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(device.Declare(MakeDeclaration(2), nullptr, d.env));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(Count(d.emulator.Received(), "\x02"), 2u);
  EXPECT_GE(elapsed, 7500ms);
}

TEST(EWMicroRecorderProtocol, TextWithoutDashIsRefused)
{
  PtyDevice d{"EW MicroRecorder"};
  d.emulator.answer = [](const std::string &, std::string_view chunk) {
    return chunk.find('\x02') != chunk.npos ? std::string{"no dash here\x13"}
                                            : std::string{};
  };
  Device &device = d.Start();
  EXPECT_FALSE(device.Declare(MakeDeclaration(3), nullptr, d.env));
  EXPECT_EQ(Count(d.emulator.Received(), "\x02"), 9u);
}
