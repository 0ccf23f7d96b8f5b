#include "BlueFlyDevice.hpp"
#include "DeviceDriver/Drivers.hpp"
#include "DeviceDriver/Internal.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/Port.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <strings.h>
#include <vector>

using namespace std::chrono_literals;
using namespace DriverUtil;

namespace {

constexpr unsigned PAGE_SIZE = 4064;
constexpr unsigned BYTES_PER_SECOND = 37;

/* the driver data of a listed flight: number (4 bytes), pages (2),
   then the file name */
void
PutNumber(RecordedFlightInfo &f, unsigned number, unsigned pages) noexcept
{
  for (unsigned i = 0; i < 4; ++i)
    f.driver_data[i] = char(number >> (8 * i));
  f.driver_data[4] = char(pages);
  f.driver_data[5] = char(pages >> 8);
}

unsigned
EstimatedSize(unsigned pages) noexcept
{
  return std::max(pages, 1u) * PAGE_SIZE - PAGE_SIZE / 2;
}

BrokenTime
AddSeconds(BrokenTime t, unsigned seconds) noexcept
{
  const unsigned s = (t.hour * 3600 + t.minute * 60 + t.second + seconds) % 86400;
  return BrokenTime{s / 3600, s / 60 % 60, s % 60};
}

/** Date and start of a flight from a name "BFVyymmdd_hhmmss.igc". */
bool
ParseFlightName(const char *name, BrokenDate &date, BrokenTime &start) noexcept
{
  unsigned yy, mo, dd, hh, mi, ss;
  char ext[4];
  if (std::sscanf(name, "BFV%2u%2u%2u_%2u%2u%2u.%3s", &yy, &mo, &dd, &hh, &mi,
                  &ss, ext) != 7 ||
      strcasecmp(ext, "igc") != 0)
    return false;
  const unsigned year = 2000 + yy;
  if (mo < 1 || mo > 12 || dd < 1 || dd > 31 || year < 1800 || year > 2500 ||
      hh >= 24 || mi >= 60 || ss >= 60)
    return false;
  date = BrokenDate{year, mo, dd};
  start = BrokenTime{hh, mi, ss};
  return true;
}

/**
 * One line up to LF (CR dropped), at most @p max_length characters kept.
 * A time-out means no line; a cancel is thrown.
 */
std::optional<std::string>
ReadLine(Port &port, OperationEnvironment &env, std::size_t max_length,
         std::chrono::steady_clock::duration timeout,
         const ClockStamp &total_deadline)
{
  if (total_deadline.HasElapsedTime())
    return std::nullopt;
  ClockStamp deadline;
  deadline.UpdateWithOffset(std::min<std::chrono::steady_clock::duration>(
                              timeout, total_deadline.GetRemaining()));

  std::string line;
  while (true) {
    std::byte b;
    if (port.Read(std::span{&b, 1}) == 0) {
      try {
        if (deadline.HasElapsedTime())
          return std::nullopt;
        port.WaitReadCancellable(env, deadline.GetRemaining());
      } catch (const DeviceTimeout &) {
        return std::nullopt;
      }
      continue;
    }

    const char ch = char(b);
    if (ch == '\n')
      return line;
    if (ch != '\r' && line.size() < max_length)
      line.push_back(ch);
  }
}

/** Output off and the line quiet for a transfer; output and the
    receive thread back afterwards, on every path. */
class QuietTransfer {
  Port &port;
  const unsigned previous_mode;

public:
  QuietTransfer(Port &_port, unsigned _previous_mode, OperationEnvironment &env)
    :port(_port), previous_mode(_previous_mode) {
    port.StopRxThread();
    try {
      port.FlushUntilQuiet(env, 50ms, 300ms);
      PortWriteNMEA(port, "BOM 4", env);
      env.Sleep(300ms);
      port.FlushUntilQuiet(env, 50ms, 300ms);
    } catch (...) {
      Restore();
      throw;
    }
  }

  ~QuietTransfer() noexcept {
    Restore();
  }

  QuietTransfer(const QuietTransfer &) = delete;
  QuietTransfer &operator=(const QuietTransfer &) = delete;

private:
  void Restore() noexcept {
    NullOperationEnvironment env;
    try {
      char body[32];
      std::snprintf(body, sizeof(body), "BOM %u", previous_mode);
      PortWriteNMEA(port, body, env);
    } catch (...) {
    }
    try {
      port.StartRxThread();
    } catch (...) {
    }
  }
};

bool
ParsePrefix(const char *line, const char *prefix, const char *&rest) noexcept
{
  const std::size_t n = std::strlen(prefix);
  if (std::strncmp(line, prefix, n) != 0)
    return false;
  rest = line + n;
  return true;
}

bool
ParseUnsigned(const char *text, int base, unsigned long &value) noexcept
{
  char *end;
  const unsigned long v = std::strtoul(text, &end, base);
  if (end == text || *text == '-')
    return false;
  value = v;
  return true;
}

bool
IsDecimal(std::string_view s) noexcept
{
  return !s.empty() && s.find_first_not_of("0123456789") == s.npos;
}

} // namespace

