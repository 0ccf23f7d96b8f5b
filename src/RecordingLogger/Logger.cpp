#include "Logger.hpp"
#include "IGCWriter.hpp"
#include "Recording/IGC/IGCFormat.hpp"
#include "Device/Job/Declaration.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/Exception.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <sys/stat.h>

namespace {

bool
IsAlnum(char ch) noexcept
{
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
    (ch >= '0' && ch <= '9');
}

bool
FileExists(Path path) noexcept
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

/** A location that did not come from a real receiver. */
bool
IsSimulatedFix(const NMEAInfo &basic) noexcept
{
  return basic.location_available && !basic.gps.real;
}

} // namespace

void
PreTakeoffFix::Fill(const NMEAInfo &basic) noexcept
{
  location_available = bool(basic.location_available);
  location = location_available ? basic.location : GeoPoint::Invalid();
  altitude_available = basic.baro_altitude_available || basic.pressure_altitude_available;
  altitude = basic.baro_altitude_available ? basic.baro_altitude
    : (basic.pressure_altitude_available ? basic.pressure_altitude : 0);
  gps_altitude_available = bool(basic.gps_altitude_available);
  gps_altitude = basic.gps_altitude;
  ellipsoid_altitude_available = bool(basic.ellipsoid_altitude_available);
  ellipsoid_altitude = basic.ellipsoid_altitude;
  date_time_utc = basic.date_time_utc;
  time = basic.time;
  satellite_ids_available = bool(basic.gps.satellite_ids_available);
  std::copy_n(basic.gps.satellite_ids, GPSState::MAX_SATELLITES, satellite_ids);
  fix_quality_available = bool(basic.gps.fix_quality_available);
  fix_quality = basic.gps.fix_quality;
  satellites_used_available = bool(basic.gps.satellites_used_available);
  satellites_used = basic.gps.satellites_used;
  hdop = basic.gps.hdop;
  real = basic.gps.real;
}

void
PreTakeoffFix::Restore(NMEAInfo &basic) const noexcept
{
  basic.Reset();
  basic.UpdateClock();
  basic.alive.Update(basic.clock);
  if (location_available) {
    basic.location = location;
    basic.location_available.Update(basic.clock);
  }
  if (altitude_available) {
    basic.baro_altitude = altitude;
    basic.baro_altitude_available.Update(basic.clock);
  }
  if (gps_altitude_available) {
    basic.gps_altitude = gps_altitude;
    basic.gps_altitude_available.Update(basic.clock);
  }
  if (ellipsoid_altitude_available) {
    basic.ellipsoid_altitude = ellipsoid_altitude;
    basic.ellipsoid_altitude_available.Update(basic.clock);
  }
  basic.date_time_utc = date_time_utc;
  basic.time = time;
  basic.time_available.Update(basic.clock);
  std::copy_n(satellite_ids, GPSState::MAX_SATELLITES, basic.gps.satellite_ids);
  if (satellite_ids_available)
    basic.gps.satellite_ids_available.Update(basic.clock);
  basic.gps.fix_quality = fix_quality;
  if (fix_quality_available)
    basic.gps.fix_quality_available.Update(basic.clock);
  basic.gps.satellites_used = satellites_used;
  if (satellites_used_available)
    basic.gps.satellites_used_available.Update(basic.clock);
  basic.gps.hdop = location_available ? hdop : -1;
  basic.gps.real = real;
}

bool
LoggerFRecord::Update(const GPSState &gps, double time, bool no_location) noexcept
{
  const double min_interval =
    !gps.satellites_used_available || gps.satellites_used < 3 || no_location
    ? 30 : 270;

  const bool available = bool(gps.satellite_ids_available);
  if (available != ids_available ||
      (available && !std::equal(ids, ids + GPSState::MAX_SATELLITES,
                                 gps.satellite_ids)))
    last_time = -99999;

  if (time < last_time) {
    last_time = time;
    return false;
  }

  if (time < last_time + min_interval)
    return false;

  last_time = time;
  ids_available = available;
  std::copy_n(gps.satellite_ids, GPSState::MAX_SATELLITES, ids);
  return true;
}

