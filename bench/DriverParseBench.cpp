// Vendor sentence speed: lines per second of each driver family through
// the driver's Device::ParseNMEA() and then the generic parser for what
// the driver leaves, into one record under a lock, as a device slot's
// receive thread does with the blackboard lock held.  Anemoi frames per
// second, GDL90 traffic frames per second beside a receiver's load (89
// targets, one report each per second), a 5 MB FLARM flight download
// through a pseudo-terminal in MB/s beside the 115200-baud line it
// replaces, a 100,000-row LXNAV Nano download through a pseudo-terminal
// in rows/s beside what the serial line allows at 1 Mbaud, a 1 MB CAI 302
// flight download through a pseudo-terminal in MB/s beside the line rate
// of its bulk baud rate, and one spectate poll of a 1 MiB file with 500
// aircraft.  The Vega's "$PD" family and the Air Control Display's
// "$PAAVS" in lines/s, KRT2, ATR833 and AR62xx frames/s.
//
// Outside anchor: the GPS sentences of the same input are written to a
// file and `gpsdecode < FILE > /dev/null` (gpsd-clients) is timed on it
// in the same run.

#include "Device/Config/DeviceConfig.hpp"
#include "DeviceDriver/Anemoi.hpp"
#include "DeviceDriver/FLARM/FlarmDevice.hpp"
#include "DeviceDriver/GDL90.hpp"
#include "DeviceDriver/Radio/RadioFrames.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/SerialPort.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "../test/DeviceDriver/Peer/FlarmEmulator.hpp"
#include "../test/DeviceDriver/Peer/FlarmPeerThread.hpp"
#include "../test/DeviceDriver/Peer/LXNAVEmulator.hpp"
#include "../test/DeviceDriver/Peer/CAI302Emulator.hpp"
#include "DeviceDriver/CAI302/CAI302Device.hpp"
#include "DeviceDriver/LX/LXDevice.hpp"
#include "DeviceDriver/Registry.hpp"
#include "DeviceDriver/SpectateFilePort.hpp"
#include "Device/Interface/Device.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/NmeaSentenceParser.hpp"
#include "Device/Port/DataHandler.hpp"
#include "Device/Port/NullPort.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr unsigned LINES_PER_FAMILY = 1000;

std::string
Sentence(const std::string &body, char start = '$')
{
  char checksum[8];
  std::snprintf(checksum, sizeof(checksum), "*%02X", NmeaChecksum(body));
  return start + body + checksum;
}

std::string
Format(const char *format, double a, double b = 0, double c = 0)
{
  char buffer[256];
  std::snprintf(buffer, sizeof(buffer), format, a, b, c);
  return buffer;
}

/* the GPS sentences every family's stream carries besides its own */
std::string
GpsSentence(unsigned i)
{
  const unsigned s = i % 60, m = (i / 60) % 60;
  char body[160];
  if (i % 2 == 0)
    std::snprintf(body, sizeof(body),
                  "GPRMC,12%02u%02u.00,A,4712.%03u,N,00815.%03u,E,45.2,%u.0,140625,,",
                  m, s, i % 1000, (i * 7) % 1000, i % 360);
  else
    std::snprintf(body, sizeof(body),
                  "GPGGA,12%02u%02u.00,4712.%03u,N,00815.%03u,E,1,08,0.9,%u.0,M,48.0,M,,",
                  m, s, i % 1000, (i * 7) % 1000, 1000 + i % 500);
  return Sentence(body);
}

struct Family {
  const char *driver;
  std::function<std::string(unsigned)> line;
  /** the benchmark's name when a driver has several families */
  const char *name = nullptr;
};

