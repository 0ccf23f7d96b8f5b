// The old LX loggers: flight images converted into IGC, and the binary
// command protocol through a pseudo-terminal.

#include "DriverTestUtil.hpp"
#include "Peer/FlarmPeerThread.hpp"
#include "Peer/LXBinaryEmulator.hpp"
#include "Peer/Pty.hpp"
#include "support/IgcChecker.hpp"
#include "DeviceDriver/LX/BinaryLogger.hpp"
#include "DeviceDriver/LX/Convert.hpp"
#include "DeviceDriver/LX/LXDevice.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/RecordedFlight.hpp"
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
using Bytes = std::vector<std::uint8_t>;
using Emulator = DevicePeer::LXBinaryEmulator;

namespace {

/** Builds a flight image record by record. */
struct Image {
  Bytes b;

  Image &U16(unsigned v) {
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
    return *this;
  }
  Image &U32(std::uint32_t v) {
    U16(v >> 16);
    return U16(v & 0xffff);
  }
  Image &Raw(std::initializer_list<int> bytes) {
    for (int v : bytes)
      b.push_back(std::uint8_t(v));
    return *this;
  }
  Image &Text(std::string_view text) {
    b.push_back(std::uint8_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return *this;
  }
  /** a 9-byte text field record */
  Image &Field(int type, std::string_view text) {
    b.push_back(std::uint8_t(type));
    for (unsigned i = 0; i < 9; ++i)
      b.push_back(i < text.size() ? std::uint8_t(text[i]) : 0);
    return *this;
  }
  Image &Origin(std::uint32_t time, std::int32_t lat, std::int32_t lon) {
    b.push_back(0xa0);
    U32(time);
    U32(std::uint32_t(lat));
    return U32(std::uint32_t(lon));
  }
  Image &Fix(unsigned offset, int dlat, int dlon, unsigned pressure = 100,
             unsigned gps = 200, bool valid = true) {
    b.push_back(valid ? 0xbf : 0xc3);
    U16(offset);
    U16(unsigned(dlat) & 0xffff);
    U16(unsigned(dlon) & 0xffff);
    U16(pressure);
    return U16(gps);
  }
  Image &Extensions(int type, unsigned mask) {
    b.push_back(std::uint8_t(type));
    U16(0);
    return U16(mask);
  }
  Image &FlightInfo(unsigned class_index, unsigned datum) {
    Bytes r(138, 0);
    r[0] = 0xfc;
    auto put = [&](std::size_t at, std::string_view s) {
      std::copy(s.begin(), s.end(), r.begin() + at);
    };
    put(3, "JOHN DOE");
    put(41, "LS8");
    put(53, "D-1234");
    put(61, "XY");
    put(78, "GPS");
    r[65] = std::uint8_t(class_index);
    r[76] = std::uint8_t(datum);
    r[77] = 50;
    b.insert(b.end(), r.begin(), r.end());
    return *this;
  }
  Image &End() { return Raw({0x40}); }
};

struct Result {
  bool ok;
  std::vector<std::string> lines;
  std::string text;
};

Result
Convert(const Bytes &image)
{
  StringOutputStream sos;
  BufferedOutputStream out{sos};
  const bool ok = LX::ConvertFlightToIGC(image, out);
  out.Flush();
  Result r{ok, {}, sos.GetValue()};
  std::istringstream in{r.text};
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    r.lines.push_back(line);
  }
  return r;
}

/** A whole flight as a logger stores it. */
Bytes
MakeFlight(unsigned fixes)
{
  Image i;
  i.Raw({0x80, 'S', 'T', 'R', 'e', 'R', 'A', 'Z', 0, 1});
  i.Raw({0xfb, 1, 7}).U16(2026);
  i.Field(0xf6, "LXNABC");
  i.Text("HFFTYFRTYPE:LXN COLIBRI");
  i.FlightInfo(1, 100);
  i.Extensions(0xff, 1);
  i.Origin(12 * 3600, 2820000, 480000);
  for (unsigned n = 0; n < fixes; ++n) {
    i.Fix(n, int(n), -int(n));
    i.Raw({0xf9}).U16(n % 1000);
  }
  i.Raw({0xef, 0x12});
  i.b.insert(i.b.end(), 130, 0xab);
  i.End();
  return i.b;
}

std::vector<std::string>
CheckRecorderIgc(const std::string &text)
{
  std::string lf;
  for (const char ch : text)
    if (ch != '\r')
      lf.push_back(ch);
  return IgcChecker::CheckText(lf);
}

bool
Has(const std::vector<std::string> &lines, std::string_view line)
{
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct PtyLogger {
  DevicePeer::Pty pty;
  NullDataHandler handler;
  SerialPort port{nullptr, handler};
  Emulator emulator;
  std::unique_ptr<DevicePeer::EmulatorPeerThread<Emulator>> peer;
  LXDevice device{port, 0, 0, 0, false};
  QuietOperationEnvironment env;

  PtyLogger() {
    port.Open(pty.GetSlavePath(), 19200);
  }

  LXDevice &Start() {
    peer = std::make_unique<DevicePeer::EmulatorPeerThread<Emulator>>(
      pty.GetMaster(), emulator);
    return device;
  }
};

Declaration
MakeDeclaration(unsigned n)
{
  LoggerSettings logger{};
  Plane plane{};
  Declaration d{logger, plane};
  d.pilot_name = "Jane Pilot";
  d.aircraft_type = "LS8";
  DeclarationZone zone;
  zone.radius = 500;
  for (unsigned i = 0; i < n; ++i) {
    Waypoint wp{GeoPoint{Angle::Degrees(8), Angle::Degrees(-47)}};
    wp.name = i == 0 ? "Z\xc3\xbcrich\tAirfield" : "TP" + std::to_string(i);
    d.turnpoints.emplace_back(wp, zone, false);
  }
  return d;
}

struct TempFile {
  std::string path;
  TempFile() {
    path = (std::filesystem::temp_directory_path() /
            ("zeplor-lxb-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
             ".igc")).string();
    std::filesystem::remove(path);
  }
  ~TempFile() { std::filesystem::remove(path); }
};

} // namespace

TEST(LXConvert, WholeFlightIsAValidIgcFile)
{
  const auto r = Convert(MakeFlight(20));
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(CheckRecorderIgc(r.text), std::vector<std::string>{}) << r.text;
  ASSERT_GE(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0], "ALXNABCFLIGHT:1");
  EXPECT_EQ(r.lines[1], "HFDTE010726");
  EXPECT_TRUE(Has(r.lines, "HFCCLCOMPETITIONCLASS:15-METER"));
  EXPECT_TRUE(Has(r.lines, "HFDTM100GPSDATUM:WGS-1984       "));
  EXPECT_TRUE(Has(r.lines, "LLXNORIGIN1200004700000N00800000E"));
  EXPECT_TRUE(Has(r.lines, "I013638FXA"));
  EXPECT_TRUE(Has(r.lines, "B1200034700003N00759997EA0010000200003"));
  std::string g = "G3";
  for (unsigned i = 0; i < 20; ++i)
    g += "AB";
  EXPECT_EQ(r.lines.back(), g);
}

