#include "IGCWriter.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Recording/IGC/IGCFormat.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/Geo/Geoid.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/StringOutputStream.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>
#include <span>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t MAX_LINE = 255;

/** Appends the characters that may appear in a record. */
void
AppendCleaned(std::string &dest, std::string_view src) noexcept
{
  for (const char ch : src) {
    if (dest.size() >= MAX_LINE)
      return;
    if (!IsIGCForbidden(ch))
      dest.push_back(ch);
  }
}

int
Clamp(int value, int min, int max) noexcept
{
  return std::clamp(value, min, max);
}

} // namespace

IGCWriter::File::File(Path _path)
  :path(_path),
   fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY,
           0666))
{
  if (fd < 0)
    throw FormatSystemError(errno, "Failed to create {}", path);
}

IGCWriter::File::~File() noexcept
{
  close(fd);
}

void
IGCWriter::File::Write(std::string_view text)
{
  WriteAllToFile(fd, std::as_bytes(std::span{text.data(), text.size()}), path);
}

void
IGCWriter::File::Sync()
{
  if (fsync(fd) < 0)
    throw FormatSystemError(errno, "Failed to sync {}", path);
}

void
IGCWriter::File::Truncate(off_t size)
{
  if (ftruncate(fd, size) < 0 || lseek(fd, size, SEEK_SET) < 0)
    throw FormatSystemError(errno, "Failed to truncate {}", path);
}

IGCWriter::IGCWriter(Path path, const IGCKey &key)
  :file(path), grecord(key)
{
}

void
IGCWriter::WriteLine(std::string_view prefix, std::string_view value)
{
  std::string line{prefix.substr(0, MAX_LINE)};
  AppendCleaned(line, value);
  pending += line;
  pending += '\n';
  pending_ends.push_back(pending.size());
}

void
IGCWriter::WriteWhole(std::string_view text)
{
  try {
    file.Write(text);
  } catch (...) {
    try {
      file.Truncate(written);
    } catch (...) {
      /* the next good write still starts at the cut */
      std::throw_with_nested(std::system_error(
        std::make_error_code(std::errc::io_error),
        "Failed to cut the IGC file back to its whole records"));
    }
    throw;
  }
  written += off_t(text.size());
}

void
IGCWriter::WriteLine(std::string_view line)
{
  WriteLine({}, line);
}

void
IGCWriter::WriteHeader(const BrokenDate &date,
                       std::string_view pilot_name, std::string_view copilot_name,
                       std::string_view aircraft_model,
                       std::string_view aircraft_registration,
                       std::string_view competition_id,
                       std::string_view serial, std::string_view gps_device,
                       bool simulated)
{
  WriteLine("AZPL", serial);
  if (date.IsPlausible())
    WriteLine(fmt::format("HFDTE{:02}{:02}{:02}",
                          date.day, date.month, date.year % 100));
  if (!simulated)
    WriteLine("HFFXA050");
  WriteLine("HFPLTPILOTINCHARGE:", pilot_name);
  WriteLine("HFCM2CREW2:", copilot_name);
  WriteLine("HFGTYGLIDERTYPE:", aircraft_model);
  WriteLine("HFGIDGLIDERID:", aircraft_registration);
  WriteLine("HFCIDCOMPETITIONID:", competition_id);
  WriteLine("HFFTYFRTYPE:ZEPLOR,ZEPLOR ", IGC_VERSION_TEXT);
  WriteLine("HFGPS:", gps_device);
  WriteLine("HFDTM100DATUM:WGS-1984");
  WriteLine("I023638FXA3940SIU");
}

void
IGCWriter::StartDeclaration(const BrokenDateTime &dt, unsigned n_turnpoints)
{
  if (dt.IsPlausible())
    WriteLine(FormatIGCTaskTimestamp(dt, n_turnpoints));
  WriteLine("C0000000N00000000ETAKEOFF");
}

void
IGCWriter::AddDeclaration(const GeoPoint &location, std::string_view name)
{
  WriteLine(FormatIGCTaskTurnPoint(location, name));
}

void
IGCWriter::EndDeclaration()
{
  WriteLine("C0000000N00000000ELANDING");
}

