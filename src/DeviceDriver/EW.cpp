// The recorders of EW Avionics: the EW Logger with its checksummed "#"
// commands, and the EW microRecorder with its declaration text form.

#include "Drivers.hpp"
#include "DeviceText.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <cmath>
#include <cstdio>
#include <string>

using namespace std::chrono_literals;
using namespace DriverUtil;

namespace {

/** The text, then its XOR checksum as "%02X\r\n". */
void
WriteWithChecksum(Port &port, std::string_view text, OperationEnvironment &env)
{
  port.FullWrite(text, env, 1s);
  char tail[8];
  std::snprintf(tail, sizeof(tail), "%02X\r\n", NmeaChecksum(text));
  port.FullWrite(tail, env, 1s);
}

/** Whole degrees and minutes × @p scale of an angle's absolute value,
    rounded on the whole so that the minutes never reach 60. */
void
SplitAngle(double degrees, unsigned scale, unsigned &whole, unsigned &minutes,
           bool round) noexcept
{
  const double units_f = std::fabs(degrees) * 60. * scale;
  const long long units = round ? std::llround(units_f) : (long long)units_f;
  whole = unsigned(units / (60 * scale));
  minutes = unsigned(units % (60 * scale));
}

/** The port at 9600 baud, and back to NMEA output at its own rate, on
    every path. */
class EWSession {
  Port &port;
  unsigned saved_rate = 0;

public:
  explicit EWSession(Port &_port) :port(_port) {
    port.StopRxThread();
    const unsigned rate = port.GetBaudrate();
    if (rate != 0 && rate != 9600) {
      port.SetBaudrate(9600);
      saved_rate = rate;
    }
  }

  ~EWSession() noexcept {
    NullOperationEnvironment env;
    try {
      port.FullWrite("NMEA\r\n", env, 1s);
    } catch (...) {
    }
    if (saved_rate != 0) {
      try {
        port.Drain();
        port.SetBaudrate(saved_rate);
      } catch (...) {
      }
    }
  }

  EWSession(const EWSession &) = delete;
  EWSession &operator=(const EWSession &) = delete;
};

class EWDevice final : public AbstractDevice {
  Port &port;
  unsigned waypoints = 0;

public:
  explicit EWDevice(Port &_port) noexcept :port(_port) {}

  void LinkTimeout() override {
    NullOperationEnvironment env;
    try {
      port.FullWrite("NMEA\r\n", env, 1s);
    } catch (...) {
    }
  }

  bool Declare(const Declaration &declaration, const Waypoint *,
               OperationEnvironment &env) override {
    const EWSession session{port};

    waypoints = 0;
    if (!TryConnect(env))
      return false;

    WriteWithChecksum(port, "#SPI", env);
    env.Sleep(50ms);

    char line[128];
    std::snprintf(line, sizeof(line), "%-12s%-8s%-8s%-12s%-12s%-6s\r",
                  DeviceText::CleanCommandText(declaration.pilot_name.c_str(), 12).c_str(),
                  DeviceText::CleanCommandText(declaration.aircraft_type.c_str(), 8).c_str(),
                  DeviceText::CleanCommandText(declaration.aircraft_registration.c_str(), 8).c_str(),
                  "", "", "");
    port.FullWrite(line, env, 1s);
    port.ExpectString("OK\r", env, 2s);

    for (unsigned i = 0; i < 6; ++i) {
      char command[16];
      std::snprintf(command, sizeof(command), "#CTP%02u", i);
      WriteWithChecksum(port, command, env);
      port.ExpectString("OK\r", env, 2s);
    }

    for (const auto &tp : declaration.turnpoints)
      if (!AddWaypoint(tp.waypoint, env))
        return false;

    return true;
  }

private:
  bool TryConnect(OperationEnvironment &env) {
    for (unsigned i = 0; i < 9; ++i) {
      port.FullWrite("##\r\n", env, 1s);
      try {
        port.ExpectString("IO Mode.\r", env, 2s);
        return true;
      } catch (const DeviceTimeout &) {
        port.FlushUntilQuiet(env, 100ms, 500ms);
      }
    }
    return false;
  }

  bool AddWaypoint(const Waypoint &wp, OperationEnvironment &env) {
    if (waypoints >= 7 || wp.name.empty())
      return false;

    std::string name = wp.name.substr(0, 6);
    name.resize(6, ' ');

    const double lat = wp.location.latitude.Degrees();
    const double lon = wp.location.longitude.Degrees();
    unsigned lat_d, lat_m, lon_d, lon_m;
    SplitAngle(lat, 100, lat_d, lat_m, false);
    SplitAngle(lon, 100, lon_d, lon_m, false);
    const unsigned flags = 5 + (lat < 0 ? 1 : 0) + (lon < 0 ? 4 : 0);

    char command[64];
    std::snprintf(command, sizeof(command),
                  "#STP%02X%02X%02X%02X%02X%02X%02X%02X%02X%04X%02X%04X",
                  waypoints, (unsigned char)name[0], (unsigned char)name[1],
                  (unsigned char)name[2], (unsigned char)name[3],
                  (unsigned char)name[4], (unsigned char)name[5], flags,
                  lat_d, lat_m, lon_d, lon_m);
    WriteWithChecksum(port, command, env);
    port.ExpectString("OK\r", env, 2s);
    ++waypoints;
    return true;
  }
};

class EWMicroRecorderDevice final : public AbstractDevice {
  Port &port;

public:
  explicit EWMicroRecorderDevice(Port &_port) noexcept :port(_port) {}