Logger::Logger() noexcept = default;

Logger::~Logger() noexcept = default;

void
Logger::SetDevices(Devices _devices) noexcept
{
  const std::lock_guard l{lock};
  devices = std::move(_devices);
}

void
Logger::SetSimulatorMode(bool value) noexcept
{
  const std::lock_guard l{lock};
  simulator_mode = value;
}

void
Logger::SetDirectory(Path path) noexcept
{
  const std::lock_guard l{lock};
  directory = AllocatedPath(path);
}

bool
Logger::IsLoggerActive() const noexcept
{
  const std::lock_guard l{lock};
  return writer != nullptr;
}

AllocatedPath
Logger::GetFilename() const noexcept
{
  const std::lock_guard l{lock};
  return filename.IsNull() ? AllocatedPath{} : AllocatedPath(Path(filename));
}

std::string
Logger::MakeSerial(std::string_view logger_id) noexcept
{
  std::string serial = "AAA";
  for (unsigned i = 0; i < 3 && i < logger_id.size(); ++i)
    if (IsAlnum(logger_id[i]))
      serial[i] = logger_id[i];
  return serial;
}

std::optional<unsigned>
Logger::FindGPSDevice() const
{
  /* asked before the logger lock: the device blackboard lock is never
     held together with it */
  return devices.find_gps_device ? devices.find_gps_device() : std::nullopt;
}

void
Logger::PushBuffer(const NMEAInfo &basic) noexcept
{
  pre_takeoff[tail].Fill(basic);
  tail = (tail + 1) % BUFFER_SIZE;
  if (tail == head)
    head = (head + 1) % BUFFER_SIZE;
}

void
Logger::ClearBuffer() noexcept
{
  const std::lock_guard l{lock};
  head = tail = 0;
}

namespace {

/** Does the error (or one nested in it) say that the disk is full? */
bool
IsDiskFull(std::exception_ptr error) noexcept
{
  try {
    std::rethrow_exception(error);
  } catch (const std::system_error &e) {
    if (e.code() == std::errc::no_space_on_device ||
        e.code().value() == EDQUOT)
      return true;
    try {
      std::rethrow_if_nested(e);
    } catch (...) {
      return IsDiskFull(std::current_exception());
    }
  } catch (const std::exception &e) {
    try {
      std::rethrow_if_nested(e);
    } catch (...) {
      return IsDiskFull(std::current_exception());
    }
  } catch (...) {
  }
  return false;
}

} // namespace

void
Logger::ReportWriteError(std::exception_ptr error) noexcept
{
  /* a full disk fails every fix: one line, not one a second */
  ++failed_writes;
  if (write_failing)
    return;

  LogErrorWithMessage(error, "Logger I/O error");
  write_failing = true;
  if (IsDiskFull(error))
    AddStatusMessage(TranslateText("Logger: disk full"));
  else
    AddStatusMessage(TranslateText("Logger I/O error"),
                     GetFullMessage(error).c_str());
  play_resource("IDR_FAIL");
}

template<typename F>
bool
Logger::GuardWrite(F &&f) noexcept
{
  try {
    f();
  } catch (...) {
    ReportWriteError(std::current_exception());
    return false;
  }
  EndWriteFailure("writing works again");
  return true;
}

void
Logger::EndWriteFailure(const char *how) noexcept
{
  if (write_failing)
    LogFormat("Logger I/O error: {} {} failed; {}", failed_writes,
              failed_writes == 1 ? "write" : "writes", how);
  write_failing = false;
  failed_writes = 0;
}