bool
IGCWriter::FillFix(const NMEAInfo &basic) noexcept
{
  if (!basic.time_available)
    return false;

  if (!fix.IsTimePlausible() && !basic.location_available)
    return false;

  if (basic.location_available)
    fix.location = basic.location;
  fix.gps_valid = basic.location_available && basic.gps_altitude_available;

  fix.hour = std::uint8_t(basic.date_time_utc.hour);
  fix.minute = std::uint8_t(basic.date_time_utc.minute);
  fix.second = std::uint8_t(basic.date_time_utc.second);

  fix.gps_altitude = basic.gps_altitude_available ? int(basic.gps_altitude) : 0;

  fix.ellipsoid_valid = bool(basic.ellipsoid_altitude_available);
  fix.ellipsoid_altitude = fix.ellipsoid_valid ? int(basic.ellipsoid_altitude) : 0;

  if (basic.baro_altitude_available)
    fix.pressure_altitude = int(basic.baro_altitude);
  else if (basic.pressure_altitude_available)
    fix.pressure_altitude = int(basic.pressure_altitude);
  else
    fix.pressure_altitude = 0;

  fix.ClearExtensions();
  if (basic.engine_noise_level_available)
    fix.enl = std::int16_t(std::min(basic.engine_noise_level, 999u));
  if (basic.track_available)
    fix.trt = std::int16_t(basic.track.AsBearing().Degrees());
  if (basic.ground_speed_available)
    fix.gsp = std::int16_t(basic.ground_speed * 3.6);
  if (basic.airspeed_available) {
    fix.tas = std::int16_t(basic.true_airspeed * 3.6);
    fix.ias = std::int16_t(basic.indicated_airspeed * 3.6);
  }
  if (basic.gps.satellites_used_available)
    fix.siu = std::int16_t(basic.gps.satellites_used);
  return true;
}

void
IGCWriter::WriteFix(const NMEAInfo &basic)
{
  int gnss = 0;
  if (fix.ellipsoid_valid)
    gnss = fix.ellipsoid_altitude;
  else if (fix.gps_valid)
    gnss = fix.gps_altitude + int(GetGeoidSeparation(fix.location));

  const bool quality_known = basic.gps.fix_quality_available &&
    (basic.gps.fix_quality == 1 || basic.gps.fix_quality == 2);

  int fxa = 0;
  if (basic.location_available && quality_known && basic.gps.hdop >= 0)
    fxa = int(basic.gps.hdop * (basic.gps.fix_quality == 1 ? 18.2 : 4));

  int siu = 0;
  if (quality_known && basic.gps.satellites_used_available)
    siu = basic.gps.satellites_used;

  WriteLine(fmt::format("B{:02}{:02}{:02}{}{}{:05}{:05}{:03}{:02}",
                        fix.hour, fix.minute, fix.second,
                        FormatIGCLocation(fix.location),
                        fix.gps_valid ? 'A' : 'V',
                        Clamp(fix.pressure_altitude, -9999, 99999),
                        Clamp(gnss, -9999, 99999),
                        Clamp(fxa, 0, 999), Clamp(siu, 0, 99)));

  Flush();
  if (sync_fixes)
    file.Sync();
}

bool
IGCWriter::LogPoint(const NMEAInfo &basic)
{
  if (!FillFix(basic))
    return false;
  WriteFix(basic);
  return true;
}

bool
IGCWriter::LogEvent(const NMEAInfo &basic, std::string_view event)
{
  if (!basic.time_available)
    return false;
  const auto &t = basic.date_time_utc;
  WriteLine(fmt::format("E{:02}{:02}{:02}{}", t.hour, t.minute, t.second, event));
  return LogPoint(basic);
}

void
IGCWriter::LogFRecord(const BrokenTime &time, const int *satellite_ids)
{
  std::string line = fmt::format("F{:02}{:02}{:02}", time.hour, time.minute, time.second);
  for (unsigned i = 0; i < GPSState::MAX_SATELLITES; ++i)
    if (satellite_ids[i] > 0)
      line += fmt::format("{:02}", satellite_ids[i] % 100);
  WriteLine(line);
}

void
IGCWriter::LogEmptyFRecord(const BrokenTime &time)
{
  WriteLine(fmt::format("F{:02}{:02}{:02}", time.hour, time.minute, time.second));
}

void
IGCWriter::LoggerNote(std::string_view text)
{
  WriteLine("LPLT", text);
}

void
IGCWriter::LogGPSSourceChange(const BrokenTime &time, char device,
                              std::string_view name)
{
  WriteLine(fmt::format("LZPL{:02}{:02}{:02}GPS:{} ",
                        time.hour, time.minute, time.second, device),
            name);
}

void
IGCWriter::Flush()
{
  if (pending.empty())
    return;

  /* dropped also on failure: the same records must never reach the
     file twice */
  const std::string text = std::move(pending);
  const std::vector<std::size_t> ends = std::move(pending_ends);
  pending.clear();
  pending_ends.clear();

  WriteWhole(text);

  std::size_t start = 0;
  for (const std::size_t end : ends) {
    grecord.AppendRecordToBuffer(std::string_view{text}.substr(start, end - 1 - start));
    start = end;
  }
}

void
IGCWriter::Sign()
{
  Flush();

  GRecord signature = grecord;
  signature.FinalizeBuffer();
  StringOutputStream lines;
  {
    BufferedOutputStream os{lines};
    signature.WriteTo(os);
    os.Flush();
  }
  WriteWhole(lines.GetValue());
}