/* one vendor line of each family, with values that change per line */
const std::vector<Family> &
Families()
{
  static const std::vector<Family> families{
    {"Leonardo", [](unsigned i) {
      return i % 2 ? Format("$C,%.0f,%.0f,%.0f,12,15,a,b,c,d,e,36,270", 1000 + i % 500, double(i % 300), 90 + i % 40)
                   : Format("$PDGFTL1,%.0f,%.0f,250,14,45,0,36,%.0f,1234", 2000 + i % 300, 1990 + i % 300, double(i % 360));
    }},
    {"ILEC SN10", [](unsigned i) {
      return Sentence(Format("PILC,PDA1,%.0f,%.1f,%.0f,36", 1000 + i % 500, (i % 50) * 0.1, double(i % 360)));
    }},
    {"FlyNet", [](unsigned i) {
      char line[32];
      std::snprintf(line, sizeof(line), "_PRS %X", 101325 - i % 200);
      return std::string{line};
    }},
    {"CProbe", [](unsigned i) {
      char line[128];
      std::snprintf(line, sizeof(line), "$PCPROBE,T,%04X,0000,0000,03E8,0000,0000,03E8,00C8,01F4,0050,%04X",
                    i % 200, i % 1000);
      return std::string{line};
    }},
    {"Levil AHRS", [](unsigned i) {
      return i % 2 ? Format("$RPYL,%.0f,%.0f,%.0f,0,0,1020,0", double(i % 600) - 300, double(i % 100), double(i % 3600))
                   : Format("$APENV1,%.0f,%.0f,0,0,0,0", 60 + i % 40, 3000 + i % 1000);
    }},
    {"EYE", [](unsigned i) {
      return Sentence(Format("PEYA,%.1f,960.0,540,1013.2,270,36,%.0f,1.2,15,60", 950 + (i % 100) * 0.1, 80 + i % 40));
    }},
    {"XCTracer", [](unsigned i) {
      return Sentence(Format("XCTRC,2025,6,14,12,%.0f,%.0f,50,47.5,8.25,1520.5,12.5,271,1.8,,,,950.25,87",
                             double((i / 60) % 60), double(i % 60)));
    }},
    {"ThermalExpress", [](unsigned i) {
      return Format("$TXP,%.0f,%.0f", 1000 + i % 500, double(i % 300) - 150);
    }},
    {"LoEFGREN", [](unsigned i) {
      return Sentence(Format("PLOF,%.0f,%.0f,215", double(i % 300), 70 + i % 50));
    }},
    {"FlymasterF1", [](unsigned i) {
      return Sentence(Format("VARIO,%.2f,%.0f,3.9,4.1,2,21", 1000 + (i % 100) * 0.1, double(i % 50)));
    }},
    {"Condor", [](unsigned i) {
      return Sentence(Format("LXWP0,Y,%.0f,%.0f,2.5,,,,,,,90,36", 90 + i % 40, 1000 + i % 500));
    }},
    {"Condor3UDP", [](unsigned i) {
      static const char *const keys[] = {"vario", "bank", "pitch", "gforce", "rollrate", "MC"};
      return std::string{keys[i % 6]} + "=" + Format("%.3f", (i % 100) * 0.01);
    }},
    {"OpenVario", [](unsigned i) {
      return Sentence(Format("POV,E,%.2f,P,%.2f,S,%.1f", (i % 100) * 0.05, 950 + (i % 100) * 0.1, 80 + (i % 40) * 0.5));
    }},
    {"Larus", [](unsigned i) {
      return Sentence(i % 2 ? Format("PLARV,%.2f,0.2,%.0f,%.0f,1.1", (i % 100) * 0.05, 1000 + i % 500, 80 + i % 40)
                            : Format("PLARA,%.1f,%.1f,%.1f", double(i % 60) - 30, double(i % 20) - 10, double(i % 360)));
    }},
    {"FreeVario", [](unsigned i) {
      return Sentence(Format("PFV,M,S,%.1f,B,S,%.0f", (i % 50) * 0.1, double(i % 20)));
    }},
    {"XCVario", [](unsigned i) {
      return Sentence(Format("PXCV,%.1f,2.0,10,1.2,1,20,1013,%.1f,250,10,5,0,0,1", (i % 50) * 0.1, 950 + (i % 100) * 0.1));
    }},
    {"Westerboer VW1150", [](unsigned i) {
      return Sentence(Format("PWES0,22,%.0f,8,x,y,1500,1480,1000,%.0f,125,215", double(i % 200) - 100, 1000 + i % 200));
    }},
    {"Vaulter", [](unsigned i) {
      return Sentence(Format("PITV3,%.0f,4,%.0f,30,1.5", double(i % 60) - 30, double(i % 360)));
    }},
    {"Zander", [](unsigned i) {
      return Sentence(Format("PZAN2,%.0f,%.0f", 80 + i % 40, 10000 + i % 300));
    }},
    {"Borgelt B50", [](unsigned i) {
      return Sentence(Format("PBB50,%.0f,2,3,2500,10,1.2,1,20", 50 + i % 30));
    }},
    /* the configuration answers of a FLARM */
    {"FLARM", [](unsigned i) {
      static const char *const keys[] = {"RADIOID,2", "DEVTYPE", "CAP", "RANGE", "THRE", "ACFT"};
      return Sentence(std::string{"PFLAC,A,"} + keys[i % 6] + "," +
                      Format("%.0f", double(0xDD0000 + i)));
    }},
    /* an LXNAV vario: its four busiest sentences */
    {"LX", [](unsigned i) {
      return Sentence(Format("LXWP0,Y,%.1f,%.1f,1.2,1.3,1.4,1.5,1.6,%.1f,,270,36",
                             80 + (i % 40) * 0.5, 1000 + i % 500,
                             (i % 50) * 0.1));
    }, "LX/LXWP0"},
    {"LX", [](unsigned i) {
      return Sentence(Format("LXWP2,%.1f,1.10,%.0f,2.45,-3.67,2.83,50",
                             (i % 50) * 0.1, double(i % 30)));
    }, "LX/LXWP2"},
    {"LX", [](unsigned i) {
      return Sentence(Format("PLXVF,%.2f,0.02,-0.01,0.98,%.2f,%.1f,1250.0",
                             i * 0.05, (i % 100) * 0.05 - 2.5,
                             25 + (i % 40) * 0.5));
    }, "LX/PLXVF"},
    {"LX", [](unsigned i) {
      static const char *const bodies[] = {
        "PLXVC,RADIO,A,%.0f,COMM,Tower",
        "PLXVC,XPDR,A,SQUAWK,7000",
        "PLXVC,INFO,A,V7,9.1,x,%.0f",
        "PLXVC,SET,A,RECINT,%.0f",
      };
      return Sentence(Format(bodies[i % 4], i % 4 == 0 ? 118000 + (i % 100) * 5 * 5
                                                       : double(i % 60)));
    }, "LX/PLXVC"},
    /* the CAI 302's two own sentences */
    {"CAI 302", [](unsigned i) {
      return Sentence(Format("w,%.0f,%.0f,0,0,2500,1013,%.0f,230,0,0,20,50,90",
                             double(i % 360), double(i % 300), 2500 + i % 1000), '!');
    }, "CAI 302/!w"},
    {"CAI 302", [](unsigned i) {
      return Sentence(Format("PCAID,N,%.0f,%.0f", 1000 + i % 500, double(i % 999)));
    }, "CAI 302/PCAID"},
    {"Flytec", [](unsigned i) {
      const unsigned t = 12 * 3600 + i;
      char body[200];
      std::snprintf(body, sizeof(body),
                    "FLYSEN,140625,%02u%02u%02u,4712.%03u,N,00815.%03u,E,%u,300,1500,"
                    "A,09,95000,1450,%u,250,0,18,19,80,90",
                    t / 3600, t / 60 % 60, t % 60, i % 1000, (i * 7) % 1000,
                    i % 360, i % 300);
      return Sentence(body);
    }, "Flytec/FLYSEN"},
    {"Flytec", [](unsigned i) {
      return Sentence(Format("VMVABD,%.1f,M,%.1f,M,1,2,3,4,%.0f,KH,21.5,C",
                             1200 + (i % 100) * 0.1, 1190 + (i % 100) * 0.1,
                             double(60 + i % 60)));
    }, "Flytec/VMVABD"},
    {"Altair RU", [](unsigned i) {
      return Sentence(Format("PTFRS,1,2,3,4,5,6,7,8,%.0f,1,2,3,4,5,6,7,%.0f",
                             double(i % 999), 3900 + i % 300));
    }, "Altair RU/PTFRS"},
    /* raw pressure at 50 Hz through the Kalman filter */
    {"BlueFly", [](unsigned i) {
      char line[32];
      std::snprintf(line, sizeof(line), "PRS %X", 100000 - i % 500);
      return std::string{line};
    }, "BlueFly/PRS"},
    /* the Vega's "$PD" family: data, switches, accelerations, climate
       and settings answers */
    {"Vega", [](unsigned i) {
      char body[96];
      switch (i % 5) {
      case 0:
        std::snprintf(body, sizeof(body), "PDVDV,%d,%u,1100,%u",
                      int(i % 80) - 40, 200 + i % 300, 1000 + i % 500);
        break;
      case 1:
        std::snprintf(body, sizeof(body), "PDSWC,%u,%X,%X,120", i % 50,
                      0x800000 | (i & 7), i & 0x81);
        break;
      case 2:
        std::snprintf(body, sizeof(body), "PDVDS,%d,%u,0,0.%02u,%d",
                      int(i % 20) - 10, 90 + i % 20, i % 100,
                      int(i % 40) - 20);
        break;
      case 3:
        std::snprintf(body, sizeof(body), "PDVVT,%u,%u", 2800 + i % 100,
                      40 + i % 50);
        break;
      default:
        std::snprintf(body, sizeof(body), "PDVSC,A,ToneDeadbandCruiseLow,%d",
                      -int(i % 100));
      }
      return Sentence(body);
    }},
    /* the Air Control Display's reports */
    {"ACD", [](unsigned i) {
      char body[96];
      switch (i % 3) {
      case 0:
        std::snprintf(body, sizeof(body), "PAAVS,COM,%u,%u,30",
                      118000 + (i % 700) * 25, 136975 - (i % 700) * 25);
        break;
      case 1:
        std::snprintf(body, sizeof(body), "PAAVS,XPDR,%04o,1,%u,0,0,1",
                      i % 4096, i % 2);
        break;
      default:
        std::snprintf(body, sizeof(body), "PAAVS,ALT,%u.5,%u,101325",
                      1000 + i % 500, 1020 + i % 500);
      }
      return Sentence(body);
    }, "ACD/PAAVS"},
    {"Stratux", [](unsigned i) {
      if (i % 3 == 2)
        return Format("$RPYL,%.0f,%.0f,%.0f,0,0,1020,0", double(i % 600) - 300,
                      double(i % 100), double(i % 3600));
      char body[96];
      std::snprintf(body, sizeof(body), "PFLAA,0,%u,%u,120,1,%X!N%u,0,,35,,8",
                    i % 5000, i % 3000, 0xA00000 + i % 89, i % 89);
      return Sentence(body);
    }},
  };
  return families;
}

