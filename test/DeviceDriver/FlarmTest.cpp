#include "DriverTestUtil.hpp"
#include "Peer/DevicePeer.hpp"
#include "Peer/FlarmEmulator.hpp"
#include "Peer/Pty.hpp"
#include "DeviceDriver/CRC16.hpp"
#include "DeviceDriver/DeviceText.hpp"
#include "DeviceDriver/FLARM/FlarmDevice.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/SerialPort.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/Plane.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include <unistd.h>
#include <fstream>
#include <sstream>

using namespace DriverTest;
using namespace DevicePeer;

namespace {

FlarmDevice &
Flarm(DriverFixture &f)
{
  return dynamic_cast<FlarmDevice &>(*f.device);
}

std::string
Bytes(std::initializer_list<unsigned> bytes)
{
  std::string s;
  for (const auto b : bytes)
    s.push_back(char(b));
  return s;
}

std::string
ToString(const std::vector<std::uint8_t> &v)
{
  return {v.begin(), v.end()};
}

/** A FLARM driver on a pseudo-terminal whose peer is an emulated unit. */
struct PtyFlarm {
  Pty pty;
  NullDataHandler handler;
  SerialPort port{nullptr, handler};
  FlarmEmulator emulator;
  Peer peer{pty.GetMaster(), 20s};
  FlarmDevice device{port};
  QuietOperationEnvironment env;

