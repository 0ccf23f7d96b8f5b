#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdio>
#include <string>

using namespace std::chrono_literals;
using namespace DriverUtil;

namespace {

/**
 * One line of the instrument: up to LF (kept) or the end marker 0x11
 * (not kept), at most 255 bytes; @p timeout is for the whole line.
 */
std::string
FlytecReadLine(Port &port, OperationEnvironment &env,
               std::chrono::steady_clock::duration timeout)
{
  ClockStamp deadline;
  deadline.UpdateWithOffset(timeout);

  std::string line;
  while (line.size() < 255) {
    std::byte b;
    if (port.Read(std::span{&b, 1}) == 0) {
      port.WaitReadCancellable(env, deadline.GetRemaining());
      continue;
    }
    const char ch = char(b);
    if (ch == '\x11')
      break;
    line.push_back(ch);
    if (ch == '\n')
      break;
  }
  return line;
}

void
SendRequest(Port &port, const char *body, OperationEnvironment &env)
{
  PortWriteNMEA(port, body, env);
  port.WaitForChar(std::byte{0x13}, env, 1s);
}

/** "hh:mm:ss" */
bool
ReadClock(std::string_view field, unsigned &h, unsigned &m, unsigned &s) noexcept
{
  char tail;
  return std::sscanf(std::string{field}.c_str(), "%u:%u:%u%c", &h, &m, &s,
                     &tail) == 3;
}

unsigned
FlightNumber(const RecordedFlightInfo &f) noexcept
{
  unsigned n = 0;
  for (unsigned i = 0; i < 4; ++i)
    n |= unsigned(std::uint8_t(f.driver_data[i])) << (8 * i);
  return n;
}

unsigned
Seconds(const BrokenTime &t) noexcept
{
  return t.hour * 3600u + t.minute * 60u + t.second;
}

class FlytecDevice final : public AbstractDevice {
  Port &port;
  double last_time = -1;

public:
  explicit FlytecDevice(Port &_port) noexcept :port(_port) {}

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;

    NmeaFieldReader r{line};
    const auto type = r.ReadView();
    if (type == "$BRSF")
      return ParseBRSF(r, info);
    if (type == "$VMVABD")
      return ParseVMVABD(r, info);
    if (type == "$FLYSEN")
      return ParseFLYSEN(r, info);
    return false;
  }

  bool ReadFlightList(RecordedFlightList &list,
                      OperationEnvironment &env) override {
    port.StopRxThread();
    SendRequest(port, "PBRTL,", env);

    bool first = true;
    unsigned total = 0;
    while (true) {
      const std::string line = FlytecReadLine(port, env, 1s);
      if (line.empty())
        break;

      NmeaFieldReader r{line.c_str()};
      if (r.ReadView() != "$PBRTL")
        continue;

      unsigned number;
      if (first) {
        if (!r.ReadUnsigned(total))
          continue;
        env.SetProgressRange(total);
        first = false;
      } else
        r.Skip();
      if (!r.ReadUnsigned(number))
        continue;

      unsigned day, month, year;
      char tail;
      if (std::sscanf(std::string{r.ReadView()}.c_str(), "%u.%u.%u%c", &day,
                      &month, &year, &tail) != 3)
        continue;

      unsigned h0, m0, s0, dh, dm, ds;
      if (!ReadClock(r.ReadView(), h0, m0, s0) ||
          !ReadClock(TrimLineEnd(r.ReadView()), dh, dm, ds))
        continue;

      if (number < total)
        env.SetProgressPosition(number);

      unsigned s = s0 + ds, m = m0 + dm + s / 60, h = h0 + dh + m / 60;
      s %= 60;
      m %= 60;
      while (h > 23)
        h -= 24;

      auto *f = list.Append();
      if (f == nullptr)
        break;
      f->date = BrokenDate{year + 2000, month, day};
      f->start_time = BrokenTime{h0, m0, s0};
      f->end_time = BrokenTime{h, m, s};
      for (unsigned i = 0; i < 4; ++i)
        f->driver_data[i] = char(number >> (8 * i));
      if (list.full())
        break;
    }
    return true;
  }