TEST(LXConvert, Positions)
{
  /* before any origin: time 0 and 0°/0° */
  auto r = Convert(Image{}.Fix(1, 0, 0).End().b);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.lines, std::vector<std::string>{"B0000010000000N00000000EA0010000200"});

  /* offsets count from the origin, not from the previous fix */
  r = Convert(Image{}.Origin(43200, 2820000, -480000).Fix(0, 5, 1)
              .Fix(10, 6, -1, 5, 6, false).End().b);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0], "LORIGIN1200004700000N00800000W");
  EXPECT_EQ(r.lines[1], "B1200004700005N00759999WA0010000200");
  EXPECT_EQ(r.lines[2], "B1200104700006N00800001WV0000500006");
}

TEST(LXConvert, EventsAndExtensions)
{
  /* the event goes before the next fix only */
  auto r = Convert(Image{}.Origin(43200, 0, 0).Field(0xf4, "PEV")
                   .Fix(3, 0, 0).Fix(4, 0, 0).End().b);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[1], "E120003PEV");
  EXPECT_TRUE(r.lines[2].starts_with("B120003"));
  EXPECT_TRUE(r.lines[3].starts_with("B120004"));

  /* B extensions complete the B line; K lines count from the last fix */
  r = Convert(Image{}.Extensions(0xff, 1).Extensions(0xfe, 1 << 7)
              .Origin(43200, 0, 0).Fix(0, 0, 0).Raw({0xf9}).U16(7)
              .Raw({0xfa, 5}).U16(90).End().b);
  ASSERT_TRUE(r.ok) << r.text;
  ASSERT_EQ(r.lines.size(), 5u);
  EXPECT_EQ(r.lines[0], "I013638FXA");
  EXPECT_EQ(r.lines[1], "J010810HDT");
  EXPECT_EQ(r.lines[3], "B1200000000000N00000000EA0010000200007");
  EXPECT_EQ(r.lines[4], "K120005090");

  /* all of them */
  r = Convert(Image{}.Extensions(0xff, 0xffff).End().b);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.lines[0].substr(0, 17), "I163638FXA3941VXA");
  EXPECT_EQ(r.lines[0].size(), 3u + 16 * 7);
}