void
BaroKalmanFilter::Update(double z, double r, double dt) noexcept
{
  const double dt2 = dt * dt, dt3 = dt2 * dt, dt4 = dt3 * dt;

  const double x_abs_p = x_abs + x_vel * dt;
  const double p_abs_abs_p = p_abs_abs + 2 * dt * p_abs_vel + dt2 * p_vel_vel +
    var_x_accel * dt4 / 4;
  const double p_abs_vel_p = p_abs_vel + dt * p_vel_vel + var_x_accel * dt3 / 2;
  const double p_vel_vel_p = p_vel_vel + var_x_accel * dt2;

  const double s = 1 / (p_abs_abs_p + r);
  const double k_abs = p_abs_abs_p * s;
  const double k_vel = p_abs_vel_p * s;

  const double y = z - x_abs_p;
  x_abs = x_abs_p + k_abs * y;
  x_vel = x_vel + k_vel * y;
  p_abs_abs = (1 - k_abs) * p_abs_abs_p;
  p_abs_vel = (1 - k_abs) * p_abs_vel_p;
  p_vel_vel = p_vel_vel_p - k_vel * p_abs_vel_p;
}

void
BlueFlyDevice::LinkTimeout()
{
  filter.Reset();
  long_transfer_done = false;
}

void
BlueFlyDevice::OncePerLink() noexcept
{
  if (!long_transfer_done && port.GetStatus() == PortStatus::Ready) {
    port.SetLongTransferMode(true);
    long_transfer_done = true;
  }
}

bool
BlueFlyDevice::EnableNMEA(OperationEnvironment &)
{
  OncePerLink();
  return true;
}

bool
BlueFlyDevice::ParseNMEA(const char *line, NMEAInfo &info)
{
  OncePerLink();

  if (line[0] == '$') {
    if (!VerifyNmeaChecksum(line))
      return false;
    NmeaFieldReader r{line};
    const auto type = r.ReadView();
    const bool bfx = type == "$BFX";
    if (type != "$BFV" && !bfx)
      return false;

    double value;
    if (r.ReadDouble(value))
      SetStaticPressure(info, AtmosphericPressure::HectoPascal(value * 0.01));
    if (r.ReadDouble(value))
      SetNoncompVario(info, value * 0.01);
    if (r.ReadDouble(value))
      SetTemperatureCelsius(info, value);
    if (r.ReadDouble(value))
      SetBatteryLevel(info, std::min(value, 100.));
    if (r.ReadDouble(value) && value != 0)
      SetDynamicPressure(info, AtmosphericPressure::HectoPascal(value * 0.01));
    if (bfx && r.ReadDouble(value))
      SetVoltage(info, value);
    return true;
  }

  const char *rest;
  unsigned long value;
  if (ParsePrefix(line, "PRS ", rest)) {
    if (ParseUnsigned(rest, 16, value)) {
      filter.Update(double(value) * 0.01, 0.25, 0.02);
      SetNoncompVario(info, -2260.389548275485 * filter.x_vel *
                      std::pow(filter.x_abs, -0.8097374740609689));
      SetStaticPressure(info, AtmosphericPressure::HectoPascal(filter.x_abs));
    }
    return true;
  }

  if (ParsePrefix(line, "BAT ", rest)) {
    if (ParseUnsigned(rest, 16, value)) {
      const double v = double(value);
      double level;
      if (v >= 3901)
        level = (v - 3900) * 0.1 + 70;
      else if (v >= 3701)
        level = (v - 3700) / 3 + 4;
      else if (v <= 3600)
        level = 0;
      else
        level = (v - 3600) * 0.04;
      SetBatteryLevel(info, std::min(level, 100.));
      SetVoltage(info, v * 0.001);
    }
    return true;
  }

  if (ParsePrefix(line, "TMP ", rest)) {
    char *end;
    const long t = std::strtol(rest, &end, 10);
    if (end != rest)
      SetTemperatureCelsius(info, double(t) * 0.1);
    return true;
  }

  if (ParsePrefix(line, "BFV ", rest)) {
    if (ParseUnsigned(rest, 10, value)) {
      const std::lock_guard lock{mutex};
      settings.version = unsigned(value);
    }
    return true;
  }

  if (ParsePrefix(line, "BST ", rest)) {
    const std::lock_guard lock{mutex};
    names = rest;
    return true;
  }

  if (ParsePrefix(line, "SET ", rest)) {
    ParseSET(rest);
    return true;
  }

  return false;
}

