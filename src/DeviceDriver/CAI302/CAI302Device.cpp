#include "CAI302Device.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "DeviceDriver/DeviceText.hpp"
#include "DeviceDriver/Drivers.hpp"
#include "DeviceDriver/Internal.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/Port.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/ProxyOperationEnvironment.hpp"
#include "GeodataTypes/Waypoint.hpp"

#include <cmath>

using namespace std::chrono_literals;
using namespace DriverUtil;

namespace {

bool
HasBaudRate(const DeviceConfig &config) noexcept
{
  switch (config.port_type) {
  case PortType::Serial:
  case PortType::IoioUart:
  case PortType::UsbSerial:
    return true;
  case PortType::Bluetooth:
    return config.k6bt;
  default:
    return false;
  }
}

unsigned
ReadWord(const std::uint8_t *p) noexcept
{
  return unsigned(p[0]) << 8 | p[1];
}

/** The mode becomes unknown unless the scope was left normally. */
class ModeGuard {
  std::atomic<CAI302Device::Mode> &mode;
  const int exceptions = std::uncaught_exceptions();

public:
  explicit ModeGuard(std::atomic<CAI302Device::Mode> &_mode) noexcept
    :mode(_mode) {}

  ~ModeGuard() noexcept {
    if (std::uncaught_exceptions() > exceptions)
      mode = CAI302Device::Mode::UNKNOWN;
  }
};

} // namespace

CAI302Device::CAI302Device(const DeviceConfig &config, Port &_port) noexcept
  :port(_port),
   baud_rate(HasBaudRate(config) ? config.baud_rate : 0),
   bulk_baud_rate(HasBaudRate(config) ? config.bulk_baud_rate : 0)
{
}

void
CAI302Device::SetMode(Mode m, OperationEnvironment &env)
{
  if (mode == m)
    return;

  port.StopRxThread();
  mode = Mode::UNKNOWN;
  switch (m) {
  case Mode::UNKNOWN:
    return;
  case Mode::NMEA:
    CAI302::LogMode(port, env);
    break;
  case Mode::COMMAND:
    CAI302::CommandMode(port, env);
    break;
  case Mode::UPLOAD:
    CAI302::UploadMode(port, env);
    break;
  case Mode::DOWNLOAD:
    CAI302::DownloadMode(port, env);
    break;
  }
  mode = m;
}

void
CAI302Device::LinkTimeout()
{
  mode = Mode::UNKNOWN;
}

bool
CAI302Device::EnableNMEA(OperationEnvironment &env)
{
  SetMode(Mode::NMEA, env);
  return true;
}

