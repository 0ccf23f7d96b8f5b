// The Volkslogger: its sentence, the conversion of its flights and its
// command protocol through a pseudo-terminal.

#include "DriverTestUtil.hpp"
#include "Peer/PtyDriverRig.hpp"
#include "Peer/FlarmPeerThread.hpp"
#include "Peer/Pty.hpp"
#include "Peer/VolksloggerEmulator.hpp"
#include "support/IgcChecker.hpp"
#include "DeviceDriver/Volkslogger/Convert.hpp"
#include "DeviceDriver/Volkslogger/Database.hpp"
#include "DeviceDriver/Volkslogger/Protocol.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Device/Port/SerialPort.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/Plane.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/StringOutputStream.hpp"
#include "Foundation/OS/Path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

using namespace DriverTest;
using namespace std::chrono_literals;
using Emulator = DevicePeer::VolksloggerEmulator;

namespace {

struct Converted {
  std::size_t signed_length;
  std::string text;
};

Converted
Convert(const std::vector<std::uint8_t> &data)
{
  StringOutputStream sos;
  BufferedOutputStream out{sos};
  const auto n = Volkslogger::ConvertFlight(out, data, true);
  if (n > 0)
    Volkslogger::WriteGRecords(out, std::span{data}.first(n));
  out.Flush();
  return {n, sos.GetValue()};
}

/** The recorder's CR LF line ends are fine; the checker reads LF. */
std::vector<std::string>
CheckRecorderIgc(std::string text)
{
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      lf.push_back(text[i]);
  return IgcChecker::CheckText(lf);
}

std::vector<std::string>
Lines(const std::string &text)
{
  std::vector<std::string> lines;
  std::istringstream in{text};
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string>
Starting(const std::vector<std::string> &lines, char letter)
{
  std::vector<std::string> r;
  for (const auto &l : lines)
    if (!l.empty() && l[0] == letter)
      r.push_back(l);
  return r;
}

struct PtyVolkslogger : DevicePeer::PtyDriverRig<Emulator> {
  PtyVolkslogger() :PtyDriverRig("Volkslogger", 38400) {
    config.bulk_baud_rate = 115200;
  }
};

struct TempFile {
  std::string path;
  TempFile() {
    path = (std::filesystem::temp_directory_path() /
            ("zeplor-vl-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
             ".igc")).string();
    std::filesystem::remove(path);
  }
  ~TempFile() { std::filesystem::remove(path); }
};

Declaration
MakeDeclaration(unsigned n)
{
  LoggerSettings logger{};
  Plane plane{};
  Declaration d{logger, plane};
  d.pilot_name = "Jane Pilot";
  d.aircraft_type = "ls8";
  d.aircraft_registration = "D-1234";
  DeclarationZone zone;
  zone.radius = 500;
  for (unsigned i = 0; i < n; ++i) {
    Waypoint wp{GeoPoint{Angle::Degrees(8 + 0.1 * i), Angle::Degrees(47)}};
    wp.name = "tp" + std::to_string(i);
    d.turnpoints.emplace_back(wp, zone, false);
  }
  return d;
}

/** The fields of the declaration area: id to data. */
std::vector<std::pair<unsigned, std::vector<std::uint8_t>>>
Fields(const std::vector<std::uint8_t> &database)
{
  std::vector<std::pair<unsigned, std::vector<std::uint8_t>>> r;
  for (std::size_t p = Volkslogger::BLOCK_SIZE; p < database.size();) {
    const unsigned total = database[p];
    if (total == 0xff || total < 2)
      break;
    r.emplace_back(database[p + 1],
                   std::vector<std::uint8_t>(database.begin() + p + 2,
                                             database.begin() + p + total));
    p += total;
  }
  return r;
}

} // namespace

TEST(Volkslogger, PressureAltitudeSentence)
{
  struct Case { const char *value; double altitude; };
  for (const auto &c : {Case{"FFFF", 0}, Case{"EA60", 60000},
                        Case{"FFFE", -1}, Case{"0100", 256}}) {
    SCOPED_TRACE(c.value);
    DriverFixture f{"Volkslogger"};
    /* the generic parser sees the line as well */
    EXPECT_FALSE(f.ParseSentence(std::string{"PGCS,1,"} + c.value));
    ASSERT_TRUE(f.info.pressure_altitude_available);
    EXPECT_EQ(f.info.pressure_altitude, c.altitude);
  }
  DriverFixture f{"Volkslogger"};
  EXPECT_FALSE(f.ParseSentence("PGCS,2,0100"));
  EXPECT_FALSE(f.info.pressure_altitude_available);
}

TEST(VolksloggerConvert, FlightBecomesAValidIgcFile)
{
  const auto data = Emulator::MakeFlight(3);
  const auto c = Convert(data);
  ASSERT_EQ(c.signed_length, data.size());
  EXPECT_EQ(CheckRecorderIgc(c.text), std::vector<std::string>{}) << c.text;

  const auto lines = Lines(c.text);
  ASSERT_FALSE(lines.empty());
  /* serial 0x1234 = 4660 in base 36 */
  EXPECT_EQ(lines[0], "AGCS3LG");
  EXPECT_EQ(lines[1], "HFDTE010726");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "HFPLTPILOT:JOHN DOE"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "HFRHWHARDWAREVERSION:3.4"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "I023638FXA3941ENL"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LGCSTKF120000TAKEOFF DETECTED"), lines.end());

  const auto cs = Starting(lines, 'C');
  ASSERT_EQ(cs.size(), 6u);
  EXPECT_EQ(cs[0], "C010726120000000000000701");
  EXPECT_EQ(cs[1], "C4700000N00800000EHOME");
  EXPECT_EQ(cs[3], "C4710000N00810000ETURN");

  const auto bs = Starting(lines, 'B');
  ASSERT_EQ(bs.size(), 4u);
  /* compressed fixes add to the previous fix */
  EXPECT_EQ(bs[0].substr(0, 25), "B1200004700000N00800000EA");
  EXPECT_EQ(bs[1].substr(0, 25), "B1200014700005N00800003EA");
  EXPECT_EQ(bs[2].substr(0, 25), "B1200024700010N00800006EA");
  /* gps 150 × 10 − 1000 m, accuracy 3 → 100, noise 50 → 100 */
  EXPECT_EQ(bs[0].substr(30), "00500100100");
  EXPECT_EQ(bs[1].substr(35), "100290");
}

TEST(VolksloggerConvert, HardwareVersionAndAltitudes)
{
  /* below 3.3 no noise field; a GPS altitude below the datum */
  const auto c = Convert(Emulator::MakeFlight(1, 0x32, 50));
  ASSERT_GT(c.signed_length, 0u);
  EXPECT_EQ(CheckRecorderIgc(c.text), std::vector<std::string>{}) << c.text;
  const auto lines = Lines(c.text);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "I013638FXA"), lines.end());
  const auto bs = Starting(lines, 'B');
  ASSERT_EQ(bs.size(), 2u);
  EXPECT_EQ(bs[0].size(), 38u);
  EXPECT_EQ(bs[0].substr(30, 5), "-0500");

  EXPECT_EQ(Volkslogger::PressureAltitude(0), 0);
  EXPECT_EQ(Volkslogger::PressureAltitude(3773), 0);
  EXPECT_EQ(Volkslogger::PressureAltitude(843), 10998);
  EXPECT_EQ(Volkslogger::PressureAltitude(842), 11005);
  EXPECT_EQ(Volkslogger::EngineNoiseLevel(124), 248u);
  EXPECT_EQ(Volkslogger::EngineNoiseLevel(187), 746u);
  EXPECT_EQ(Volkslogger::EngineNoiseLevel(255), 999u);
}