TEST(LXConvert, HeaderWaitsForTheClass)
{
  auto r = Convert(Image{}.FlightInfo(7, 103).End().b);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.lines.empty());

  r = Convert(Image{}.FlightInfo(7, 103).Field(0xf1, "CLUB").End().b);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(Has(r.lines, "HFCCLCOMPETITIONCLASS:CLUB"));
  EXPECT_TRUE(Has(r.lines, "HFDTM103GPSDATUM:"));
  EXPECT_TRUE(Has(r.lines, "HFPLTPILOT:JOHN DOE"));

  r = Convert(Image{}.FlightInfo(8, 0).End().b);
  EXPECT_FALSE(r.ok);
}

TEST(LXConvert, RawRecords)
{
  /* a zero run is one line, and the conversion goes on */
  auto r = Convert(Image{}.Raw({0, 0, 0, 0}).Text("LXYZ").End().b);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"LFILEMPTY4", "LXYZ"}));

  /* bytes that would break the line are left out */
  r = Convert(Image{}.Text("LAB\r\nCD").End().b);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.lines, std::vector<std::string>{"LABCD"});

  Image g;
  g.Raw({0xf5});
  for (unsigned i = 0; i < 22; ++i)
    g.b.push_back(i == 3 ? 0 : std::uint8_t('a' + i));
  r = Convert(g.End().b);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.lines, std::vector<std::string>{"Gabcefghijklmnopqrstuv"});

  r = Convert(Image{}.Raw({0x7f, 12, 25}).Raw({0xf0, 2, 0x0e, 0xab, 0xcd}).End().b);
  EXPECT_FALSE(r.ok);  // F0 is 67 bytes: the image is cut
  Image f0;
  f0.Raw({0x7f, 12, 25}).Raw({0xf0, 2, 0x0e, 0xab, 0xcd});
  f0.b.insert(f0.b.end(), 62, 0);
  r = Convert(f0.End().b);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.lines, (std::vector<std::string>{
    "HFRFWFIRMWAREVERSION:2.5", "HFRHWHARDWAREVERSION:1.2", "G1ABCD"}));
}