  PtyFlarm() {
    port.Open(pty.GetSlavePath(), 115200);
    peer.SetCallback([this](std::string_view chunk) {
      return emulator.Feed(chunk);
    });
  }
};

std::string
TempFile(const char *name)
{
  return (std::filesystem::temp_directory_path() /
          (std::string{"zeplor-flarm-"} + std::to_string(getpid()) + "-" + name))
    .string();
}

bool
WaitFor(const std::function<bool()> &f)
{
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (!f()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::string
ReadFile(const std::string &path)
{
  std::ifstream in{path, std::ios::binary};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

TEST(FlarmSentences, ConfigurationAnswers)
{
  DriverFixture f{"FLARM"};
  auto &flarm = Flarm(f);

  EXPECT_TRUE(f.ParseSentence("PFLAC,A,RADIOID,2,DD1234"));
  EXPECT_EQ(flarm.GetSetting("RADIOID"), "2,DD1234");
  EXPECT_EQ(f.info.flarm.identity.radio_id.GetValue(), 0xDD1234u);
  EXPECT_TRUE(f.info.flarm.identity.available);

  /* a checksum is required */
  DriverFixture g{"FLARM"};
  EXPECT_FALSE(g.Parse("$PFLAC,A,RADIOID,2,DD1234"));
  EXPECT_FALSE(Flarm(g).GetSetting("RADIOID"));

  /* an id that is too long leaves no id */
  EXPECT_TRUE(f.ParseSentence("PFLAC,A,RADIOID,2,1234567890123456"));
  EXPECT_FALSE(f.info.flarm.identity.radio_id.IsDefined());

  EXPECT_FALSE(flarm.IsPowerFlarm());
  EXPECT_TRUE(f.ParseSentence("PFLAC,A,DEVTYPE,PowerFLARM-Core,x"));
  EXPECT_TRUE(flarm.IsPowerFlarm());
  EXPECT_EQ(flarm.GetSetting("DEVTYPE"), "PowerFLARM-Core,x");

  EXPECT_TRUE(f.ParseSentence("PFLAC,A,ERROR"));
  EXPECT_FALSE(flarm.GetSetting("ERROR"));

  /* only decimal numbers with nothing after them */
  EXPECT_TRUE(f.ParseSentence("PFLAC,A,THRE,12a"));
  EXPECT_EQ(flarm.GetUnsignedSetting("THRE", 7), 7u);
  EXPECT_TRUE(f.ParseSentence("PFLAC,A,THRE,12"));
  EXPECT_EQ(flarm.GetUnsignedSetting("THRE", 7), 12u);
  EXPECT_EQ(flarm.GetUnsignedSetting("MISSING", 3), 3u);

  /* other sentences go to the generic parser */
  EXPECT_FALSE(f.ParseSentence("PFLAU,1,1,2,1,0,,0,,"));
}

TEST(FlarmSentences, RealUnitAnswersFillTheStore)
{
  DriverFixture f{"FLARM"};
  std::ifstream in{ZEPLOR_SHARED_DATA_DIR "/nmea/LX7007Pro.txt"};
  ASSERT_TRUE(in);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    f.Parse(line);
  }

  auto &flarm = Flarm(f);
  EXPECT_EQ(flarm.GetSetting("DEVTYPE"), "LX06");
  EXPECT_EQ(flarm.GetSetting("CAP"), "OBST;BARO");
  EXPECT_EQ(flarm.GetSetting("OBSTDB"), "1,1,20130308_Trial_ADAC_Bonn,08.03.2013");
  EXPECT_EQ(flarm.GetUnsignedSetting("BAUD", 0), 2u);
  EXPECT_FALSE(flarm.IsPowerFlarm());
}

TEST(FlarmSentences, LinkUpAndCommands)
{
  DriverFixture f{"FLARM"};
  auto &flarm = Flarm(f);

  EXPECT_TRUE(f.device->EnableNMEA(f.env));
  EXPECT_EQ(f.TakeWritten(),
            "\n$PFLAE,R*20\r\n\n$PFLAV,R*33\r\n"
            "\n$PFLAC,R,RADIOID*56\r\n\n$PFLAC,R,DEVTYPE*45\r\n");
  EXPECT_EQ(flarm.GetMode(), FlarmDevice::Mode::NMEA);

  /* in NMEA mode nothing is sent again */
  EXPECT_TRUE(f.device->EnableNMEA(f.env));
  EXPECT_EQ(f.TakeWritten(), "");

  flarm.StartSimulation(4, f.env);
  EXPECT_EQ(f.TakeWritten(), "\n" + Nmea("PFLAF,S,4"));
  flarm.Restart(f.env);
  EXPECT_EQ(f.TakeWritten(), "\n" + Nmea("PFLAR,0"));
  EXPECT_TRUE(f.device->PutPilotEvent(f.env));
  EXPECT_EQ(f.TakeWritten(), "\n" + Nmea("PFLAI,PILOTEVENT"));

  /* sending erases the old answer until the new one arrives */
  EXPECT_TRUE(f.ParseSentence("PFLAC,A,RANGE,3000"));
  flarm.SendSetting("RANGE", "4000", f.env);
  EXPECT_FALSE(flarm.GetSetting("RANGE"));
  EXPECT_EQ(f.TakeWritten(), "\n" + Nmea("PFLAC,S,RANGE,4000"));
}

TEST(FlarmSentences, BinaryExitAfterATimeOutInBinaryMode)
{
  DriverFixture f{"FLARM"};
  auto &flarm = Flarm(f);

  /* a ping answered: binary mode */
  f.port.Push(FlarmEmulator::Frame(0, FlarmBinary::ACK, FlarmEmulator::Ack(0)));
  ASSERT_TRUE(flarm.BinaryMode(f.env));
  EXPECT_EQ(flarm.GetMode(), FlarmDevice::Mode::BINARY);
  f.TakeWritten();

  f.device->LinkTimeout();
  EXPECT_EQ(flarm.GetMode(), FlarmDevice::Mode::UNKNOWN);
  EXPECT_TRUE(flarm.IsMaybeBinary());

  f.device->EnableNMEA(f.env);
  const auto written = f.TakeWritten();
  /* the exit frame (sequence 1) before the first sentence */
  EXPECT_EQ(written.find(ToString(FlarmBinary::EncodeFrame(1, FlarmBinary::EXIT, {}))), 0u);
  EXPECT_NE(written.find("\n$PFLAE,R*20"), std::string::npos);
}

TEST(FlarmSentences, RangeStatisticsAnswer)
{
  FlarmRangeStatistics s;
  s.Parse("A,RFTOP,10,,30");
  s.Parse("B,RFCNT,1,x,");
  s.Parse("STATS,7");
  s.Parse("TIMESPAN,-5,3600");
  s.Parse("C,RFTOP,1");

  ASSERT_EQ(s.a.rftop.size(), 3u);
  EXPECT_EQ(s.a.rftop[0], 10u);
  EXPECT_FALSE(s.a.rftop[1]);
  EXPECT_EQ(s.a.rftop[2], 30u);
  ASSERT_EQ(s.b.rfcnt.size(), 3u);
  EXPECT_EQ(s.b.rfcnt[0], 1u);
  EXPECT_FALSE(s.b.rfcnt[1]);
  EXPECT_FALSE(s.b.rfcnt[2]);
  EXPECT_EQ(s.stats, 7u);
  EXPECT_EQ(s.time_span[0], std::chrono::seconds{-5});
  EXPECT_EQ(s.time_span[1], std::chrono::seconds{3600});

  /* through the port: answers until the bare prefix */
  DriverFixture f{"FLARM"};
  f.port.Schedule(10ms, Nmea("PFLAN,A,RANGE,STATS,3") +
                  Nmea("PFLAN,A,RANGE,A,RFDEV,4,5") + Nmea("PFLAN,A,RANGE"));
  FlarmRangeStatistics r;
  EXPECT_TRUE(Flarm(f).GetRangeStatistics(r, f.env));
  EXPECT_EQ(r.stats, 3u);
  EXPECT_EQ(r.a.rfdev.size(), 2u);
  EXPECT_NE(f.port.written.find(Nmea("PFLAN,R,RANGE")), std::string::npos);
}

TEST(DeviceText, CleanedForSentencesAndFileNames)
{
  EXPECT_EQ(DeviceText::Clean("Jo\r\nhn*$ Doe"), "John Doe");
  EXPECT_EQ(DeviceText::Clean("a,b;c", ",;", ' '), "a b c");
  EXPECT_EQ(DeviceText::Clean("a,b", ","), "ab");
  /* dropped bytes do not count */
  EXPECT_EQ(DeviceText::Clean("$A*B\x01" "CDEFGH", {}, 0, 6), "ABCDEF");

  EXPECT_EQ(DeviceText::FileNamePart("XY/"), "XY_");
  EXPECT_EQ(DeviceText::FileNamePart(".."), "__");
  EXPECT_EQ(DeviceText::FileNamePart("Ab9"), "Ab9");
  EXPECT_EQ(DeviceText::FileNamePart("\xc3\xa4"), "__");
}

TEST(FlarmDeclaration, TurnPoints)
{
  /* 47°59.9996' rounds into the next degree */
  const GeoPoint p{Angle::Degrees(-(12 + 59.99996 / 60)),
                   Angle::Degrees(47 + 59.9996 / 60)};
  EXPECT_EQ(FlarmDevice::FormatTurnPoint(p, "ABCDEFGH", false),
            "4800000N,01300000W,ABCDEF");

  const GeoPoint q{Angle::Degrees(7.5), Angle::Degrees(-(45 + 30.1234 / 60))};
  EXPECT_EQ(FlarmDevice::FormatTurnPoint(q, "A$B*C\rDEFG", false),
            "4530123S,00730000E,ABCDEF");

  const std::string long_name(70, 'x');
  EXPECT_EQ(FlarmDevice::FormatTurnPoint(q, long_name, true),
            "4530123S,00730000E," + std::string(58, 'x'));
}

namespace {

Declaration
MakeDeclaration()
{
  LoggerSettings logger{};
  Plane plane{};
  Declaration d{logger, plane};
  d.pilot_name = "Jo\r\n$PFLAR,0*hn";
  d.aircraft_registration = "D-1234";
  d.aircraft_type = "ASK 21";

  Waypoint wp{GeoPoint{Angle::Degrees(8), Angle::Degrees(47 + 59.9996 / 60)}};
  wp.name = "Long Waypoint Name";
  wp.shortname = "LONGWPT";
  const DeclarationZone zone;
  d.turnpoints.emplace_back(wp, zone, false);
  d.turnpoints.emplace_back(wp, zone, false);
  return d;
}

} // namespace

TEST(FlarmDeclaration, ThroughAPty)
{
  PtyFlarm d;
  const auto declaration = MakeDeclaration();

  ASSERT_TRUE(d.device.Declare(declaration, nullptr, d.env));
  EXPECT_EQ(d.device.GetMode(), FlarmDevice::Mode::TEXT);

  const auto log = d.emulator.GetSetLog();
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0], (std::pair<std::string, std::string>{"PILOT", "JoPFLAR,0hn"}));
  EXPECT_EQ(log[1].second, "D-1234");
  EXPECT_EQ(log[2].second, "ASK 21");
  EXPECT_EQ(log[3].second, "Task");
  EXPECT_EQ(log[4].second, "0000000N,00000000E,T");
  EXPECT_EQ(log[5].second, "4800000N,00800000E,LONGWP");
  EXPECT_EQ(log[7].second, "0000000N,00000000E,L");
  EXPECT_TRUE(d.peer.WaitReceived(Nmea("PFLAR,0")));

  /* a PowerFLARM gets the full names */
  d.device.StoreSetting("DEVTYPE", "x");
  NMEAInfo info;
  info.Reset();
  d.device.ParseNMEA(Sentence("PFLAC,A,DEVTYPE,PowerFLARM").c_str(), info);
  ASSERT_TRUE(d.device.Declare(declaration, nullptr, d.env));
  EXPECT_EQ(d.emulator.GetSetLog()[13].second,
            "4800000N,00800000E,Long Waypoint Name");
}

TEST(FlarmDeclaration, FirstUnconfirmedSettingFails)
{
  PtyFlarm d;
  d.peer.SetCallback([&](std::string_view chunk) {
    auto answer = d.emulator.Feed(chunk);
    /* the glider type comes back with a wrong checksum */
    if (const auto p = answer.find("PFLAC,A,GLIDERTYPE"); p != answer.npos)
      answer[answer.find('*', p) + 1] ^= 1;
    return answer;
  });

  EXPECT_FALSE(d.device.Declare(MakeDeclaration(), nullptr, d.env));
  EXPECT_EQ(d.device.GetMode(), FlarmDevice::Mode::UNKNOWN);
  /* nothing after the failed setting */
  EXPECT_EQ(d.emulator.GetSetLog().size(), 3u);
}

TEST(FlarmBinary, Frames)
{
  const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(CRC16::XModem(check), 0x31C3);

  EXPECT_EQ(ToString(FlarmBinary::EncodeFrame(0, FlarmBinary::PING, {})),
            Bytes({0x73, 0x08, 0x00, 0x01, 0x00, 0x00, 0x01, 0xD7, 0x6B}));
  EXPECT_EQ(ToString(FlarmBinary::EncodeFrame(0, FlarmBinary::EXIT, {})),
            Bytes({0x73, 0x08, 0x00, 0x01, 0x00, 0x00, 0x12, 0x85, 0x49}));

  /* escapes in the payload; the checksum is that of the raw bytes */
  const std::vector<std::uint8_t> payload{0x73, 0x78, 0x01};
  FlarmBinary::FrameHeader h{11, 1, 0x0102, FlarmBinary::SELECTRECORD, 0};
  const auto crc = FlarmBinary::CalculateCRC(h, payload);
  const auto frame = ToString(FlarmBinary::EncodeFrame(0x0102, FlarmBinary::SELECTRECORD, payload));
  std::string expected = Bytes({0x73, 0x0B, 0x00, 0x01, 0x02, 0x01, 0x20});
  for (const auto b : {unsigned(crc & 0xff), unsigned(crc >> 8)}) {
    if (b == 0x73)
      expected += Bytes({0x78, 0x31});
    else if (b == 0x78)
      expected += Bytes({0x78, 0x55});
    else
      expected.push_back(char(b));
  }
  expected += Bytes({0x78, 0x31, 0x78, 0x55, 0x01});
  EXPECT_EQ(frame, expected);
}

TEST(FlarmBinary, HugeLengthIsSkipped)
{
  DriverFixture f{"FLARM"};
  auto &flarm = Flarm(f);

  /* a header that claims 65535 bytes, then the real answer to the ping:
     were the 65535 bytes waited for, the ping would time out */
  f.port.Push(Bytes({0x73, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0xA0, 0x00, 0x00}) +
              std::string(20, 'z') +
              FlarmEmulator::Frame(0, FlarmBinary::ACK, FlarmEmulator::Ack(0)));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(flarm.BinaryMode(f.env));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 400ms);