TEST(VolksloggerConvert, GRecordPadding)
{
  struct Case { std::size_t n; std::string last_line_tail; std::size_t lines; };
  for (const auto &c : {Case{54, "", 1}, Case{108, "", 2}, Case{57, "zzzz", 2},
                        Case{55, "0Ezz", 2}, Case{0, "", 0}}) {
    SCOPED_TRACE(c.n);
    std::vector<std::uint8_t> data(c.n, 0);
    StringOutputStream sos;
    BufferedOutputStream out{sos};
    Volkslogger::WriteGRecords(out, data);
    out.Flush();
    const auto lines = Lines(sos.GetValue());
    ASSERT_EQ(lines.size(), c.lines);
    if (c.lines == 0)
      continue;
    EXPECT_EQ(lines[0].size(), 73u);
    if (!c.last_line_tail.empty()) {
      EXPECT_TRUE(lines.back().ends_with(c.last_line_tail)) << lines.back();
      EXPECT_EQ(lines.back().size(), 1 + 4 * ((c.n % 54 + 2) / 3 + (c.n % 3 == 0)));
    }
  }
}

TEST(VolksloggerConvert, MalformedImagesFail)
{
  auto flight = Emulator::MakeFlight(1);
  struct Case { const char *what; std::vector<std::uint8_t> data; };
  std::vector<Case> cases{
    {"empty", {}},
    {"version 5", [&]{ auto d = flight; d[0] = 0x45; return d; }()},
    {"cut before the end record", {flight.begin(), flight.end() - 10}},
    {"field shorter than its head", {0x41, 0x20, 0x01, 0x60}},
    {"compressed fix in the first format", {0x40, 0xe0, 0x60}},
    {"field past the end", {0x41, 0x20, 0x40, 0x01}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Convert(c.data).signed_length, 0u);
  }
}