/* the family's lines, with a GPS sentence after every fourth */
std::vector<std::string>
FamilyLines(const Family &family)
{
  std::vector<std::string> lines;
  for (unsigned i = 0; i < LINES_PER_FAMILY; ++i) {
    lines.push_back(family.line(i));
    if (i % 4 == 3)
      lines.push_back(GpsSentence(i));
  }
  return lines;
}

void
BM_Family(benchmark::State &state, const Family *family)
{
  const auto lines = FamilyLines(*family);
  NullPort port;
  DeviceConfig config;
  config.Clear();
  config.driver_name = family->driver;
  auto device = FindDriverInRegistry(family->driver).create_on_port(config, port);
  NmeaSentenceParser parser;
  std::mutex blackboard;
  NMEAInfo info;
  info.Reset();

  /* the XCVario's sentences are parsed once it told its version */
  if (std::string_view{family->driver} == "XCVario")
    device->ParseNMEA(Sentence("xcv,version,2", '!').c_str(), info);

  std::size_t handled = 0;
  for (auto _ : state) {
    for (const auto &line : lines) {
      const std::lock_guard lock{blackboard};
      if (device->ParseNMEA(line.c_str(), info))
        ++handled;
      else
        parser.ParseLine(line.c_str(), info);
    }
    benchmark::DoNotOptimize(info);
  }
  state.SetItemsProcessed(state.iterations() * lines.size());
  state.SetLabel(std::to_string(100 * handled /
                                std::max<std::size_t>(1, state.iterations() * lines.size())) +
                 "% by the driver; items = lines");
}