  bool EnableNMEA(OperationEnvironment &env) override {
    port.FullWrite("!!\r\n", env, 500ms);
    return true;
  }

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;
    NmeaFieldReader r{line};
    if (r.ReadView() != "$PGRMZ")
      return false;
    double altitude;
    if (r.ReadAltitude(altitude))
      info.ProvidePressureAltitude(altitude);
    return true;
  }

  bool Declare(const Declaration &declaration, const Waypoint *,
               OperationEnvironment &env) override {
    const unsigned n = declaration.Size();
    if (n < 2 || n > 12)
      return false;

    port.StopRxThread();
    for (unsigned attempt = 0; attempt < 9; ++attempt)
      if (TryDeclare(declaration, env))
        return true;
    return false;
  }

private:
  void Write(std::string_view text, OperationEnvironment &env) {
    port.FullWrite(text, env, 2s);
  }

  void WriteLabel(const char *label, OperationEnvironment &env) {
    Write(label, env);
    Write(": ", env);
  }

  void WriteCleanValue(std::string_view text, OperationEnvironment &env) {
    std::string clean;
    for (const char ch : text) {
      if (clean.size() >= 254)
        break;
      const bool keep = ch == '\r' || ch == '\n' || ch == ' ' || ch == '-' ||
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
        (ch >= '0' && ch <= '9');
      clean.push_back(keep ? ch : ' ');
    }
    Write(clean, env);
  }

  void WriteLabelledValue(const char *label, std::string_view text,
                          OperationEnvironment &env) {
    WriteLabel(label, env);
    WriteCleanValue(text, env);
    Write("\r\n", env);
  }

  void WriteGeoPoint(const char *label, const Waypoint &wp,
                     OperationEnvironment &env) {
    const double lat = wp.location.latitude.Degrees();
    const double lon = wp.location.longitude.Degrees();
    unsigned lat_d, lat_m, lon_d, lon_m;
    SplitAngle(lat, 1000, lat_d, lat_m, true);
    SplitAngle(lon, 1000, lon_d, lon_m, true);

    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%02u%05u%c%03u%05u%c ", lat_d, lat_m,
                  lat < 0 ? 'S' : 'N', lon_d, lon_m, lon < 0 ? 'W' : 'E');
    WriteLabel(label, env);
    Write(buffer, env);
    WriteCleanValue(wp.name, env);
    Write("\r\n", env);
  }

  /**
   * Reads the recorder's text; false when it did not come whole within
   * the attempt's 8 s (a slow recorder gets all of them) or had no '-'.
   */
  bool ReadText(std::string &text, OperationEnvironment &env) {
    ClockStamp deadline;
    deadline.UpdateWithOffset(8s);

    bool started = false;
    while (text.size() < 2500) {
      std::byte b;
      if (port.Read(std::span{&b, 1}) == 0) {
        if (deadline.HasElapsedTime())
          return false;
        try {
          port.WaitReadCancellable(env, deadline.GetRemaining());
        } catch (const DeviceTimeout &) {
          return false;
        }
        continue;
      }

      const char ch = char(b);
      if (ch == '\x13')
        /* the end of the text: without a '-' it is not the recorder's */
        return started;
      if (!started) {
        if (ch != '-')
          continue;
        started = true;
      }
      text.push_back(ch);
    }
    return false;
  }

  bool TryDeclare(const Declaration &d, OperationEnvironment &env) {
    port.Flush();
    port.FullWrite("\x02", env, 2s);

    std::string text;
    if (!ReadText(text, env))
      return false;

    Write("\x16", env);
    if (const auto p = text.find("USER DETAILS"); p != text.npos)
      text.erase(p);
    Write("\x18", env);
    port.FullWrite(text, env, 5s);

    Write("USER DETAILS\r\n--------------\r\n\r\n", env);
    WriteLabelledValue("Pilot Name", d.pilot_name.c_str(), env);
    WriteLabelledValue("Competition ID", d.competition_id.c_str(), env);
    WriteLabelledValue("Aircraft Type", d.aircraft_type.c_str(), env);
    WriteLabelledValue("Aircraft ID", d.aircraft_registration.c_str(), env);

    Write("\r\nFLIGHT DECLARATION\r\n-------------------\r\n\r\n", env);
    WriteLabelledValue("Description", "Zeplor task declaration", env);

    const unsigned n = d.Size();
    WriteGeoPoint("Take Off LatLong", d.GetWaypoint(0), env);
    WriteGeoPoint("Start LatLon", d.GetWaypoint(0), env);
    for (unsigned i = 1; i <= 10; ++i) {
      if (i < n - 1)
        WriteGeoPoint("TP LatLon", d.GetWaypoint(i), env);
      else
        Write("TP LatLon: 0000000N00000000E TURN POINT\r\n", env);
    }
    WriteGeoPoint("Finish LatLon", d.GetWaypoint(n - 1), env);
    WriteGeoPoint("Land LatLon", d.GetWaypoint(n - 1), env);

    Write("\x03", env);
    port.ExpectString("uploaded successfully", env, 5s);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateEWLoggerDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<EWDevice>(port);
}

std::unique_ptr<Device>
CreateEWMicroRecorderDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<EWMicroRecorderDevice>(port);
}
