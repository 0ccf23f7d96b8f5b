// The IMI ERIXX: messages, run-length decoding, the conversion of its fix
// records, and the protocol through a pseudo-terminal.

#include "DriverTestUtil.hpp"
#include "Peer/PtyDriverRig.hpp"
#include "Peer/FlarmPeerThread.hpp"
#include "Peer/IMIEmulator.hpp"
#include "Peer/Pty.hpp"
#include "support/IgcChecker.hpp"
#include "DeviceDriver/IMI/Convert.hpp"
#include "DeviceDriver/IMI/IMIProtocol.hpp"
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
using Emulator = DevicePeer::IMIEmulator;

namespace {

void
SetBits(std::uint8_t *r, unsigned first, unsigned count, std::uint32_t value)
{
  for (unsigned i = 0; i < count; ++i) {
    const unsigned bit = first + i;
    if (value & (1u << i))
      r[bit / 8] |= std::uint8_t(1u << (bit % 8));
    else
      r[bit / 8] &= std::uint8_t(~(1u << (bit % 8)));
  }
}

Bytes
Seal(Bytes r)
{
  r[15] = IMI::CheckByte(r);
  return r;
}

Bytes
FullFix(unsigned time, unsigned lat_thousandths, unsigned lon_thousandths)
{
  Bytes r(16, 0);
  SetBits(r.data(), 0, 3, 2);
  SetBits(r.data(), 3, 17, time);
  SetBits(r.data(), 20, 2, 1);
  SetBits(r.data(), 22, 10, 20);
  SetBits(r.data(), 32, 16, lat_thousandths);
  SetBits(r.data(), 48, 8, 47);
  SetBits(r.data(), 57, 16, lon_thousandths);
  SetBits(r.data(), 73, 8, 8);
  SetBits(r.data(), 82, 14, 1000 + 1500);
  SetBits(r.data(), 96, 14, 1000 + 1450);
  SetBits(r.data(), 110, 10, 12);
  return Seal(r);
}

/** A: +2 s, lat −3; B: +1 s after A, lat +1, pressure −2. */
Bytes
CompressedFix()
{
  Bytes r(16, 0);
  SetBits(r.data(), 0, 3, 3);
  SetBits(r.data(), 3, 5, 1);
  SetBits(r.data(), 8, 4, 0);
  SetBits(r.data(), 32, 11, (1u << 11) - 3);
  SetBits(r.data(), 54, 10, 1);
  SetBits(r.data(), 82, 7, (1u << 7) - 2);
  return Seal(r);
}

Bytes
Satellites()
{
  Bytes r(16, 0);
  SetBits(r.data(), 0, 3, 4);
  r[2] = 3;
  r[3] = 5; r[4] = 12; r[7] = 30;
  return Seal(r);
}

Bytes
Header(std::uint32_t fixes)
{
  Bytes h(1024, 0);
  h[2] = 0x23; h[3] = 0x01;
  h[8] = 0x12; h[9] = 0x34; h[10] = 2; h[11] = 1;
  auto text = [&](std::size_t at, std::string_view s) {
    std::copy(s.begin(), s.end(), h.begin() + at);
  };
  auto u32 = [&](std::size_t at, std::uint32_t v) {
    for (unsigned k = 0; k < 4; ++k)
      h[at + k] = std::uint8_t(v >> (8 * k));
  };
  u32(12, 835603200);  // declared 2026-06-24 08:00
  text(16, "JOHN\r\nDOE");
  text(84, "LS8");
  text(104, "D-1234");
  text(116, "XY");
  text(180, "TASK");
  u32(216, 835617600);
  h[220] = 2;
  for (unsigned i = 0; i < 5; ++i) {
    std::uint8_t *p = h.data() + 256 + 32 * i;
    p[0] = std::uint8_t(i); p[2] = 8; p[6] = 47;
    p[8] = std::uint8_t('A' + i);
  }
  u32(776, fixes);
  h[866] = 0x00; h[867] = 0x02;  // 512 bits
  for (unsigned i = 0; i < 64; ++i)
    h[868 + i] = std::uint8_t(i);
  return h;
}

std::vector<Bytes>
Fixes()
{
  auto bad = FullFix(43201, 10, 20);
  bad[15] ^= 1;
  return {Satellites(), FullFix(43200, 100, 200), CompressedFix(),
          CompressedFix(), bad, CompressedFix(), FullFix(43210, 110, 210)};
}

std::string
Convert(const Bytes &header, const std::vector<Bytes> &fixes)
{
  StringOutputStream sos;
  BufferedOutputStream out{sos};
  const std::span<const std::uint8_t, IMI::HEADER_SIZE> h{header.data(), IMI::HEADER_SIZE};
  IMI::WriteHeader(out, h);
  auto state = IMI::MakeFixState(h);
  Bytes records;
  for (const auto &f : fixes)
    records.insert(records.end(), f.begin(), f.end());
  IMI::ConvertFixes(out, state, records);
  IMI::WriteSignature(out, h);
  out.Flush();
  return sos.GetValue();
}

std::vector<std::string>
Lines(const std::string &text, char letter)
{
  std::vector<std::string> r;
  std::istringstream in{text};
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (letter == 0 || (!line.empty() && line[0] == letter))
      r.push_back(line);
  }
  return r;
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

struct PtyIMI : DevicePeer::PtyDriverRig<Emulator> {
  PtyIMI() :PtyDriverRig("IMI ERIXX", 57600) {}
};

struct TempFile {
  std::string path;
  TempFile() {
    path = (std::filesystem::temp_directory_path() /
            ("zeplor-imi-" + std::to_string(getpid()) + "-" +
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
  d.pilot_name = "Jane";
  DeclarationZone zone;
  zone.radius = 3000;
  for (unsigned i = 0; i < n; ++i) {
    Waypoint wp{GeoPoint{Angle::Degrees(8.5), Angle::Degrees(-47.25)}};
    wp.name = "POINT-NUMBER-" + std::to_string(i);
    d.turnpoints.emplace_back(wp, zone, false);
  }
  return d;
}

} // namespace

TEST(IMIProtocol, MessagesAndRunLength)
{
  EXPECT_EQ(IMI::Encode(0, IMI::MSG_HELLO, {}),
            Bytes({0x45, 0x58, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0xdc, 0x8d}));

  /* garbage, a bad CRC and an oversized head are passed over */
  auto good = IMI::Encode(7, 20, Bytes{1, 2, 3}, 1, 2, 3);
  auto bad = good;
  bad[13] ^= 1;
  Bytes stream{'x', 'E', 'E', 'X', 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  stream.insert(stream.end(), bad.begin(), bad.end());
  stream.insert(stream.end(), good.begin(), good.end());
  const auto m = IMI::Decode(stream);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->device_id, 7);
  EXPECT_EQ(m->payload, Bytes({1, 2, 3}));
  EXPECT_EQ(m->p3, 3);
  EXPECT_TRUE(stream.empty());

  struct Case { Bytes in; std::size_t size; bool ok; Bytes out; };
  const std::vector<Case> cases{
    {{0x00, 0x03, 0x41}, 5, true, {0, 0, 0, 0, 0x41}},
    {{0xff, 0x00, 0x00, 0x01}, 3, true, {0xff, 0, 0}},
    {{0x00}, 1, false, {}},
    {{0x00, 0x05}, 3, false, {}},
    {{0x41}, 2, false, {}},
  };
  for (const auto &c : cases) {
    Bytes out(c.size);
    EXPECT_EQ(IMI::Decompress(c.in, out), c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.out);
    }
  }
}

TEST(IMIConvert, HeaderFixesAndSignature)
{
  const auto text = Convert(Header(7), Fixes());
  EXPECT_EQ(CheckRecorderIgc(text), std::vector<std::string>{}) << text;

  const auto all = Lines(text, 0);
  ASSERT_FALSE(all.empty());
  /* 0x0123: 0, 9, 3 in the recorder's alphabet */
  EXPECT_EQ(all[0], "AIMI093");
  EXPECT_NE(std::find(all.begin(), all.end(), "HFDTE240626"), all.end());
  /* the line breaks of the pilot's name are left out */
  EXPECT_NE(std::find(all.begin(), all.end(), "HFPLTPILOT:JOHNDOE"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "HFRFWFIRMWAREVERSION:3.4"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "I033638FXA3940SIU4143ENL"), all.end());

  const auto c = Lines(text, 'C');
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0], "C2406260800000000000000" "01TASK");
  EXPECT_EQ(c[1], "C4700000N00800000EA");
  EXPECT_EQ(c[5], "C4700000N00800004EE");