const bool registered = [] {
  for (const auto &family : Families())
    benchmark::RegisterBenchmark((std::string{"BM_Parse/"} +
                                  (family.name != nullptr ? family.name
                                   : family.driver)).c_str(),
                                 BM_Family, &family);
  return true;
}();

std::vector<std::uint8_t>
AnemoiFrame(char letter, const std::vector<std::uint8_t> &payload)
{
  std::vector<std::uint8_t> frame{'$', std::uint8_t(letter)};
  frame.insert(frame.end(), payload.begin(), payload.end());
  frame.push_back(0);
  frame.push_back(AnemoiCrc8(std::as_bytes(std::span{frame})));
  return frame;
}

void
BM_AnemoiFrames(benchmark::State &state)
{
  std::vector<std::uint8_t> stream;
  unsigned frames = 0;
  for (unsigned i = 0; i < 300; ++i, ++frames) {
    std::vector<std::uint8_t> f;
    switch (i % 3) {
    case 0:
      f = AnemoiFrame('D', {0, std::uint8_t(i), 0, 110, 1, 19, 1, 14, 15, 0, 0, 65});
      break;
    case 1:
      f = AnemoiFrame('A', {0xFF, 0xEC, 5, 0, std::uint8_t(i % 200), 0, 0, 0, 0, 0});
      break;
    default:
      f = AnemoiFrame('W', {0, 250, std::uint8_t(i % 100), 1, 4, 20, 1, 5, 0});
    }
    stream.insert(stream.end(), f.begin(), f.end());
  }

  NullPort port;
  DeviceConfig config;
  config.Clear();
  auto device = FindDriverInRegistry("Anemoi").create_on_port(config, port);
  NMEAInfo info;
  info.Reset();

  /* chunks of 64 bytes, as a serial port delivers them */
  for (auto _ : state) {
    for (std::size_t i = 0; i < stream.size(); i += 64) {
      const std::size_t n = std::min<std::size_t>(64, stream.size() - i);
      device->DataReceived(std::as_bytes(std::span{stream.data() + i, n}), info);
    }
    benchmark::DoNotOptimize(info);
  }
  state.SetItemsProcessed(state.iterations() * frames);
  state.SetLabel("items = frames");
}
BENCHMARK(BM_AnemoiFrames);