void
Logger::RecordFix(const NMEAInfo &basic)
{
  if (IsSimulatedFix(basic)) {
    simulator = true;
  } else if (!simulator &&
             last_satellites.Update(basic.gps, basic.time,
                                    !basic.location_available)) {
    if (basic.gps.satellite_ids_available)
      writer->LogFRecord(basic.date_time_utc, basic.gps.satellite_ids);
    else
      writer->LogEmptyFRecord(basic.date_time_utc);
  }
  writer->LogPoint(basic);
}

void
Logger::WriteBuffer()
{
  while (head != tail) {
    const PreTakeoffFix &f = pre_takeoff[head];
    head = (head + 1) % BUFFER_SIZE;
    if (!f.real && !simulator)
      continue;
    NMEAInfo tmp;
    f.Restore(tmp);
    RecordFix(tmp);
  }
}

void
Logger::LogPoint(const NMEAInfo &basic)
{
  const auto gps = FindGPSDevice();

  const std::lock_guard l{lock};
  if (!basic.alive || !basic.time_available)
    return;

  if (writer == nullptr) {
    PushBuffer(basic);
    return;
  }

  GuardWrite([&] {
    WriteBuffer();
    RecordFix(basic);

    if (gps && *gps != gps_device && *gps < MAX_DEVICES) {
      gps_device = *gps;
      writer->LogGPSSourceChange(basic.date_time_utc, char('A' + gps_device),
                                 device_names[gps_device].c_str());
    }
  });
}

void
Logger::LogEvent(const NMEAInfo &basic, std::string_view event)
{
  const std::lock_guard l{lock};
  if (IsSimulatedFix(basic))
    simulator = true;
  /* the buffered fixes are older than the event: they go first, or the
     file's records are out of time order */
  if (writer != nullptr)
    GuardWrite([&] {
      WriteBuffer();
      writer->LogEvent(basic, event);
    });
}

void
Logger::LogPilotEvent(const NMEAInfo &basic)
{
  LogEvent(basic, "PEV");
}

void
Logger::LogStartEvent(const NMEAInfo &basic)
{
  LogEvent(basic, "STA");
}

void
Logger::LogFinishEvent(const NMEAInfo &basic)
{
  LogEvent(basic, "FIN");
}

void
Logger::LoggerNote(std::string_view text)
{
  const std::lock_guard l{lock};
  /* flushed with the next fix */
  if (writer != nullptr) {
    WriteBuffer();
    writer->LoggerNote(text);
  }
}

void
Logger::StopRecording() noexcept
{
  if (writer == nullptr)
    return;

  /* the whole records in the file are signed, even after a failure; a
     flush with nothing left to write shows no return of the space */
  try {
    writer->Flush();
  } catch (...) {
    ReportWriteError(std::current_exception());
  }
  if (!simulator)
    GuardWrite([&] { writer->Sign(); });

  EndWriteFailure("the logger stopped");
  LogFormat("Stopped logger: {}", filename.c_str());
  writer.reset();
  head = tail = 0;
}

