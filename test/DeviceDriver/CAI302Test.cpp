// The Cambridge CAI 302: its sentences, and its command-line interface
// (declaration, flight list and download, commands) through a
// pseudo-terminal.

#include "DriverTestUtil.hpp"
#include "Peer/PtyDriverRig.hpp"
#include "Peer/CAI302Emulator.hpp"
#include "Peer/FlarmPeerThread.hpp"
#include "Peer/Pty.hpp"
#include "DeviceDriver/CAI302/CAI302Device.hpp"
#include "DeviceDriver/CAI302/ManageCAI302.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Device/Port/SerialPort.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/Plane.hpp"
#include "Foundation/OS/Path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace DriverTest;
using namespace std::chrono_literals;
using Emulator = DevicePeer::CAI302Emulator;
using Bytes = Emulator::Bytes;

namespace {

struct PtyCAI302 : DevicePeer::PtyDriverRig<Emulator, CAI302Device> {
  explicit PtyCAI302(unsigned bulk = 0) :PtyDriverRig("CAI 302", 9600) {
    config.bulk_baud_rate = bulk;
  }

  bool WaitMode(Emulator::Mode m) const {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (emulator.GetMode() != m) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  /** The recorded lines that start with @p prefix. */
  std::vector<std::string> Lines(std::string_view prefix) const {
    std::vector<std::string> r;
    for (const auto &l : emulator.Lines())
      if (l.substr(0, prefix.size()) == prefix)
        r.push_back(l);
    return r;
  }
};

struct TempFile {
  std::string path;
  TempFile() {
    path = (std::filesystem::temp_directory_path() /
            ("zeplor-cai-" + std::to_string(getpid()) + "-" +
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
MakeDeclaration(const char *pilot, const char *type, const char *registration,
                std::vector<std::string> names)
{
  LoggerSettings logger{};
  Plane plane{};
  Declaration d{logger, plane};
  d.pilot_name = pilot;
  d.aircraft_type = type;
  d.aircraft_registration = registration;
  DeclarationZone zone;
  zone.radius = 500;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Waypoint wp{GeoPoint{Angle::Degrees(8.5 + 0.25 * i),
                         Angle::Degrees(-47.25)}};
    wp.name = names[i];
    if (i == 0)
      wp.SetElevation(432.7);
    d.turnpoints.emplace_back(wp, zone, false);
  }
  return d;
}

} // namespace

TEST(CAI302, ReceivedSentences)
{
  const double KT = 0.514444;
  std::vector<LineCase> cases{
    {"CAI 302", Sentence("PCAIB,1,2,3"), true, nullptr},
    {"CAI 302", Sentence("PCAID,N,512,27,x"), true, [](const NMEAInfo &i) {
      EXPECT_TRUE(i.pressure_altitude_available);
      EXPECT_EQ(i.pressure_altitude, 512);
      EXPECT_TRUE(i.engine_noise_level_available);
      EXPECT_EQ(i.engine_noise_level, 27u);
    }},
    /* wind from 270° at 5 m/s blows towards 90° */
    {"CAI 302", Sentence("w,270,50,0,0,2500,1013,3000,230,0,0,20,50,90").replace(0, 1, "!"),
     true, [KT](const NMEAInfo &i) {
      ASSERT_TRUE(i.external_wind_available);
      EXPECT_NEAR(i.external_wind.bearing.Degrees(), 90, 1e-9);
      EXPECT_NEAR(i.external_wind.norm, 5, 1e-9);
      EXPECT_TRUE(i.baro_altitude_available);
      EXPECT_EQ(i.baro_altitude, 1500);
      EXPECT_NEAR(i.settings.qnh.GetHectoPascal(), 1013, 1e-9);
      EXPECT_TRUE(i.airspeed_available);
      EXPECT_NEAR(i.true_airspeed, 30, 1e-9);
      EXPECT_NEAR(i.total_energy_vario, 3 * KT, 1e-9);
      EXPECT_NEAR(i.settings.mac_cready, 2 * KT, 1e-9);
      EXPECT_NEAR(i.settings.ballast_fraction, 0.5, 1e-9);
      EXPECT_NEAR(i.settings.bugs, 0.9, 1e-9);
    }},
    /* a wind of 200 m/s or more is skipped, the later fields are not */
    {"CAI 302", Sentence("w,270,2000,0,0,2500,1013,3000,190,0,0,20,50,90").replace(0, 1, "!"),
     true, [KT](const NMEAInfo &i) {
      EXPECT_FALSE(i.external_wind_available);
      EXPECT_EQ(i.baro_altitude, 1500);
      EXPECT_NEAR(i.total_energy_vario, -1 * KT, 1e-9);
      EXPECT_NEAR(i.settings.bugs, 0.9, 1e-9);
    }},
    {"CAI 302", Sentence("w,270,-5,0,0,2500,400,3000,190,0,0,,,40").replace(0, 1, "!"),
     true, [](const NMEAInfo &i) {
      EXPECT_FALSE(i.external_wind_available);
      /* QNH out of 500..1500 and bugs below 50 % are refused */
      EXPECT_FALSE(i.settings.qnh_available);
      EXPECT_FALSE(i.settings.bugs_available);
      EXPECT_TRUE(i.baro_altitude_available);
    }},
    /* a bad checksum: not handled */
    {"CAI 302", "!w,270,50,0,0,2500,1013,3000,230,0,0,20,50,90*00", false,
     [](const NMEAInfo &i) { EXPECT_FALSE(i.external_wind_available); }},
    {"CAI 302", Sentence("GPRMB,A"), false, nullptr},
  };
  RunLineCases(cases);
}

TEST(CAI302, SettingsSentAsShortCommands)
{
  DriverFixture f{"CAI 302"};
  EXPECT_TRUE(f.device->PutMacCready(2 * 0.514444, f.env));
  EXPECT_TRUE(f.device->PutBugs(0.85, f.env));
  EXPECT_TRUE(f.device->PutBallast(0.5, 1.2, f.env));
  EXPECT_EQ(f.TakeWritten(), "!g,m20\r!g,u85\r!g,b5\r");
}

TEST(CAI302, LocationAndLines)
{
  struct Case { double lat, lon; const char *text; };
  for (const auto &c : {
         Case{47.5, 8.25, "4730.0000N,00815.0000E"},
         Case{-33.125, -70.5, "3307.5000S,07030.0000W"},
         /* the minutes never read 60 */
         Case{47.99999999, 7.999999999, "4800.0000N,00800.0000E"},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CAI302::FormatLocation(GeoPoint{Angle::Degrees(c.lon),
                                              Angle::Degrees(c.lat)}),
              c.text);
  }

  /* typed text can never start a new command or field */
  CAI302::CAI302Pilot pilot;
  pilot.SetName("Ann\rCLEAR LOG,*$\xc3\xa9x");
  pilot.bytes[24] = 3;
  pilot.SetUnitWord(0x0155);
  EXPECT_EQ(CAI302::FormatPilotLine(pilot, 64),
            "O,AnnCLEAR LOG x          ,16387,0,0,0,0,0,0,0,0,0,0,0,0,0,341,0\r");
  CAI302::CAI302Polar polar;
  polar.SetText(0, "LS8,x");
  polar.SetText(12, "D-1*2");
  polar.bytes[28] = 1;  // a word the instrument sends, never sent back: 0
  polar.bytes[32] = 1;
  EXPECT_EQ(CAI302::FormatPolarLine(polar),
            "G,LS8 x       ,D-12        ,0,0,0,256,0,0,0,0\r");

  EXPECT_THROW(CAI302::BaudRateCode(14400), std::runtime_error);
  EXPECT_EQ(CAI302::BaudRateCode(115200), 11u);
}

TEST(CAI302Protocol, Declaration)
{
  PtyCAI302 c;
  for (std::size_t i = 0; i < 24; ++i)
    c.emulator.pilot[i] = 'Z';
  c.emulator.pilot[44] = 0x01;
  c.emulator.pilot[45] = 0x23;
  CAI302Device &device = c.Start();

  const auto d = MakeDeclaration("A very long pilot name, truly\r*",
                                 "Discus 2cT long", "D-KXYZ-12345",
                                 {"Start point long name", "Finish"});
  ASSERT_TRUE(device.Declare(d, nullptr, c.env));
  EXPECT_EQ(device.GetMode(), CAI302Device::Mode::DOWNLOAD);

  EXPECT_EQ(c.Lines("O,"), std::vector<std::string>{
      "O,A very long pilot name  ,0,0,0,0,0,0,0,0,0,0,0,0,0,0,291,0"});
  EXPECT_EQ(c.Lines("G,"), std::vector<std::string>{
      "G,Discus 2cT  ,D-KXYZ-1234 ,0,0,0,0,0,0,0,0"});
  EXPECT_EQ(c.Lines("D,"), (std::vector<std::string>{
      "D,128,4715.0000S,00830.0000E,Start point ,432",
      "D,129,4715.0000S,00845.0000E,Finish,0",
      "D,255"}));
  /* upload mode first, then download mode */
  const auto lines = c.emulator.Lines();
  const auto up = std::find(lines.begin(), lines.end(), "UPLOAD 1");
  const auto down = std::find(lines.begin(), lines.end(), "DOWNLOAD 1");
  ASSERT_NE(up, lines.end());
  ASSERT_NE(down, lines.end());
  EXPECT_LT(up, down);

  /* back to NMEA */
  ASSERT_TRUE(device.EnableNMEA(c.env));
  EXPECT_TRUE(c.WaitMode(Emulator::Mode::NMEA));
  EXPECT_EQ(device.GetMode(), CAI302Device::Mode::NMEA);
}

TEST(CAI302Protocol, SilentInstrument)
{
  PtyCAI302 c;
  c.emulator.silent = true;
  CAI302Device &device = c.Start();
  const auto d = MakeDeclaration("P", "T", "R", {"a", "b"});
  EXPECT_THROW(device.Declare(d, nullptr, c.env), DeviceTimeout);
  EXPECT_EQ(device.GetMode(), CAI302Device::Mode::UNKNOWN);
}

TEST(CAI302Protocol, BulkBaudRate)
{
  /* the same rate as the normal one: no BAUD command */
  {
    PtyCAI302 c{9600};
    c.emulator.list_blocks = {Emulator::ListBlock(
      {Emulator::ListRecord(2026, 7, 1, 10, 0, 0, 12, 30, 5)})};
    CAI302Device &device = c.Start();
    RecordedFlightList list;
    ASSERT_TRUE(device.ReadFlightList(list, c.env));
    EXPECT_TRUE(c.Lines("BAUD").empty());
  }

  /* a faster rate: there and back */
  {
    PtyCAI302 c{38400};
    c.emulator.list_blocks = {Emulator::ListBlock(
      {Emulator::ListRecord(2026, 7, 1, 10, 0, 0, 12, 30, 5)})};
    CAI302Device &device = c.Start();
    RecordedFlightList list;
    ASSERT_TRUE(device.ReadFlightList(list, c.env));
    EXPECT_EQ(c.Lines("BAUD"), (std::vector<std::string>{"BAUD 9", "BAUD 7"}));
    EXPECT_EQ(c.port.GetBaudrate(), 9600u);
  }

  /* the instrument goes quiet after the switch: the line comes back to
     its own rate */
  {
    PtyCAI302 c{38400};
    c.emulator.silent_after_baud = true;
    CAI302Device &device = c.Start();
    RecordedFlightInfo flight;
    EXPECT_THROW(device.DownloadFlight(flight, Path{"/nonexistent/x.igc"}, c.env),
                 DeviceTimeout);
    EXPECT_EQ(c.port.GetBaudrate(), 9600u);
    EXPECT_EQ(device.GetMode(), CAI302Device::Mode::UNKNOWN);
  }

  /* a rate the instrument lacks */
  {
    PtyCAI302 c{14400};
    CAI302Device &device = c.Start();
    RecordedFlightList list;
    try {
      device.ReadFlightList(list, c.env);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "Baud rate not supported by CAI302");
    }
    EXPECT_TRUE(c.Lines("BAUD").empty());
    EXPECT_EQ(c.port.GetBaudrate(), 9600u);
  }
}

TEST(CAI302Protocol, FlightList)
{
  PtyCAI302 c;
  /* block 0 is all empty months, block 1 holds two flights */
  c.emulator.list_blocks = {
    Emulator::ListBlock({}),
    Emulator::ListBlock({Emulator::ListRecord(2026, 1, 1, 0, 0, 0, 0, 0, 0),
                         Emulator::ListRecord(2025, 6, 14, 9, 8, 7, 15, 0, 1),
                         Emulator::ListRecord(2026, 0, 1, 0, 0, 0, 0, 0, 0),
                         Emulator::ListRecord(2026, 7, 2, 11, 0, 0, 13, 0, 0)}),
  };
  /* the first request is rejected once and sent again */
  c.emulator.reject_long = 1;
  CAI302Device &device = c.Start();

  RecordedFlightList list;
  ASSERT_TRUE(device.ReadFlightList(list, c.env));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].date, BrokenDate(2025, 6, 14));
  EXPECT_EQ(list[1].start_time, BrokenTime(9, 8, 7));
  EXPECT_EQ(list[1].end_time, BrokenTime(15, 0, 1));
  /* the numbering counts the empty slots too */
  EXPECT_EQ(list[0].driver_data[1], 8);
  EXPECT_EQ(list[1].driver_data[1], 9);
  EXPECT_EQ(list[2].driver_data[1], 11);
  EXPECT_EQ(c.Lines("B 196").size(), 2u);
  EXPECT_EQ(c.Lines("B ").size(), 9u);