/* a radio's byte stream in 64-byte chunks, as the serial port hands
   it over */
void
RunRawFrames(benchmark::State &state, const char *driver,
             const std::vector<std::uint8_t> &stream, unsigned frames)
{
  NullPort port;
  DeviceConfig config;
  config.Clear();
  config.driver_name = driver;
  auto device = FindDriverInRegistry(driver).create_on_port(config, port);
  NMEAInfo info;
  info.Reset();

  for (auto _ : state) {
    for (std::size_t i = 0; i < stream.size(); i += 64) {
      const std::size_t n = std::min<std::size_t>(64, stream.size() - i);
      device->DataReceived(std::as_bytes(std::span{stream.data() + i, n}), info);
    }
    benchmark::DoNotOptimize(info);
  }
  state.SetItemsProcessed(state.iterations() * frames);
  state.SetLabel("items = frames");
}

/* the KRT2's active and standby frames with their station names */
void
BM_KRT2Frames(benchmark::State &state)
{
  std::vector<std::uint8_t> stream;
  unsigned frames = 0;
  for (unsigned i = 0; i < 300; ++i, ++frames) {
    const auto f = KRT2::EncodeFrequency(i % 2 ? KRT2::ACTIVE : KRT2::STANDBY,
                                         RadioFrequency::FromKiloHertz(118000 + (i % 700) * 25),
                                         "OTTO");
    stream.insert(stream.end(), f.begin(), f.end());
  }
  RunRawFrames(state, "KRT2", stream, frames);
}
BENCHMARK(BM_KRT2Frames);

/* the ATR833's frequency frames and its full status frame */
void
BM_ATR833Frames(benchmark::State &state)
{
  std::vector<std::uint8_t> stream;
  unsigned frames = 0;
  for (unsigned i = 0; i < 300; ++i, ++frames) {
    const auto channel =
      ATR833::EncodeChannel(RadioFrequency::FromKiloHertz(118000 + (i % 700) * 25));
    std::vector<std::uint8_t> f;
    if (i % 3 == 2) {
      const std::uint8_t status[] = {channel[0], channel[1], 121, 100,
                                     9, 9, 9, 9, 9, 9, 9, 9};
      f = ATR833::EncodeFrame(0x42, status);
    } else {
      f = ATR833::EncodeFrame(i % 3 ? 0x12 : 0x13, channel);
    }
    stream.insert(stream.end(), f.begin(), f.end());
  }
  RunRawFrames(state, "ATR833", stream, frames);
}
BENCHMARK(BM_ATR833Frames);

/* the AR62xx's frequency reports with their CRC */
void
BM_AR62xxFrames(benchmark::State &state)
{
  std::vector<std::uint8_t> stream;
  unsigned frames = 0;
  for (unsigned i = 0; i < 300; ++i, ++frames) {
    /* a report is the set frame with the answer bit, checked again */
    auto f = AR62xx::EncodeSetFrequencies(118000 + (i % 700) * 25,
                                          136975 - (i % 700) * 25);
    f[3] |= 0x80;
    const auto crc = AR62xx::Crc(std::span{f}.first(8));
    f[8] = std::uint8_t(crc >> 8);
    f[9] = std::uint8_t(crc);
    stream.insert(stream.end(), f.begin(), f.end());
  }
  RunRawFrames(state, "AR62xx", stream, frames);
}
BENCHMARK(BM_AR62xxFrames);