  bool DownloadFlight(const RecordedFlightInfo &flight, Path path,
                      OperationEnvironment &env) override {
    port.StopRxThread();

    char body[32];
    std::snprintf(body, sizeof(body), "PBRTR,%02u", FlightNumber(flight));
    SendRequest(port, body, env);

    FileOutputStream file{path};
    BufferedOutputStream out{file, 32768};

    const unsigned start = Seconds(flight.start_time);
    unsigned end = Seconds(flight.end_time);
    if (end < start)
      end += 86400;
    const unsigned duration = end - start;
    env.SetProgressRange(duration);

    ClockStamp next_progress;
    while (true) {
      const std::string line = FlytecReadLine(port, env, 1s);
      if (line.empty())
        break;
      out.Write(line);

      if (line[0] == 'B' &&
          (!next_progress.IsDefined() || next_progress.HasElapsedTime())) {
        unsigned h, m, s;
        if (line.size() >= 7 &&
            std::sscanf(line.c_str() + 1, "%2u%2u%2u", &h, &m, &s) == 3 &&
            h < 24 && m < 60 && s < 60) {
          unsigned t = h * 3600 + m * 60 + s;
          if (t < start)
            t += 86400;
          unsigned position = t - start;
          if (position > duration + 300)
            position = 0;
          env.SetProgressPosition(std::min(position, duration));
          next_progress.UpdateWithOffset(250ms);
        }
      }
    }

    out.Flush();
    file.Commit();
    return true;
  }

private:
  static std::string_view TrimLineEnd(std::string_view s) noexcept {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
      s.remove_suffix(1);
    return s;
  }

  static bool ParseBRSF(NmeaFieldReader &r, NMEAInfo &info) noexcept {
    double kmh;
    if (r.ReadDouble(kmh))
      SetBothAirspeeds(info, kmh * KMH, kmh * KMH);
    return true;
  }

  static bool ParseVMVABD(NmeaFieldReader &r, NMEAInfo &info) noexcept {
    double value;
    if (r.ReadChecked(value, "M"))
      SetGpsAltitude(info, value);
    if (r.ReadChecked(value, "M"))
      info.ProvideBaroAltitudeTrue(value);
    r.Skip(4);
    if (r.ReadChecked(value, "KH"))
      SetBothAirspeeds(info, value * KMH, value * KMH);
    if (r.ReadChecked(value, "C"))
      SetTemperatureCelsius(info, value);
    return true;
  }

  bool ParseFLYSEN(NmeaFieldReader &r, NMEAInfo &info) noexcept {
    /* with or without a date before the time: the validity field tells */
    NmeaFieldReader probe = r;
    probe.Skip(8);
    const char v9 = probe.ReadChar(), v10 = probe.ReadChar();
    const bool valid9 = v9 == 'A' || v9 == 'V';
    const bool valid10 = v10 == 'A' || v10 == 'V';
    if (!valid9 && !valid10)
      return true;
    const bool has_date = !valid9;
    const char validity = has_date ? v10 : v9;

    BrokenDate date;
    const bool date_ok = has_date && r.ReadDate(date);

    BrokenTime broken;
    double time;
    if (!r.ReadTime(broken, time))
      return true;
    const bool later = time > last_time;
    const bool midnight = time < 3600 && last_time > 23 * 3600;
    if (!later && !midnight)
      return true;
    last_time = time;
    info.SetTimeOfDay(time);
    if (date_ok)
      info.SetDate(date);

    if (validity == 'A') {
      GeoPoint location;
      if (r.ReadGeoPoint(location)) {
        info.location = location;
        info.location_available.Update(info.clock);
        info.gps.real = true;
      }
      double value;
      if (r.ReadDouble(value))
        SetTrack(info, Angle::Degrees(value));
      if (r.ReadDouble(value))
        SetGroundSpeed(info, value * 0.1);
      if (r.ReadDouble(value))
        SetGpsAltitude(info, value);
    } else
      r.Skip(7);

    r.Skip();

    unsigned satellites;
    if (r.ReadUnsigned(satellites)) {
      info.gps.satellites_used = int(satellites);
      info.gps.satellites_used_available.Update(info.clock);
    }

    double value;
    if (r.ReadDouble(value))
      SetStaticPressure(info, AtmosphericPressure::HectoPascal(value * 0.01));
    if (r.ReadDouble(value))
      info.ProvidePressureAltitude(value);
    if (r.ReadDouble(value))
      SetTotalEnergyVario(info, value * 0.01);
    if (r.ReadDouble(value))
      info.ProvideTrueAirspeed(value * 0.1);
    r.Skip();

    double t1, t2;
    const bool have_t1 = r.ReadDouble(t1), have_t2 = r.ReadDouble(t2);
    if (have_t2)
      SetTemperatureCelsius(info, t2);
    else if (have_t1)
      SetTemperatureCelsius(info, t1);

    double b1, b2;
    const bool have_b1 = r.ReadDouble(b1), have_b2 = r.ReadDouble(b2);
    if (have_b1 && have_b2)
      SetBatteryLevel(info, (b1 + b2) / 2);
    else if (have_b1)
      SetBatteryLevel(info, b1);
    else if (have_b2)
      SetBatteryLevel(info, b2);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateFlytecDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<FlytecDevice>(port);
}