TEST(VolksloggerDatabase, DirectoryAndFields)
{
  Volkslogger::Database db;
  std::vector<std::uint8_t> image(Volkslogger::DATABASE_SIZE, 0xff);
  /* table 1 in use */
  image[6] = 0x00; image[7] = 0x30; image[8] = 0x00; image[9] = 0x50;
  image[10] = 16; image[11] = 16;
  db.Load(image);
  EXPECT_EQ(db.tables[0].record_length, 13u);
  EXPECT_EQ(db.tables[0].first, 0xffffu);
  EXPECT_EQ(db.tables[1].first, 0x30u);
  EXPECT_EQ(db.tables[1].last, 0x50u);
  EXPECT_EQ(db.tables[3].record_length, 144u);

  EXPECT_EQ(Volkslogger::ZoneSize(true, 1, 0, 0), 0x11);
  EXPECT_EQ(Volkslogger::ZoneSize(true, 20, 0, 0), 10 + 16 * 2);
  EXPECT_EQ(Volkslogger::ZoneSize(true, 17, 0, 0), 0);
  EXPECT_EQ(Volkslogger::ZoneSize(false, 0, 10000, 500), 0xa5);
  EXPECT_EQ(Volkslogger::ZoneSize(false, 0, 0, 3000), 30);
}

TEST(VolksloggerDatabase, TablesAreWrittenAndReadBack)
{
  using Volkslogger::Database;
  Database db;
  const GeoPoint a = GeoPoint::FromDegrees(8.5, 47.25);
  const GeoPoint b = GeoPoint::FromDegrees(-8.25, -47.5);
  ASSERT_TRUE(db.AddWaypoint("Alpha12", a));
  ASSERT_TRUE(db.AddWaypoint("beta", b));
  ASSERT_TRUE(db.AddPilot("Ann Smith"));
  const std::pair<std::string_view, GeoPoint> route[] = {{"Alpha1", a}, {"Beta", b}};
  ASSERT_TRUE(db.AddRoute("Task one", route));
  for (unsigned t : {0u, 1u, 2u, 3u})
    db.CloseTable(t);

  /* the directory: first and last offset big-endian, lengths */
  const std::vector<std::uint8_t> directory(db.image.begin(), db.image.begin() + 24);
  EXPECT_EQ(directory, (std::vector<std::uint8_t>{
    0x00, 48, 0x00, 61, 13, 6,
    0x00, 74, 0x00, 74, 16, 16,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
    0x00, 90, 0x00, 90, 144, 14}));
  EXPECT_EQ(std::string(db.image.begin() + 48, db.image.begin() + 54), "ALPHA1");
  EXPECT_EQ(db.image[48 + 13 + 6], 0x80);  // west
  EXPECT_EQ(std::string(db.image.begin() + 74, db.image.begin() + 90), "ANN SMITH       ");
  EXPECT_EQ(std::string(db.image.begin() + 90, db.image.begin() + 104), "TASK ONE      ");
  EXPECT_TRUE(std::equal(db.image.begin() + 104, db.image.begin() + 117,
                         db.image.begin() + 48));
  EXPECT_EQ(db.db_cursor, 234u);

  /* a closed table takes no more records */
  EXPECT_FALSE(db.AddWaypoint("late", a));

  /* the recorder's copy gives the same tables back */
  Database copy;
  copy.Load(db.image);
  for (unsigned t = 0; t < 8; ++t) {
    EXPECT_EQ(copy.tables[t].first, db.tables[t].first) << t;
    EXPECT_EQ(copy.tables[t].last, db.tables[t].last) << t;
    EXPECT_EQ(copy.tables[t].record_length, db.tables[t].record_length) << t;
  }

  /* records end below 0x2FFF */
  Database full;
  unsigned n = 0;
  while (full.AddWaypoint("wp", a))
    ++n;
  EXPECT_EQ(n, (Database::RECORD_LIMIT - 48) / 13);
  EXPECT_FALSE(full.AddPilot("Ann"));
}