  const auto b = Lines(text, 'B');
  ASSERT_EQ(b.size(), 6u);
  EXPECT_EQ(b[0], "B1200004700100N00800200EA0145001500012" "03" "020");
  /* both compressed records count from the full fix */
  EXPECT_EQ(b[1].substr(0, 35), "B1200024700097N00800200EA0145001500");
  EXPECT_EQ(b[2].substr(0, 35), "B1200034700098N00800200EA0144801500");
  EXPECT_EQ(b[3], b[1]);
  /* after a bad check byte the compressed record writes nothing */
  EXPECT_TRUE(b[5].starts_with("B120010"));

  /* satellites before any fix: the clock starts at 0 */
  EXPECT_EQ(Lines(text, 'F'), std::vector<std::string>{"F000000051230"});
  const auto g = Lines(text, 'G');
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].size(), 65u);

  /* the header's count stops at the end of the flash */
  auto h = Header(4000000000u);
  const std::span<const std::uint8_t, IMI::HEADER_SIZE> span{h.data(), IMI::HEADER_SIZE};
  EXPECT_EQ(IMI::FixCount(span, 0x100000), (IMI::FLASH_SIZE - 0x100000 - 1024) / 16);
  EXPECT_EQ(IMI::FixCount(span, IMI::FLASH_SIZE), 0u);

  /* tampered */
  h[1021] = 1;
  const auto tampered = Convert(h, {});
  EXPECT_NE(tampered.find("GINVALID:Tamper detected\r\n"), std::string::npos);
}