bool
CAI302Device::ParseNMEA(const char *line, NMEAInfo &info)
{
  if (!VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader r{line};
  const auto type = r.ReadView();
  if (type == "$PCAIB")
    return true;

  if (type == "$PCAID") {
    r.Skip();
    double altitude;
    if (r.ReadDouble(altitude))
      info.ProvidePressureAltitude(altitude);
    unsigned noise;
    if (r.ReadUnsigned(noise)) {
      info.engine_noise_level = noise;
      info.engine_noise_level_available.Update(info.clock);
    }
    return true;
  }

  if (type != "!w")
    return false;

  double direction = 0, speed;
  const bool have_direction = r.ReadDouble(direction);
  if (r.ReadDouble(speed) && have_direction && speed >= 0 && speed < 2000)
    SetExternalWind(info, {Angle::Degrees(direction).Reciprocal(), speed / 10});

  r.Skip(2);

  double value;
  if (r.ReadDouble(value))
    info.ProvideBaroAltitudeTrue(value - 1000);

  if (r.ReadDouble(value) && value >= 500 && value <= 1500)
    info.settings.ProvideQNH(AtmosphericPressure::HectoPascal(value),
                             info.clock);

  if (r.ReadDouble(value))
    info.ProvideTrueAirspeed(value / 100);

  if (r.ReadDouble(value))
    SetTotalEnergyVario(info, (value - 200) / 10 * KNOTS);

  r.Skip(2);

  if (r.ReadDouble(value)) {
    const double mc = value / 10 * KNOTS;
    if (mc >= 0 && mc <= 20)
      info.settings.ProvideMacCready(mc, info.clock);
  }

  if (r.ReadDouble(value) && value >= 0 && value <= 100)
    info.settings.ProvideBallastFraction(value / 100, info.clock);

  if (r.ReadDouble(value)) {
    const double bugs = value / 100;
    if (bugs >= 0.5 && bugs <= 1)
      info.settings.ProvideBugs(bugs, info.clock);
  }

  return true;
}

bool
CAI302Device::PutMacCready(double mc, OperationEnvironment &env)
{
  CAI302::PutMacCready(port, mc, env);
  return true;
}

bool
CAI302Device::PutBugs(double bugs, OperationEnvironment &env)
{
  CAI302::PutBugs(port, bugs, env);
  return true;
}

bool
CAI302Device::PutBallast(double fraction, double, OperationEnvironment &env)
{
  CAI302::PutBallast(port, fraction, env);
  return true;
}

bool
CAI302Device::Declare(const Declaration &declaration, const Waypoint *,
                      OperationEnvironment &env)
{
  const ModeGuard guard{mode};
  const unsigned n = declaration.Size();
  env.SetProgressRange(n + 6);

  SetMode(Mode::UPLOAD, env);

  std::array<std::uint8_t, 2> pilot_meta;
  std::array<std::uint8_t, 1> polar_meta;
  CAI302::CAI302Pilot pilot;
  CAI302::CAI302Polar polar;
  if (!CAI302::UploadPilotMeta(port, pilot_meta, env)) {
    mode = Mode::UNKNOWN;
    return false;
  }
  env.SetProgressPosition(1);
  if (!CAI302::UploadPilot(port, 0, pilot, env)) {
    mode = Mode::UNKNOWN;
    return false;
  }
  env.SetProgressPosition(2);
  if (!CAI302::UploadPolarMeta(port, polar_meta, env)) {
    mode = Mode::UNKNOWN;
    return false;
  }
  env.SetProgressPosition(3);
  if (!CAI302::UploadPolar(port, polar, env)) {
    mode = Mode::UNKNOWN;
    return false;
  }
  env.SetProgressPosition(4);

  SetMode(Mode::DOWNLOAD, env);

  pilot.SetName(DeviceText::CleanCommandText(declaration.pilot_name.c_str(), 23));
  CAI302::DownloadPilot(port, pilot, 0, env);
  env.SetProgressPosition(5);

  polar.SetText(0, DeviceText::CleanCommandText(
                  declaration.aircraft_type.c_str(), 11));
  polar.SetText(12, DeviceText::CleanCommandText(
                  declaration.aircraft_registration.c_str(), 11));
  CAI302::DownloadPolar(port, polar, env);
  env.SetProgressPosition(6);

  for (unsigned i = 0; i < n; ++i) {
    const Waypoint &wp = declaration.GetWaypoint(i);
    CAI302::DownloadNavpoint(port, wp.location, i,
                             int(wp.GetElevationOr0()),
                             DeviceText::CleanCommandText(wp.name, 12), env);
    env.SetProgressPosition(i + 7);
  }

  CAI302::CloseNavpoints(port, env);
  return true;
}

bool
CAI302Device::SetBaudRate(unsigned rate, OperationEnvironment &env)
{
  const unsigned code = CAI302::BaudRateCode(rate);
  SetMode(Mode::COMMAND, env);
  CAI302::SetBaudRate(port, code, env);
  if (!port.Drain())
    return false;

  env.Sleep(500ms);
  port.SetBaudrate(rate);
  mode = Mode::UNKNOWN;
  SetMode(Mode::COMMAND, env);
  return true;
}

bool
CAI302Device::EnableBulkMode(OperationEnvironment &env)
{
  if (!UsesBulkRate())
    return true;

  /* a rate the instrument lacks fails before anything is sent */
  CAI302::BaudRateCode(bulk_baud_rate);

  NoCancelOperationEnvironment no_cancel{env};
  try {
    return SetBaudRate(bulk_baud_rate, no_cancel);
  } catch (...) {
    /* a switch that failed halfway must not leave the line at the bulk
       rate */
    mode = Mode::UNKNOWN;
    try {
      SetBaudRate(baud_rate, no_cancel);
    } catch (...) {
      try {
        port.SetBaudrate(baud_rate);
      } catch (...) {
      }
    }
    throw;
  }
}

bool
CAI302Device::DisableBulkMode(OperationEnvironment &env)
{
  if (!UsesBulkRate())
    return true;
  NoCancelOperationEnvironment no_cancel{env};
  return SetBaudRate(baud_rate, no_cancel);
}

bool
CAI302Device::ReadFlightList(RecordedFlightList &list, OperationEnvironment &env)
{
  port.StopRxThread();
  if (!EnableBulkMode(env)) {
    mode = Mode::UNKNOWN;
    return false;
  }

  try {
    SetMode(Mode::UPLOAD, env);
    env.SetProgressRange(8);

    std::array<std::uint8_t, CAI302::FILE_LIST_SIZE> block;
    for (unsigned i = 0; i < 8 && !list.full(); ++i) {
      if (!CAI302::UploadFileList(port, i, block, env))
        break;

      for (unsigned k = 0; k < 8 && !list.full(); ++k) {
        const std::uint8_t *r = block.data() + k * CAI302::FILE_RECORD_SIZE;
        if (r[2] == 0)
          continue;

        auto &f = *list.Append();
        f.date = BrokenDate{2000u + r[1], r[2], r[3]};
        f.start_time = BrokenTime{r[4], r[5], r[6]};
        f.end_time = BrokenTime{r[10], r[11], r[12]};
        const unsigned number = 8 * i + k;
        f.driver_data[0] = char(number >> 8);
        f.driver_data[1] = char(number);
      }
      env.SetProgressPosition(i);
    }
  } catch (...) {
    mode = Mode::UNKNOWN;
    try {
      DisableBulkMode(env);
    } catch (...) {
    }
    throw;
  }

  DisableBulkMode(env);
  return !list.empty();
}

bool
CAI302Device::DownloadFlightInner(const RecordedFlightInfo &flight, Path path,
                                  OperationEnvironment &env)
{
  SetMode(Mode::UPLOAD, env);

  FileOutputStream file{path};
  BufferedOutputStream out{file, 32768};

  const unsigned number =
    unsigned(std::uint8_t(flight.driver_data[0])) << 8 |
    std::uint8_t(flight.driver_data[1]);

  std::array<std::uint8_t, CAI302::FILE_ASCII_SIZE> info;
  if (!CAI302::UploadFileASCII(port, number, info, env))
    return false;

  const unsigned block_size = ReadWord(info.data() + 1);
  if (block_size == 0)
    return false;
  env.SetProgressRange(ReadWord(info.data() + 3));

  std::vector<std::uint8_t> buffer(block_size + 2);
  unsigned blocks = 0;
  unsigned long total = 0;
  while (true) {
    const int n = CAI302::UploadFileData(port, true, buffer, env);
    if (n < 2)
      return false;
    const unsigned count = ReadWord(buffer.data());
    if (unsigned(n) - 2 < count)
      return false;

    out.Write(std::as_bytes(std::span{buffer}.subspan(2, count)));
    total += count;
    env.SetProgressExtra(unsigned(total));
    env.SetProgressPosition(blocks++);
    if (count != block_size)
      break;
  }

  std::array<std::uint8_t, CAI302::SIGNATURE_SIZE> signature;
  if (!CAI302::UploadFileSignatureASCII(port, signature, env))
    return false;
  const unsigned length = ReadWord(signature.data());
  if (length > 201)
    return false;
  out.Write(std::as_bytes(std::span{signature}.subspan(2, length)));

  out.Flush();
  file.Commit();
  return true;
}

bool
CAI302Device::DownloadFlight(const RecordedFlightInfo &flight, Path path,
                             OperationEnvironment &env)
{
  port.StopRxThread();
  if (!EnableBulkMode(env)) {
    mode = Mode::UNKNOWN;
    return false;
  }

  bool result;
  try {
    result = DownloadFlightInner(flight, path, env);
  } catch (...) {
    mode = Mode::UNKNOWN;
    try {
      DisableBulkMode(env);
    } catch (...) {
    }
    throw;
  }

  if (!result)
    mode = Mode::UNKNOWN;
  DisableBulkMode(env);
  return result;
}

bool
CAI302Device::ReadActivePilot(CAI302::CAI302Pilot &pilot,
                              OperationEnvironment &env)
{
  const ModeGuard guard{mode};
  SetMode(Mode::UPLOAD, env);
  if (!CAI302::UploadPilot(port, 0, pilot, env)) {
    mode = Mode::UNKNOWN;
    return false;
  }
  return true;
}

bool
CAI302Device::WriteActivePilot(const CAI302::CAI302Pilot &pilot,
                               OperationEnvironment &env)
{
  const ModeGuard guard{mode};
  SetMode(Mode::DOWNLOAD, env);
  CAI302::DownloadPilot(port, pilot, 0, env);
  return true;
}

bool
CAI302Device::WritePilot(unsigned index, const CAI302::CAI302Pilot &pilot,
                         OperationEnvironment &env)
{
  const ModeGuard guard{mode};
  SetMode(Mode::DOWNLOAD, env);
  CAI302::DownloadPilot(port, pilot, 64 + index, env);
  return true;
}

bool
CAI302Device::AddPilot(const CAI302::CAI302Pilot &pilot,
                       OperationEnvironment &env)
{
  const ModeGuard guard{mode};
  SetMode(Mode::DOWNLOAD, env);
  CAI302::DownloadPilot(port, pilot, 255, env);
  return true;
}

bool
CAI302Device::ReadPilots(std::vector<CAI302::CAI302Pilot> &list,
                         unsigned &active, OperationEnvironment &env)
{
  const ModeGuard guard{mode};
  SetMode(Mode::UPLOAD, env);

  std::array<std::uint8_t, 3> meta;
  if (!CAI302::UploadPilotMetaActive(port, meta, env))
    return false;
  const unsigned count = meta[0], record_size = meta[1];
  if (record_size < CAI302::CAI302Pilot::SIZE)
    return false;
  active = meta[2];

  list.reserve(count);
  std::vector<std::uint8_t> buffer(8 * record_size);
  for (unsigned start = 0; start < count;) {
    const unsigned group = std::min(count - start, 8u);
    const int n = CAI302::UploadPilotBlock(port, start, group, record_size,
                                           buffer.data(), env);
    if (n != int(group))
      return false;
    for (unsigned i = 0; i < group; ++i) {
      CAI302::CAI302Pilot &p = list.emplace_back();
      std::copy_n(buffer.begin() + i * record_size, CAI302::CAI302Pilot::SIZE,
                  p.bytes.begin());
    }
    start += group;
  }
  return true;
}

int
CAI302Device::ReadNavpointCount(OperationEnvironment &env)
{
  const ModeGuard guard{mode};
  SetMode(Mode::UPLOAD, env);
  std::array<std::uint8_t, 3> meta;
  if (!CAI302::UploadNavpointMeta(port, meta, env)) {
    mode = Mode::UNKNOWN;
    return -1;
  }
  return int(ReadWord(meta.data()));
}

bool
CAI302Device::ReadNavpoint(unsigned n,
                           std::span<std::uint8_t, CAI302::NAVPOINT_SIZE> record,
                           OperationEnvironment &env)
{
  const ModeGuard guard{mode};
  SetMode(Mode::UPLOAD, env);
  if (!CAI302::UploadNavpoint(port, n, record, env)) {
    mode = Mode::UNKNOWN;
    return false;
  }
  return true;
}

bool
CAI302Device::ReadWaypointMeta(std::span<std::uint8_t, CAI302::WAYPOINT_META_SIZE> record,
                               OperationEnvironment &env)
{
  const ModeGuard guard{mode};
  SetMode(Mode::UPLOAD, env);
  return CAI302::UploadWaypointMeta(port, record, env);
}

#define CAI302_COMMAND(name) \
  bool CAI302Device::name(OperationEnvironment &env) \
  { \
    const ModeGuard guard{mode}; \
    SetMode(Mode::COMMAND, env); \
    CAI302::name(port, env); \
    return true; \
  }

CAI302_COMMAND(ClearPoints)
CAI302_COMMAND(ClearPilot)
CAI302_COMMAND(ClearLog)
CAI302_COMMAND(StartLogging)
CAI302_COMMAND(StopLogging)
CAI302_COMMAND(Reboot)
CAI302_COMMAND(PowerOff)

#undef CAI302_COMMAND

bool
CAI302Device::SetVolume(unsigned level, OperationEnvironment &env)
{
  const ModeGuard guard{mode};
  SetMode(Mode::COMMAND, env);
  CAI302::SetVolume(port, level, env);
  return true;
}

unsigned
CAI302Device::WaypointAttributes(const Waypoint &wp) noexcept
{
  unsigned a = 0;
  if (wp.IsTurnpoint())
    a |= 1u | 1u << 8;
  if (wp.IsAirport())
    a |= 1u << 1;
  if (wp.IsLandable())
    a |= 1u << 3;
  if (wp.flags.start_point)
    a |= 1u << 4;
  if (wp.flags.finish_point)
    a |= 1u << 5;
  if (wp.flags.home)
    a |= 1u << 6;
  return a;
}

bool
CAI302Device::WriteNavpoint(unsigned number, const Waypoint &wp,
                            OperationEnvironment &env)
{
  const ModeGuard guard{mode};
  SetMode(Mode::DOWNLOAD, env);
  const double elevation = wp.GetElevationOr0();
  CAI302::DownloadWaypoint(port, wp.location, int(std::trunc(elevation)),
                           number, WaypointAttributes(wp), wp.name,
                           wp.comment, env);
  return true;
}

bool
CAI302Device::CloseWaypoints(OperationEnvironment &env)
{
  const ModeGuard guard{mode};
  /* after no waypoint at all the instrument is still in command mode,
     where "C,-1" would get no "dn>" */
  SetMode(Mode::DOWNLOAD, env);
  CAI302::CloseWaypoints(port, env);
  return true;
}

std::unique_ptr<Device>
CreateCAI302Device(const DeviceConfig &config, Port &port)
{
  return std::make_unique<CAI302Device>(config, port);
}