TEST(VolksloggerDatabase, DeclarationZonesReadBack)
{
  struct Case {
    std::uint8_t angle, size, kind;
    bool line;
    unsigned degrees;
    double width_km;
    unsigned cylinder_m, sector_m;
  } cases[] = {
    {180, Volkslogger::ZoneSize(true, 20, 0, 0), 1, true, 360, 20, 0, 0},
    {180, Volkslogger::ZoneSize(false, 0, 10000, 500), 0, false, 360, 0, 500, 10000},
    {45, Volkslogger::ZoneSize(false, 0, 3000, 0), 0, false, 90, 0, 0, 3000},
  };
  for (const auto &c : cases) {
    std::array<std::uint8_t, 16> point{};
    point[13] = c.angle;
    point[14] = c.size;
    point[15] = c.kind;
    const auto z = Volkslogger::DecodeDeclarationZone(point);
    EXPECT_EQ(z.line, c.line) << unsigned(c.size);
    EXPECT_EQ(z.sector_angle, c.degrees) << unsigned(c.size);
    EXPECT_EQ(z.line_width_km, c.width_km) << unsigned(c.size);
    EXPECT_EQ(z.cylinder_radius_m, c.cylinder_m) << unsigned(c.size);
    EXPECT_EQ(z.sector_radius_m, c.sector_m) << unsigned(c.size);
  }
}

TEST(VolksloggerProtocol, DeclarationsThroughAPty)
{
  for (const unsigned n : {2u, 15u}) {
    SCOPED_TRACE(n);
    PtyVolkslogger v;
    Device &device = v.Start();
    ASSERT_TRUE(device.Declare(MakeDeclaration(n), nullptr, v.env));
    EXPECT_EQ(v.emulator.Commands(),
              (std::vector<std::uint8_t>{4, 7, 12}));
    const auto fields = Fields(v.emulator.Database());
    std::vector<unsigned> ids;
    for (const auto &f : fields)
      ids.push_back(f.first);
    std::vector<unsigned> expected{1, 2, 3, 4, 5, 6, 8, 7, 32, 16, 33, 34};
    const unsigned turn_points = n == 2 ? 0 : 12;
    for (unsigned i = 0; i < turn_points; ++i)
      expected.push_back(49 + i);
    EXPECT_EQ(ids, expected);
    ASSERT_GE(fields.size(), 12u);
    EXPECT_EQ(std::string(fields[0].second.begin(), fields[0].second.begin() + 10),
              "JANE PILOT");
    EXPECT_EQ(fields[9].second, std::vector<std::uint8_t>{std::uint8_t(turn_points)});
    /* the finish is the last point, whatever was left out */
    const auto &finish = fields[11].second;
    EXPECT_EQ(std::string(finish.begin(), finish.begin() + 6),
              n == 2 ? "TP1   " : "TP14  ");
    EXPECT_EQ(finish[15], 0);
    EXPECT_EQ(finish[14], 5);
  }

  PtyVolkslogger v;
  Device &device = v.Start();
  EXPECT_FALSE(device.Declare(MakeDeclaration(1), nullptr, v.env));
  v.emulator.refuse = 7;
  EXPECT_FALSE(device.Declare(MakeDeclaration(2), nullptr, v.env));
}