TEST(IMIProtocol, ListDownloadAndDeclareThroughAPty)
{
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress);
    PtyIMI p;
    auto header = Header(Fixes().size());
    p.emulator.flash = Bytes(4096, 0);
    p.emulator.flash.insert(p.emulator.flash.end(), header.begin(), header.end());
    for (const auto &f : Fixes())
      p.emulator.flash.insert(p.emulator.flash.end(), f.begin(), f.end());
    p.emulator.flights = {4096};
    p.emulator.compress = compress;
    Device &device = p.Start();

    RecordedFlightList list;
    ASSERT_TRUE(device.ReadFlightList(list, p.env));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].date, BrokenDate(2026, 6, 24));
    EXPECT_EQ(list[0].start_time, BrokenTime(12, 0, 0));
    EXPECT_EQ(list[0].end_time, BrokenTime(13, 0, 0));

    TempFile file;
    ASSERT_TRUE(device.DownloadFlight(list[0], Path{file.path.c_str()}, p.env));
    EXPECT_EQ(IgcChecker::ReadFile(file.path), Convert(header, Fixes()));

    if (compress)
      continue;
    ASSERT_TRUE(device.Declare(MakeDeclaration(3), nullptr, p.env));
    const auto d = p.emulator.Declaration();
    ASSERT_EQ(d.size(), 768u);
    EXPECT_EQ(std::string(d.begin() + 164, d.begin() + 174), "ZEPLORTASK");
    const std::uint8_t *start = d.data() + 240 + 32;
    /* 8.5°: 8 degrees and 30000 thousandths; 47.25° S */
    EXPECT_EQ(start[0] | start[1] << 8, 30000);
    EXPECT_EQ(start[2], 8);
    EXPECT_EQ(start[6], 47);
    EXPECT_EQ(start[7], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(start + 8)), "POINT-NUMBE");
    const std::uint32_t zone = start[20] | start[21] << 8 | start[22] << 16 |
      std::uint32_t(start[23]) << 24;
    EXPECT_EQ(zone & 7, 3u);
    EXPECT_EQ((zone >> 3) & 0x7ff, 1800u);
    EXPECT_EQ(zone >> 14, 3000u);
    EXPECT_EQ(d[240 + 32 * 2 + 20] & 7, 2);
    EXPECT_EQ(d[240 + 32 * 3 + 20] & 7, 4);
    EXPECT_THROW(device.Declare(MakeDeclaration(14), nullptr, p.env),
                 std::runtime_error);
  }
}

TEST(IMIProtocol, FailedReadsAndBusyRecorder)
{
  PtyIMI p;
  auto header = Header(300);
  p.emulator.flash = header;
  p.emulator.flights = {0};
  p.emulator.dead_from = 1024 + 128 * 16;
  Device &device = p.Start();

  RecordedFlightInfo flight;
  TempFile file;
  EXPECT_ANY_THROW(device.DownloadFlight(flight, Path{file.path.c_str()}, p.env));
  EXPECT_FALSE(std::filesystem::exists(file.path));

  PtyIMI busy;
  busy.emulator.busy = 100;
  RecordedFlightList list;
  try {
    busy.Start().ReadFlightList(list, busy.env);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "No HELLO response");
  }
}

TEST(IMIProtocol, AltitudeSentence)
{
  DriverFixture f{"IMI ERIXX"};
  EXPECT_TRUE(f.ParseSentence("PGRMZ,1000,F,2"));
  ASSERT_TRUE(f.info.pressure_altitude_available);
  EXPECT_NEAR(f.info.pressure_altitude, 304.8, 1e-6);
}