void
Logger::StartRecording(const NMEAInfo &basic, const Declaration &decl,
                       std::string_view logger_id)
{
  const std::string serial = MakeSerial(logger_id);

  StopRecording();

  AllocatedPath dir = directory.IsNull()
    ? CreateLocalDirectory("igc") : AllocatedPath(Path(directory));
  ::mkdir(dir.c_str(), 0777);

  const BrokenDate date = basic.date_time_utc.BrokenDate::IsPlausible()
    ? BrokenDate(basic.date_time_utc) : BrokenDate(BrokenDateTime::NowUTC());

  AllocatedPath path;
  for (unsigned n = 1; n <= MAX_FLIGHTS_PER_DAY; ++n) {
    AllocatedPath candidate =
      AllocatedPath::Build(dir, FormatIGCFilename(date, "ZPL", serial, n));
    if (!FileExists(candidate)) {
      path = std::move(candidate);
      break;
    }
  }

  if (path.IsNull()) {
    /* never overwrite a flight */
    LogFormat("Logger not started: all {} flights of {:04}-{:02}-{:02} are taken in {}",
              MAX_FLIGHTS_PER_DAY, date.year, date.month, date.day, dir.c_str());
    return;
  }

  last_satellites.Reset();

  try {
    writer = std::make_unique<IGCWriter>(path);
  } catch (...) {
    LogError(std::current_exception());
    return;
  }

  filename = std::move(path);
  LogFormat("Started logger: {}", filename.c_str());

  simulator = IsSimulatedFix(basic);

  write_failing = false;
  failed_writes = 0;
  GuardWrite([&] {
    writer->WriteHeader(date, decl.pilot_name.c_str(), decl.copilot_name.c_str(),
                        decl.aircraft_type.c_str(),
                        decl.aircraft_registration.c_str(),
                        decl.competition_id.c_str(), serial,
                        device_names[gps_device].c_str(), simulator);

    if (decl.Size() > 0) {
      const BrokenDateTime when = head != tail
        ? pre_takeoff[head].date_time_utc : basic.date_time_utc;
      writer->StartDeclaration(when, decl.Size());
      for (unsigned i = 0; i < decl.Size(); ++i)
        writer->AddDeclaration(decl.GetLocation(i), decl.GetWaypoint(i).name);
      writer->EndDeclaration();
    }
    writer->Flush();
  });
}

void
Logger::GUIStartLogger(const NMEAInfo &basic, const Declaration &declaration,
                       std::string_view logger_id, bool no_ask)
{
  if (IsLoggerActive() || basic.gps.replay)
    return;

  if (declaration.Size() > 0 && !no_ask && ask) {
    std::string text = "Start Logger With Declaration\r\n";
    for (const auto &tp : declaration.turnpoints)
      text += tp.waypoint.name + "\r\n";
    if (!ask(text.c_str(), "Start Logger"))
      return;
  }

  const unsigned gps = FindGPSDevice().value_or(0);

  const std::lock_guard l{lock};
  if (writer != nullptr)
    return;

  for (unsigned i = 0; i < MAX_DEVICES; ++i) {
    if (simulator_mode)
      device_names[i] = "Simulator";
    else if (devices.device_name)
      device_names[i] = devices.device_name(i).c_str();
    else
      device_names[i] = "Unknown";
  }
  gps_device = gps < MAX_DEVICES ? gps : 0;

  StartRecording(basic, declaration, logger_id);
}

void
Logger::GUIStopLogger(const NMEAInfo &, bool no_ask)
{
  if (!IsLoggerActive())
    return;

  if (!no_ask && ask && !ask("Stop Logger", "Stop Logger"))
    return;

  const std::lock_guard l{lock};
  StopRecording();
}

void
Logger::GUIToggleLogger(const NMEAInfo &basic, const Declaration &declaration,
                        std::string_view logger_id, bool no_ask)
{
  if (IsLoggerActive())
    GUIStopLogger(basic, no_ask);
  else
    GUIStartLogger(basic, declaration, logger_id, no_ask);
}

void
LoggerTimer::Tick(const NMEAInfo &basic, const DerivedInfo &calculated,
                  const LoggerSettings &settings) noexcept
{
  const std::lock_guard lock{mutex};

  if (basic.location_available) {
    const bool jump = last_location.IsValid() &&
      last_location.Distance(basic.location) > 200;
    last_location = basic.location;
    if (jump)
      return;
  } else {
    last_location = GeoPoint::Invalid();
  }

  unsigned interval;
  if (fast_ticks > 0) {
    --fast_ticks;
    interval = 1;
  } else {
    interval = calculated.circling.circling
      ? settings.time_step_circling : settings.time_step_cruise;
  }

  if (basic.time < last_logged) {
    last_logged = basic.time;
    return;
  }

  if (basic.time >= last_logged + interval) {
    last_logged = basic.time;
    try {
      logger.LogPoint(basic);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "Logger I/O error");
    }
  }
}