void
BlueFlyDevice::ParseSET(const char *values)
{
  const std::lock_guard lock{mutex};
  if (settings.version == 0 || names.empty())
    return;

  char *end;
  /* the first number is not a setting */
  std::strtol(values, &end, 10);
  if (end == values)
    return;
  const char *p = end;

  std::string_view rest{names};
  while (true) {
    while (!rest.empty() && rest.front() == ' ')
      rest.remove_prefix(1);
    if (rest.empty())
      break;
    const auto blank = rest.find(' ');
    const std::string_view name = rest.substr(0, blank);
    rest.remove_prefix(name.size());

    const long v = std::strtol(p, &end, 10);
    if (end == p)
      break;
    p = end;

    if (name == "BVL")
      settings.volume = double(v) * 0.001;
    else if (name == "BAC")
      settings.output_when_connected = v != 0;
    else if (name == "BFL")
      settings.lift_threshold = double(v) * 0.01;
    else if (name == "BOL")
      settings.lift_off_threshold = double(v) * 0.01;
    else if (name == "BFS")
      settings.sink_threshold = double(v) * 0.01;
    else if (name == "BOS")
      settings.sink_off_threshold = double(v) * 0.01;
    else if (name == "BOM")
      settings.output_mode = unsigned(v);
    else if (name == "BOF")
      settings.output_frequency = unsigned(v);
  }

  settings_received = true;
  cond.notify_all();
}

void
BlueFlyDevice::RequestSettings(OperationEnvironment &env)
{
  {
    const std::lock_guard lock{mutex};
    settings_received = false;
  }
  PortWriteNMEA(port, "BST", env);
}

bool
BlueFlyDevice::WaitForSettings(unsigned timeout_ms)
{
  std::unique_lock lock{mutex};
  return cond.wait_for(lock, std::chrono::milliseconds{timeout_ms},
                       [this]{ return settings_received; });
}

BlueFlySettings
BlueFlyDevice::GetSettings() const noexcept
{
  const std::lock_guard lock{mutex};
  return settings;
}

void
BlueFlyDevice::WriteDeviceSettings(const BlueFlySettings &n,
                                   OperationEnvironment &env)
{
  const BlueFlySettings old = GetSettings();

  auto send = [&](const char *name, int value) {
    char body[32];
    std::snprintf(body, sizeof(body), "%s %d", name, value);
    PortWriteNMEA(port, body, env);
  };
  auto threshold = [](double v) {
    return int(std::lround(std::clamp(v, 0., 10.) * 100));
  };
  auto volume = [](double v) {
    return int(std::min(std::lround(std::max(v, 0.) * 1000), 1000L));
  };
  auto frequency = [](unsigned f) {
    return f == 0 ? 1u : std::min(f, 50u);
  };

  if (volume(n.volume) != volume(old.volume))
    send("BVL", volume(n.volume));
  if (n.output_when_connected != old.output_when_connected)
    send("BAC", n.output_when_connected ? 1 : 0);
  if (threshold(n.lift_threshold) != threshold(old.lift_threshold))
    send("BFL", threshold(n.lift_threshold));
  if (threshold(n.lift_off_threshold) != threshold(old.lift_off_threshold))
    send("BOL", threshold(n.lift_off_threshold));
  if (threshold(n.sink_threshold) != threshold(old.sink_threshold))
    send("BFS", threshold(n.sink_threshold));
  if (threshold(n.sink_off_threshold) != threshold(old.sink_off_threshold))
    send("BOS", threshold(n.sink_off_threshold));
  if (n.output_mode != old.output_mode)
    send("BOM", int(n.output_mode));
  if (frequency(n.output_frequency) != frequency(old.output_frequency))
    send("BOF", int(frequency(n.output_frequency)));

  const std::lock_guard lock{mutex};
  const unsigned version = settings.version;
  settings = n;
  settings.version = version;
}

unsigned
BlueFlyDevice::GetFlightNumber(const RecordedFlightInfo &f) noexcept
{
  unsigned n = 0;
  for (unsigned i = 0; i < 4; ++i)
    n |= unsigned(std::uint8_t(f.driver_data[i])) << (8 * i);
  return n;
}

unsigned
BlueFlyDevice::GetFlightPages(const RecordedFlightInfo &f) noexcept
{
  return unsigned(std::uint8_t(f.driver_data[4])) |
    unsigned(std::uint8_t(f.driver_data[5])) << 8;
}