std::vector<std::uint8_t>
GDL90Traffic(unsigned i)
{
  std::vector<std::uint8_t> p(27, 0);
  const std::uint32_t address = 0xA00000 + i;
  p[1] = std::uint8_t(address >> 16);
  p[2] = std::uint8_t(address >> 8);
  p[3] = std::uint8_t(address);
  const auto put24 = [&](std::size_t at, double deg) {
    const auto v = std::uint32_t(std::int32_t(std::lround(deg / (180. / (1 << 23)))));
    p[at] = std::uint8_t(v >> 16);
    p[at + 1] = std::uint8_t(v >> 8);
    p[at + 2] = std::uint8_t(v);
  };
  put24(4, 47.5 + (i % 30) * 0.01);
  put24(7, 8.25 + (i / 30) * 0.01);
  p[10] = 0x0A;
  p[11] = 0x01;
  p[13] = 0x06;
  p[14] = 0x40;
  p[16] = std::uint8_t(i * 3);
  p[17] = 9;
  for (unsigned k = 0; k < 8; ++k)
    p[18 + k] = std::uint8_t('A' + (i + k) % 26);
  return EncodeGDL90Frame(20, p);
}

/* a receiver's second: one report of each of 89 targets */
void
BM_GDL90Traffic(benchmark::State &state)
{
  std::vector<std::uint8_t> stream;
  constexpr unsigned TARGETS = 89;
  for (unsigned i = 0; i < TARGETS; ++i) {
    const auto f = GDL90Traffic(i);
    stream.insert(stream.end(), f.begin(), f.end());
  }

  NullPort port;
  DeviceConfig config;
  config.Clear();
  auto device = FindDriverInRegistry("GDL90").create_on_port(config, port);
  NMEAInfo info;
  info.Reset();
  info.location = GeoPoint{Angle::Degrees(8.3), Angle::Degrees(47.6)};
  info.location_available.Update(info.clock);

  for (auto _ : state) {
    for (std::size_t i = 0; i < stream.size(); i += 512) {
      const std::size_t n = std::min<std::size_t>(512, stream.size() - i);
      device->DataReceived(std::as_bytes(std::span{stream.data() + i, n}), info);
    }
    benchmark::DoNotOptimize(info);
  }
  state.SetItemsProcessed(state.iterations() * TARGETS);
  state.SetLabel("items = traffic frames; the receiver sends 89 frames/s, " +
                 std::to_string(info.flarm.traffic.count) + " listed");
}
BENCHMARK(BM_GDL90Traffic);

/* a 5 MB flight over the binary protocol through a pseudo-terminal */
void
BM_FlarmDownloadPty(benchmark::State &state)
{
  int master, slave;
  char name[256];
  if (openpty(&master, &slave, name, nullptr, nullptr) < 0) {
    state.SkipWithError("openpty() failed");
    return;
  }
  struct termios t;
  tcgetattr(master, &t);
  cfmakeraw(&t);
  tcsetattr(master, TCSANOW, &t);
  close(slave);

  DevicePeer::FlarmEmulator emulator;
  std::string igc = "AFLA0AB\nHFDTE010524\n";
  while (igc.size() < 5'000'000)
    igc += "B1000000471234N00812345EA0100001000\n";
  emulator.flights.push_back({"2024-05-01|10:00:00|05:00:00|x", igc});
  emulator.chunk_size = 4000;

  std::atomic_bool stop{false};
  std::thread peer{[&]{
    char buffer[8192];
    while (!stop) {
      struct pollfd pfd{master, POLLIN, 0};
      if (poll(&pfd, 1, 50) <= 0)
        continue;
      const ssize_t n = read(master, buffer, sizeof(buffer));
      if (n <= 0)
        continue;
      const std::string out = emulator.Feed({buffer, std::size_t(n)});
      for (std::size_t done = 0; done < out.size();) {
        const ssize_t w = write(master, out.data() + done, out.size() - done);
        if (w > 0)
          done += std::size_t(w);
        else {
          struct pollfd o{master, POLLOUT, 0};
          poll(&o, 1, 50);
        }
      }
    }
  }};

  struct Sink final : DataHandler {
    bool DataReceived(std::span<const std::byte>) noexcept override {
      return true;
    }
  } sink;

  {
    SerialPort port{nullptr, sink};
    port.Open(name, 115200);
    FlarmDevice device{port};
    NullOperationEnvironment env;

    RecordedFlightInfo flight;
    flight.driver_data[0] = 0;
    const auto path = std::filesystem::temp_directory_path() /
      "zeplor-driver-bench-flarm.igc";

    for (auto _ : state)
      if (!device.DownloadFlight(flight, Path{path.c_str()}, env))
        state.SkipWithError("download failed");

    device.EnableNMEA(env);
    std::filesystem::remove(path);
  }

  stop = true;
  peer.join();
  close(master);

  state.SetBytesProcessed(state.iterations() * std::int64_t(igc.size()));
  state.SetLabel("5 MB; the serial line at 115200 baud moves 0.0115 MB/s");
}
BENCHMARK(BM_FlarmDownloadPty)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