  /* a bad escape, then a raw start byte that begins the real frame */
  DriverFixture g{"FLARM"};
  g.port.Push(Bytes({0x73, 0x08, 0x00, 0x78, 0x20}) +
              FlarmEmulator::Frame(0, FlarmBinary::ACK, FlarmEmulator::Ack(0)));
  EXPECT_TRUE(Flarm(g).BinaryMode(g.env));
  DriverFixture h{"FLARM"};
  h.port.Push(Bytes({0x73, 0x08, 0x00}) +
              FlarmEmulator::Frame(0, FlarmBinary::ACK, FlarmEmulator::Ack(0)));
  EXPECT_TRUE(Flarm(h).BinaryMode(h.env));
}

TEST(FlarmBinary, RefusalEndsThePinging)
{
  DriverFixture f{"FLARM"};
  f.port.Push("$PF$PFLAX,A,ERROR,NOTSUPPORTED*hh\r\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Flarm(f).BinaryMode(f.env));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 400ms);

  /* one "PFLAX" and one ping */
  const auto ping = ToString(FlarmBinary::EncodeFrame(0, FlarmBinary::PING, {}));
  EXPECT_EQ(f.port.written, "\n" + Nmea("PFLAX") + ping);
}

TEST(FlarmBinary, RecordDescriptions)
{
  const auto parse = [](std::string_view s) {
    return FlarmBinary::ParseRecordDescription(
      std::span{reinterpret_cast<const std::uint8_t *>(s.data()), s.size()});
  };

  const auto a = parse("2024-05-01|22:30:00|02:00:00|x");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->date.year, 2024);
  EXPECT_EQ(a->start_time.hour, 22);
  EXPECT_EQ(a->end_time.hour, 0);
  EXPECT_EQ(a->end_time.minute, 30);

  /* an 11-character first field is a name */
  const auto b = parse(std::string_view{"ABCDEFGHIJK|2023-7-9|1:2:3|0:58:59|y\0junk", 40});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->date.month, 7);
  EXPECT_EQ(b->end_time.hour, 2);
  EXPECT_EQ(b->end_time.minute, 1);
  EXPECT_EQ(b->end_time.second, 2);

  EXPECT_FALSE(parse("2024-05-01|22:30:00|02:00:00|"));
  EXPECT_FALSE(parse("2024-05-01|22:30|02:00:00|x"));
  EXPECT_FALSE(parse("2024/05/01|22:30:00|02:00:00|x"));
  EXPECT_FALSE(parse("2024-05-01|22::00|02:00:00|x"));
}