bool
BlueFlyDevice::ReadFlightList(RecordedFlightList &list,
                              OperationEnvironment &env)
{
  const QuietTransfer quiet{port, GetSettings().output_mode, env};
  PortWriteNMEA(port, "BLF", env);

  ClockStamp total;
  total.UpdateWithOffset(30s);

  /* the instrument's names have up to 63 characters; they fit behind
     the number in the driver data */
  constexpr std::size_t MAX_NAME = 63;
  static_assert(RecordedFlightInfo::BLUEFLY_NAME_OFFSET + MAX_NAME <
                RecordedFlightInfo::DRIVER_DATA_SIZE);

  struct Entry {
    RecordedFlightInfo info;
    std::string name;
    unsigned number, pages;
  };
  std::vector<Entry> entries;

  auto set_end = [](Entry &e) {
    if (e.info.date.IsPlausible())
      e.info.end_time = AddSeconds(e.info.start_time,
                                   EstimatedSize(e.pages) / BYTES_PER_SECOND);
    PutNumber(e.info, e.number, e.pages);
  };

  while (true) {
    const auto line = ReadLine(port, env, 255, entries.empty() ? 5s : 1s,
                               total);
    if (!line)
      break;
    if (line->compare(0, 5, "$BFH,") != 0 || !VerifyNmeaChecksum(*line))
      continue;

    const std::string body = line->substr(0, line->rfind('*'));
    const auto comma = body.rfind(',');
    if (comma < 5)
      continue;
    const std::string name = body.substr(comma + 1);
    if (name.empty() || name.size() > MAX_NAME)
      continue;
    const auto before = body.rfind(',', comma - 1);
    const std::string number_text = body.substr(before + 1, comma - before - 1);
    if (!IsDecimal(number_text))
      continue;
    const unsigned number =
      unsigned(std::strtoul(number_text.c_str(), nullptr, 10));

    if (!entries.empty() && entries.back().name == name) {
      if (entries.back().number == number) {
        ++entries.back().pages;
        set_end(entries.back());
      } else
        entries.pop_back();
      continue;
    }

    if (entries.size() >= RecordedFlightList::MAX_SIZE)
      break;

    Entry &e = entries.emplace_back();
    e.name = name;
    e.number = number;
    e.pages = 1;
    if (!ParseFlightName(name.c_str(), e.info.date, e.info.start_time)) {
      e.info.date = BrokenDate{0, 0, 0, 255};
      e.info.start_time = e.info.end_time = BrokenTime{24, 60, 60};
    }
    std::copy(name.begin(), name.end(),
              e.info.driver_data.begin() + RecordedFlightInfo::BLUEFLY_NAME_OFFSET);
    set_end(e);
  }

  for (const auto &e : entries)
    *list.Append() = e.info;
  return !entries.empty();
}

bool
BlueFlyDevice::DownloadFlight(const RecordedFlightInfo &flight, Path path,
                              OperationEnvironment &env)
{
  const QuietTransfer quiet{port, GetSettings().output_mode, env};

  FileOutputStream file{path};
  BufferedOutputStream out{file, 32768};
  const unsigned estimate = EstimatedSize(GetFlightPages(flight));
  env.SetProgressRange(estimate);

  char body[32];
  std::snprintf(body, sizeof(body), "BFF %u", GetFlightNumber(flight));
  PortWriteNMEA(port, body, env);

  ClockStamp total;
  total.UpdateWithOffset(600s);

  bool started = false;
  unsigned long bytes = 0;
  while (true) {
    const auto line = ReadLine(port, env, 511, started ? 5s : 10s, total);
    if (!line)
      return false;

    if (line->compare(0, 5, "$BFF,") == 0) {
      const auto star = line->find('*');
      if (star != std::string::npos &&
          (star + 1 == line->size() || VerifyNmeaChecksum(*line))) {
        const std::string control = line->substr(0, star);
        if (control == "$BFF,1") {
          started = true;
          continue;
        }
        if (control.compare(0, 7, "$BFF,2,") == 0 &&
            IsDecimal(std::string_view{control}.substr(7))) {
          if (!started ||
              std::strtoul(control.c_str() + 7, nullptr, 10) != bytes)
            return false;
          out.Flush();
          file.Commit();
          return true;
        }
        continue;
      }
    }

    if (!started || (!line->empty() && (*line)[0] == '$'))
      continue;

    out.Write(*line);
    out.Write("\r\n");
    bytes += line->size() + 2;
    env.SetProgressExtra(unsigned(bytes));
    env.SetProgressPosition(unsigned(std::min<unsigned long>(bytes, estimate)));
  }
}

std::unique_ptr<Device>
CreateBlueFlyDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<BlueFlyDevice>(port);
}