  /* rejected twice: the list ends there; nothing listed is false */
  c.emulator.list_blocks.clear();
  c.emulator.reject_long = 2;
  RecordedFlightList empty;
  EXPECT_FALSE(device.ReadFlightList(empty, c.env));
  EXPECT_TRUE(empty.empty());
}

TEST(CAI302Protocol, FlightDownload)
{
  struct Case { std::size_t size; unsigned extra; bool ok; };
  for (const auto &t : {
         Case{1000, 0, true},
         /* the last block exactly full: one more "B N" with count 0 */
         Case{512, 0, true},
         Case{0, 0, true},
         /* a count larger than what follows */
         Case{700, 5, false},
       }) {
    SCOPED_TRACE(t.size);
    PtyCAI302 c{19200};
    for (std::size_t i = 0; i < t.size; ++i)
      c.emulator.flight.push_back(std::uint8_t('A' + i % 26));
    c.emulator.block_size = 256;
    c.emulator.extra_count = t.extra;
    CAI302Device &device = c.Start();

    RecordedFlightInfo flight;
    flight.driver_data[1] = 3;
    TempFile file;
    EXPECT_EQ(device.DownloadFlight(flight, Path{file.path.c_str()}, c.env), t.ok);
    EXPECT_EQ(c.port.GetBaudrate(), 9600u);
    EXPECT_EQ(c.Lines("BAUD"), (std::vector<std::string>{"BAUD 8", "BAUD 7"}));
    if (!t.ok) {
      EXPECT_FALSE(std::filesystem::exists(file.path));
      EXPECT_FALSE(std::filesystem::exists(file.path + ".tmp"));
      continue;
    }

    EXPECT_EQ(c.Lines("B 67").size(), 1u);
    EXPECT_EQ(c.Lines("B N").size(), t.size / 256 + 1);
    EXPECT_EQ(file.Read(),
              std::string(c.emulator.flight.begin(), c.emulator.flight.end()) +
              "GSIGNATURE\r\n");
  }
}

TEST(CAI302Protocol, CommandsAndPilots)
{
  PtyCAI302 c;
  c.emulator.pilot[0] = 'J';
  c.emulator.pilot[44] = 0x00;
  c.emulator.pilot[45] = 0x42;
  c.emulator.navpoints = 300;
  CAI302Device &device = c.Start();

  EXPECT_TRUE(device.StartLogging(c.env));
  EXPECT_TRUE(device.StopLogging(c.env));
  EXPECT_TRUE(device.ClearLog(c.env));
  EXPECT_TRUE(device.SetVolume(3, c.env));
  EXPECT_EQ(device.GetMode(), CAI302Device::Mode::COMMAND);
  EXPECT_EQ(c.Lines("START").size(), 1u);
  EXPECT_EQ(c.Lines("STOP").size(), 1u);
  EXPECT_EQ(c.Lines("CLEAR LOG").size(), 1u);
  EXPECT_EQ(c.Lines("VOL 3").size(), 1u);

  CAI302::CAI302Pilot pilot;
  ASSERT_TRUE(device.ReadActivePilot(pilot, c.env));
  EXPECT_EQ(pilot.GetName(), "J");
  EXPECT_EQ(pilot.GetUnitWord(), 0x42);
  EXPECT_EQ(device.ReadNavpointCount(c.env), 300);

  pilot.SetUnitWord(0x43);
  ASSERT_TRUE(device.WriteActivePilot(pilot, c.env));
  ASSERT_TRUE(device.WritePilot(2, pilot, c.env));
  EXPECT_EQ(c.Lines("O,"), (std::vector<std::string>{
      "O,J                       ,0,0,0,0,0,0,0,0,0,0,0,0,0,0,67,0",
      "O,J                       ,16896,0,0,0,0,0,0,0,0,0,0,0,0,0,67,0"}));

  Waypoint wp{GeoPoint{Angle::Degrees(8.5), Angle::Degrees(47.5)}};
  wp.name = "Home, sweet\x01 home \xe2\x82\xac";
  wp.comment = "$rwy*";
  wp.type = Waypoint::Type::Airport;
  wp.flags.home = true;
  wp.flags.turn_point = true;
  wp.SetElevation(455.9);
  ASSERT_TRUE(device.WriteNavpoint(1, wp, c.env));
  ASSERT_TRUE(device.CloseWaypoints(c.env));
  EXPECT_EQ(c.Lines("C,"), (std::vector<std::string>{
      "C,0,4730.0000N,00830.0000E,455,1,331,Home  sweet home ,rwy         ",
      "C,-1"}));
}

TEST(CAI302, UnitsEditorChangesOnlyItsBits)
{
  CAI302::CAI302Pilot pilot;
  for (std::size_t i = 0; i < pilot.bytes.size(); ++i)
    pilot.bytes[i] = std::uint8_t(0xa0 + i);
  pilot.SetUnitWord(0xff00 | 0b10'01'1010);
  pilot.bytes[26] = 1;
  const auto original = pilot;

  auto v = CAI302UnitsEditor::GetValues(pilot);
  EXPECT_EQ(v, (CAI302UnitsEditor::Values{0, 1, 0, 1, 1, 2, 1}));
  EXPECT_FALSE(CAI302UnitsEditor::Apply(pilot, v));
  EXPECT_EQ(pilot.bytes, original.bytes);

  /* distance to miles, sink tone off */
  v[4] = 2;
  v[6] = 0;
  EXPECT_TRUE(CAI302UnitsEditor::Apply(pilot, v));
  EXPECT_EQ(pilot.GetUnitWord(), 0xff00 | 0b10'10'1010);
  EXPECT_EQ(pilot.bytes[26], 0);
  for (std::size_t i = 0; i < pilot.bytes.size(); ++i)
    if (i != 26 && i != 44 && i != 45) {
      EXPECT_EQ(pilot.bytes[i], original.bytes[i]) << i;
    }
}

namespace {

/** Records what the uploader reports. */
class RecordingEnvironment final : public QuietOperationEnvironment {
public:
  std::vector<std::string> errors;
  void SetErrorMessage(const char *text) noexcept override {
    errors.emplace_back(text);
  }
};

std::string
WriteCup(unsigned n)
{
  const auto path = (std::filesystem::temp_directory_path() /
                     ("zeplor-cai-" + std::to_string(getpid()) + "-" +
                      std::to_string(n) + ".cup")).string();
  std::ofstream out{path};
  out << "name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc,userdata,pics\n";
  for (unsigned i = 0; i < n; ++i)
    out << "\"WP" << i << "\",W" << i << ",DE," << 4000 + i / 60 % 60 << "."
        << i % 1000 / 100 << i % 100 / 10 << i % 10 << "N,00815.000E,500.0m,1,,,,,,,\n";
  return path;
}

} // namespace

TEST(CAI302Protocol, WaypointUpload)
{
  /* an empty file: points cleared, no "C,0", still closed */
  {
    const std::string path = WriteCup(0);
    PtyCAI302 c{38400};
    CAI302Device &device = c.Start();
    RecordingEnvironment env;
    CAI302WaypointUploader{path, device}.Run(env);
    std::filesystem::remove(path);
    EXPECT_TRUE(env.errors.empty());
    EXPECT_EQ(c.Lines("CLEAR POINTS").size(), 1u);
    EXPECT_EQ(c.Lines("C,"), std::vector<std::string>{"C,-1"});
    EXPECT_EQ(c.Lines("BAUD"), (std::vector<std::string>{"BAUD 9", "BAUD 7"}));
    EXPECT_EQ(c.port.GetBaudrate(), 9600u);
  }

  /* 10,000 are too many: nothing is touched */
  {
    const std::string path = WriteCup(10000);
    PtyCAI302 c;
    CAI302Device &device = c.Start();
    RecordingEnvironment env;
    CAI302WaypointUploader{path, device}.Run(env);
    std::filesystem::remove(path);
    EXPECT_EQ(env.errors, std::vector<std::string>{"Too many waypoints."});
    EXPECT_TRUE(c.emulator.Lines().empty());
  }

  /* 9,999 are taken; the pilot cancels a few points in, and the line
     comes back to its own rate */
  {
    class CancelAt final : public QuietOperationEnvironment {
    public:
      std::vector<std::string> errors;
      unsigned range = 0, position = 0;
      void SetProgressRange(unsigned r) noexcept override { range = r; }
      void SetProgressPosition(unsigned p) noexcept override { position = p; }
      void SetErrorMessage(const char *text) noexcept override {
        errors.emplace_back(text);
      }
      bool IsCancelled() const noexcept override { return position >= 5; }
    } env;
    const std::string path = WriteCup(9999);
    PtyCAI302 c{38400};
    CAI302Device &device = c.Start();
    EXPECT_THROW(CAI302WaypointUploader(path, device).Run(env),
                 OperationCancelled);
    std::filesystem::remove(path);
    EXPECT_TRUE(env.errors.empty());
    EXPECT_EQ(env.range, 10000u);
    EXPECT_GE(c.Lines("C,0,").size(), 4u);
    EXPECT_EQ(c.port.GetBaudrate(), 9600u);
  }

  /* a real file: every point arrives, numbered from 1, cleaned */
  {
    const char *file = ZEPLOR_SHARED_DATA_DIR "/waypoints/aerofiles-simple.cup";
    PtyCAI302 c;
    CAI302Device &device = c.Start();
    RecordingEnvironment env;
    CAI302WaypointUploader{file, device}.Run(env);
    EXPECT_TRUE(env.errors.empty());
    const auto lines = c.Lines("C,0,");
    EXPECT_GT(lines.size(), 5u);
    for (const auto &l : lines)
      EXPECT_EQ(std::count(l.begin(), l.end(), ','), 8) << l;
    EXPECT_EQ(c.Lines("C,-1").size(), 1u);
  }

  /* a file that cannot be read leaves the instrument's points alone */
  {
    PtyCAI302 c;
    CAI302Device &device = c.Start();
    RecordingEnvironment env;
    CAI302WaypointUploader{"/nonexistent/file.cup", device}.Run(env);
    EXPECT_EQ(env.errors.size(), 1u);
    EXPECT_TRUE(c.emulator.Lines().empty());
  }
}