TEST(FlarmDownload, ThroughAPty)
{
  /* an empty logger */
  {
    PtyFlarm d;
    RecordedFlightList list;
    EXPECT_TRUE(d.device.ReadFlightList(list, d.env));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(d.device.GetMode(), FlarmDevice::Mode::BINARY);

    /* back to NMEA: the exit frame */
    d.device.EnableNMEA(d.env);
    EXPECT_EQ(d.device.GetMode(), FlarmDevice::Mode::NMEA);
    EXPECT_TRUE(WaitFor([&]{ return !d.emulator.IsBinary(); }));
  }

  PtyFlarm d;
  std::string igc = "AFLA0AB:1\nHFDTE010524\n";
  for (unsigned i = 0; i < 300; ++i)
    igc += "B1000000000000N00000000EA0000000000\n";
  igc += std::string("\x73\x78\x1a tail\n", 8);
  d.emulator.flights.push_back({"ABCDEFGHIJK|2024-05-01|22:30:00|02:00:00|x", igc});
  d.emulator.flights.push_back({"broken", "x"});
  d.emulator.flights.push_back({"2024-05-02|10:00:00|01:00:00|y", "AXXX\n"});
  d.emulator.chunk_size = 700;

  RecordedFlightList list;
  ASSERT_TRUE(d.device.ReadFlightList(list, d.env));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].date.day, 1);
  EXPECT_EQ(list[0].end_time.hour, 0);
  EXPECT_EQ(list[0].end_time.minute, 30);
  EXPECT_EQ(list[1].driver_data[0], 2);

  const auto path = TempFile("flight.igc");
  ASSERT_TRUE(d.device.DownloadFlight(list[0], Path{path.c_str()}, d.env));
  EXPECT_EQ(ReadFile(path), igc);
  std::filesystem::remove(path);

  /* a chunk of 3 payload bytes fails and leaves no file */
  d.emulator.short_chunk = true;
  EXPECT_FALSE(d.device.DownloadFlight(list[1], Path{path.c_str()}, d.env));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(d.device.GetMode(), FlarmDevice::Mode::UNKNOWN);
}