/* a 1 MB flight of a CAI 302 at its bulk rate through a pseudo-terminal */
void
BM_CAI302DownloadPty(benchmark::State &state)
{
  int master, slave;
  char name[256];
  if (openpty(&master, &slave, name, nullptr, nullptr) < 0) {
    state.SkipWithError("openpty() failed");
    return;
  }
  struct termios t;
  tcgetattr(master, &t);
  cfmakeraw(&t);
  tcsetattr(master, TCSANOW, &t);
  close(slave);

  DevicePeer::CAI302Emulator emulator;
  std::string igc = "ACAM9XY\r\nHFDTE010524\r\n";
  while (igc.size() < 1'000'000)
    igc += "B1000000471234N00812345EA0100001000\r\n";
  emulator.flight.assign(igc.begin(), igc.end());
  emulator.block_size = 4096;

  struct Sink final : DataHandler {
    bool DataReceived(std::span<const std::byte>) noexcept override {
      return true;
    }
  } sink;

  {
    DevicePeer::EmulatorPeerThread<DevicePeer::CAI302Emulator> peer{master, emulator};
    SerialPort port{nullptr, sink};
    port.Open(name, 9600);
    DeviceConfig config;
    config.Clear();
    config.port_type = PortType::Serial;
    config.baud_rate = 9600;
    config.bulk_baud_rate = 115200;
    CAI302Device device{config, port};
    NullOperationEnvironment env;

    RecordedFlightInfo flight;
    const auto path = std::filesystem::temp_directory_path() /
      "zeplor-driver-bench-cai302.igc";

    for (auto _ : state)
      if (!device.DownloadFlight(flight, Path{path.c_str()}, env))
        state.SkipWithError("download failed");

    std::filesystem::remove(path);
  }
  close(master);

  state.SetBytesProcessed(state.iterations() * std::int64_t(igc.size()));
  state.SetLabel("1 MB in 4 KiB blocks; its bulk rate of 115200 baud moves 0.0115 MB/s");
}
BENCHMARK(BM_CAI302DownloadPty)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