TEST(LXConvert, MalformedImages)
{
  struct Case { const char *what; Bytes image; };
  const std::vector<Case> cases{
    {"empty", {}},
    {"no end record", Image{}.Text("LX").b},
    {"unknown type", Image{}.Raw({0x41}).End().b},
    {"cut fix", Image{}.Raw({0xbf, 0, 1}).b},
    {"bad marker", Image{}.Raw({0x80, 'S', 'T', 'R', 'e', 'R', 'A', 'X', 0, 1}).End().b},
    {"month 13", Image{}.Raw({0xfb, 1, 13, 7, 0xea}).End().b},
    {"text field without its NUL", Image{}.Raw({0xf4, 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A'}).End().b},
    {"F0 of 65 bytes", [] { Image i; i.Raw({0xf0, 65, 0x0d}); i.b.resize(67); return i.End().b; }()},
    {"F0 kind C", [] { Image i; i.Raw({0xf0, 1, 0x0c}); i.b.resize(67); return i.End().b; }()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Convert(c.image).ok);
  }
}

TEST(LXBinary, BlocksAndTexts)
{
  const std::string check = "123456789";
  EXPECT_EQ(LX::CRC8({reinterpret_cast<const std::uint8_t *>(check.data()),
                      check.size()}), 0x73);

  const auto d = MakeDeclaration(2);
  const auto task = LX::MakeTaskBlock(d, true);
  EXPECT_EQ(task[13], 2);
  EXPECT_EQ(task[14], 3);
  EXPECT_EQ(task[15], 1);
  EXPECT_EQ(task[16], 1);
  EXPECT_EQ(task[17], 2);
  EXPECT_EQ(task[18], 0);
  /* the umlaut's bytes reduced to 7 bits, the tab a space, 8 characters */
  EXPECT_EQ(std::string(task.begin() + 131, task.begin() + 140),
            std::string("Z\x43\x3c" "rich ") + '\0');
  EXPECT_EQ(std::string(task.begin() + 122, task.begin() + 131),
            std::string("TAKEOFF ") + '\0');
  /* 8° E and 47° S in 1/1000 minute, big-endian */
  EXPECT_EQ(task[30] << 24 | task[31] << 16 | task[32] << 8 | task[33], 480000);
  EXPECT_EQ(int(task[78] << 24 | task[79] << 16 | task[80] << 8 | task[81]),
            -2820000);

  const auto eos = LX::MakeTaskBlock(d, false);
  EXPECT_EQ(eos[13], 0);
  EXPECT_EQ(eos[5], 0);

  BrokenTime t;
  EXPECT_TRUE(LX::ParseTime("23:59:59", t));
  EXPECT_FALSE(LX::ParseTime("24:00:00", t));
  EXPECT_FALSE(LX::ParseTime("12:60:00", t));
  EXPECT_FALSE(LX::ParseTime("12:00:00x", t));
}

TEST(LXBinary, DeclarationThroughAPty)
{
  PtyLogger l;
  LXDevice &device = l.Start();
  ASSERT_TRUE(device.Declare(MakeDeclaration(3), nullptr, l.env));
  const auto decl = l.emulator.Declaration();
  ASSERT_EQ(decl.size(), 119u + 230u);
  EXPECT_EQ(std::string(decl.begin() + 3, decl.begin() + 13), "Jane Pilot");
  EXPECT_EQ(decl[119 + 13], 3);
  EXPECT_EQ(l.emulator.ClassBlock(), Bytes({' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0}));
  EXPECT_EQ(device.GetMode(), LXDevice::Mode::COMMAND);

  /* the device takes 12, the logger 10: refused after the handshake */
  PtyLogger m;
  LXDevice &d2 = m.Start();
  EXPECT_FALSE(d2.Declare(MakeDeclaration(11), nullptr, m.env));
  EXPECT_TRUE(m.emulator.Commands().empty());
}

TEST(LXBinary, FlightList)
{
  {
    PtyLogger l;
    l.emulator.entries = {Emulator::Entry("31.02.24", "10:00:00", "12:30:00"),
                          Emulator::Entry("1.2.3x", "10:00:00", "12:30:00"),
                          Emulator::Entry("01.07.26", "09:00:00", "25:00:00"),
                          Emulator::Entry("01.07.26", "09:00:00", "11:00:00")};
    RecordedFlightList list;
    ASSERT_TRUE(l.Start().ReadFlightList(list, l.env));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].date, BrokenDate(2024, 2, 31));
    EXPECT_EQ(list[0].start_time, BrokenTime(10, 0, 0));
    EXPECT_EQ(list[0].end_time, BrokenTime(12, 30, 0));
    EXPECT_TRUE(LX::IsBinaryFlight(list[0]));
    const Bytes address(list[0].driver_data.begin() + 16,
                        list[0].driver_data.begin() + 22);
    EXPECT_EQ(address, Bytes({0x20, 0x10, 0x40, 0x60, 0x50, 0x80}));
  }

  /* a bad CRC ends the list: false when no entry came before it */
  struct Case { int bad; bool result; std::size_t size; };
  for (const auto &c : {Case{0, false, 0}, Case{2, true, 2}, Case{-1, true, 3}}) {
    SCOPED_TRACE(c.bad);
    PtyLogger l;
    for (unsigned i = 0; i < 3; ++i)
      l.emulator.entries.push_back(Emulator::Entry("01.07.26", "09:00:00", "11:00:00"));
    l.emulator.bad_entry_crc = c.bad;
    RecordedFlightList list;
    EXPECT_EQ(l.Start().ReadFlightList(list, l.env), c.result);
    EXPECT_EQ(list.size(), c.size);
  }

  PtyLogger empty;
  RecordedFlightList list;
  EXPECT_TRUE(empty.Start().ReadFlightList(list, empty.env));
  EXPECT_TRUE(list.empty());
}

TEST(LXBinary, Download)
{
  struct Case { unsigned bad_crcs; bool result; };
  for (const auto &c : {Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(c.bad_crcs);
    PtyLogger l;
    l.emulator.entries = {Emulator::Entry("01.07.26", "12:00:00", "13:00:00")};
    l.emulator.image = MakeFlight(200);
    l.emulator.section_size = 2000;
    LXDevice &device = l.Start();
    RecordedFlightList list;
    ASSERT_TRUE(device.ReadFlightList(list, l.env));
    ASSERT_EQ(list.size(), 1u);

    l.emulator.bad_crcs = c.bad_crcs;
    TempFile file;
    EXPECT_EQ(device.DownloadFlight(list[0], Path{file.path.c_str()}, l.env),
              c.result);
    EXPECT_EQ(l.emulator.Address(), Bytes({0x20, 0x10, 0x40, 0x60, 0x50, 0x80}));
    EXPECT_EQ(std::filesystem::exists(file.path), c.result);
    if (c.result) {
      const auto text = IgcChecker::ReadFile(file.path);
      EXPECT_EQ(CheckRecorderIgc(text), std::vector<std::string>{}) << text;
      EXPECT_EQ(text, Convert(MakeFlight(200)).text);
    }
  }
}