TEST(VolksloggerProtocol, FlightListAndDownload)
{
  PtyVolkslogger v;
  v.emulator.directory = Emulator::MakeDirectory({true, false, true});
  v.emulator.flights = {Emulator::MakeFlight(2), Emulator::MakeFlight(1),
                        Emulator::MakeFlight(5)};
  Device &device = v.Start();

  RecordedFlightList list;
  ASSERT_TRUE(device.ReadFlightList(list, v.env));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].driver_data[0], 2);
  EXPECT_EQ(list[0].date, BrokenDate(2026, 7, 1));
  EXPECT_EQ(list[0].start_time, BrokenTime(12, 0, 0));
  EXPECT_EQ(list[0].end_time, BrokenTime(13, 0, 0));

  TempFile file;
  ASSERT_TRUE(device.DownloadFlight(list[1], Path{file.path.c_str()}, v.env));
  const auto text = IgcChecker::ReadFile(file.path);
  EXPECT_EQ(CheckRecorderIgc(text), std::vector<std::string>{}) << text;
  EXPECT_EQ(Starting(Lines(text), 'B').size(), 6u);
  /* the port is back at its own rate */
  EXPECT_EQ(v.port.GetBaudrate(), 38400u);

  /* a flight that does not convert leaves no file */
  v.emulator.flights[2][0] = 0x47;
  TempFile bad;
  EXPECT_FALSE(device.DownloadFlight(list[1], Path{bad.path.c_str()}, v.env));
  EXPECT_FALSE(std::filesystem::exists(bad.path));
  EXPECT_FALSE(std::filesystem::exists(bad.path + ".tmp"));
}

TEST(VolksloggerProtocol, FailuresRestoreThePort)
{
  PtyVolkslogger v;
  v.emulator.flights = {Emulator::MakeFlight(2)};
  v.emulator.silent_frames = true;
  Device &device = v.Start();

  /* the recorder never sends the flight: the pilot cancels */
  class CancelLater final : public QuietOperationEnvironment {
    const std::chrono::steady_clock::time_point end =
      std::chrono::steady_clock::now() + 2s;
  public:
    bool IsCancelled() const noexcept override {
      return std::chrono::steady_clock::now() > end;
    }
  } cancel;
  RecordedFlightInfo flight;
  TempFile file;
  EXPECT_THROW(device.DownloadFlight(flight, Path{file.path.c_str()}, cancel),
               OperationCancelled);
  EXPECT_EQ(v.port.GetBaudrate(), 38400u);
  EXPECT_FALSE(std::filesystem::exists(file.path));

  /* a directory with a bad CRC, then one longer than the buffer */
  v.emulator.silent_frames = false;
  v.emulator.bad_crc = true;
  v.emulator.directory = Emulator::MakeDirectory({true});
  RecordedFlightList list;
  EXPECT_FALSE(device.ReadFlightList(list, v.env));
  EXPECT_EQ(v.port.GetBaudrate(), 38400u);
}

TEST(VolksloggerProtocol, FrameLongerThanTheBuffer)
{
  DevicePeer::Pty pty;
  NullDataHandler handler;
  SerialPort port{nullptr, handler};
  port.Open(pty.GetSlavePath(), 9600);
  port.StopRxThread();
  QuietOperationEnvironment env;

  const std::vector<std::uint8_t> data(100, 0x10);
  const auto frame = Emulator::Frame(data);
  ASSERT_EQ(write(pty.GetMaster(), frame.data(), frame.size()),
            ssize_t(frame.size()));
  std::vector<std::uint8_t> small(50);
  EXPECT_EQ(Volkslogger::ReadBulk(port, env, small, 2s), -1);

  ASSERT_EQ(write(pty.GetMaster(), frame.data(), frame.size()),
            ssize_t(frame.size()));
  std::vector<std::uint8_t> exact(100);
  EXPECT_EQ(Volkslogger::ReadBulk(port, env, exact, 2s), 100);
  EXPECT_EQ(exact, data);
}