/* 100,000 rows of an LXNAV Nano's flight, 50 rows a request */
void
BM_NanoDownloadPty(benchmark::State &state)
{
  int master, slave;
  char name[256];
  if (openpty(&master, &slave, name, nullptr, nullptr) < 0) {
    state.SkipWithError("openpty() failed");
    return;
  }
  struct termios t;
  tcgetattr(master, &t);
  cfmakeraw(&t);
  tcsetattr(master, TCSANOW, &t);
  close(slave);

  constexpr unsigned ROWS = 100'000;
  DevicePeer::LXNAVEmulator emulator;
  emulator.rows = DevicePeer::LXNAVEmulator::MakeIGC(ROWS);

  struct Sink final : DataHandler {
    bool DataReceived(std::span<const std::byte>) noexcept override {
      return true;
    }
  } sink;

  {
    DevicePeer::EmulatorPeerThread peer{master, emulator};
    SerialPort port{nullptr, sink};
    port.Open(name, 1000000);
    LXDevice device{port, 0, 0, 0, false};
    NullOperationEnvironment env;
    NMEAInfo info;
    info.Reset();
    device.ParseNMEA(Sentence("LXWP1,NANO4,1,1.0,2.0").c_str(), info);

    RecordedFlightInfo flight;
    std::copy_n(emulator.flight_name.c_str(), emulator.flight_name.size(),
                flight.driver_data.begin());
    const auto path = std::filesystem::temp_directory_path() /
      "zeplor-driver-bench-nano.igc";

    for (auto _ : state) {
      std::filesystem::remove(path);
      if (!device.DownloadFlight(flight, Path{path.c_str()}, env))
        state.SkipWithError("download failed");
    }
    std::filesystem::remove(path);
  }
  close(master);

  /* one answer on the line: "$PLXVC,FLIGHT,A,<name>,<row>,<total>,<text>*hh\r\n",
     ten bits a byte at the LX table's highest rate */
  const std::string answer = "$PLXVC,FLIGHT,A," + emulator.flight_name +
    ",50000,100000," + emulator.rows[ROWS / 2] + "*00\r\n";
  const double line_rows = 1000000. / 10 / answer.size();
  state.SetItemsProcessed(state.iterations() * ROWS);
  state.SetLabel("items = rows; the serial line at 1 Mbaud moves " +
                 std::to_string(unsigned(line_rows)) + " rows/s");
}
BENCHMARK(BM_NanoDownloadPty)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

std::filesystem::path
SpectateFile()
{
  const auto path = std::filesystem::temp_directory_path() /
    "zeplor-driver-bench-spectate.json";
  std::string json = "[";
  for (unsigned i = 0; i < 500; ++i) {
    char entry[512];
    std::snprintf(entry, sizeof(entry),
                  "%s{\"ID\":\"%u\",\"CN\":\"C%u\",\"RN\":\"D-%04u\",\"firstname\":\"Pilot\","
                  "\"lastname\":\"Number %u\",\"plane\":\"ASG 29\",\"latitude\":\"N47.%04u\","
                  "\"longitude\":\"E8.%04u\",\"altitude\":%u,\"heading\":%u,\"speed\":%u,\"vario\":%.1f}",
                  i > 0 ? "," : "", 1000 + i, i, i, i, i * 7, i * 13, 800 + i, i % 360,
                  80 + i % 100, (i % 40) * 0.1 - 2);
    json += entry;
  }
  json += "]";
  /* blanks up to just under the 1 MiB limit */
  if (json.size() < 1024 * 1024 - 1)
    json.append(1024 * 1024 - 1 - json.size(), ' ');
  std::ofstream(path, std::ios::binary).write(json.data(), std::streamsize(json.size()));
  return path;
}

void
BM_SpectatePoll(benchmark::State &state)
{
  const auto path = SpectateFile();
  struct Sink final : DataHandler {
    bool DataReceived(std::span<const std::byte>) noexcept override {
      return true;
    }
  } sink;
  SpectateFilePort port{path.c_str(), "C0", nullptr, sink};
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = port.Poll().size();
    benchmark::DoNotOptimize(lines);
  }
  state.SetLabel("1 MiB, 500 aircraft, " + std::to_string(lines) + " lines");
}
BENCHMARK(BM_SpectatePoll)->Unit(benchmark::kMillisecond);

/* every GPS sentence of the families' input, one file */
std::filesystem::path
GpsFile(std::size_t &count)
{
  const auto path = std::filesystem::temp_directory_path() /
    "zeplor-driver-bench-gps.nmea";
  std::ofstream out(path, std::ios::binary);
  count = 0;
  for (const auto &family : Families())
    for (const auto &line : FamilyLines(family))
      if (line.starts_with("$GP")) {
        out << line << "\r\n";
        ++count;
      }
  return path;
}

void
BM_GpsdecodeAnchor(benchmark::State &state)
{
  std::size_t count;
  const auto path = GpsFile(count);
  const std::string command = "gpsdecode < '" + path.string() + "' > /dev/null";
  if (std::system("command -v gpsdecode >/dev/null 2>&1") != 0) {
    std::printf("gpsdecode is not installed (gpsd-clients); time it with:\n  %s\n",
                command.c_str());
    state.SkipWithError("gpsdecode is not installed");
    return;
  }

  for (auto _ : state)
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("gpsdecode failed");

  state.SetItemsProcessed(state.iterations() * count);
  state.SetLabel(std::to_string(count) + " GPS sentences, whole process");
}
BENCHMARK(BM_GpsdecodeAnchor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
