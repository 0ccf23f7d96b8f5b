#include "Drivers.hpp"
#include "DeviceText.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <cmath>
#include <cstdio>
#include <string>

using namespace std::chrono_literals;
using namespace DriverUtil;

namespace {

/** @p text cut to @p max bytes, without a broken UTF-8 sequence at the
    end. */
std::string
CutUtf8(std::string_view text, std::size_t max)
{
  if (text.size() <= max)
    return std::string{text};
  std::size_t n = max;
  /* back to the start of the character that would be cut */
  std::size_t start = n;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80)
    --start;
  if (start < n)
    n = start;
  return std::string{text.substr(0, n)};
}

/** Sets a property; the answer is the text between "PDVSC,A,NAME," and
    the '*'. */
bool
AltairSetProperty(Port &port, const char *name, std::string_view value,
                  std::string &answer, OperationEnvironment &env)
{
  ClockStamp deadline;
  deadline.UpdateWithOffset(5s);

  const std::string body = std::string{"PDVSC,S,"} + name + "," +
    DeviceText::Clean(value, ",", ' ');
  PortWriteNMEA(port, body, env);

  port.ExpectString("PDVSC,A,", env, deadline.GetRemaining());
  port.ExpectString(name, env, deadline.GetRemaining());
  port.ExpectString(",", env, deadline.GetRemaining());

  answer.clear();
  constexpr std::size_t MAX_ANSWER = 255;
  while (answer.size() < MAX_ANSWER) {
    std::byte b;
    if (port.Read(std::span{&b, 1}) == 0) {
      port.WaitReadCancellable(env, deadline.GetRemaining());
      continue;
    }
    if (char(b) == '*')
      return true;
    answer.push_back(char(b));
  }
  return false;
}

/** "ddmmmmmNdddmmmmmENAME": the minutes in thousandths, rounded on the
    whole angle so that they never read 60000. */
std::string
FormatTurnPoint(const Waypoint *wp)
{
  unsigned lat_d = 0, lat_m = 0, lon_d = 0, lon_m = 0;
  char ns = 'N', ew = 'E';
  std::string name;
  if (wp != nullptr) {
    auto split = [](double degrees, unsigned &d, unsigned &m) {
      const long long units = std::llround(std::fabs(degrees) * 60000.);
      d = unsigned(units / 60000);
      m = unsigned(units % 60000);
    };
    split(wp->location.latitude.Degrees(), lat_d, lat_m);
    split(wp->location.longitude.Degrees(), lon_d, lon_m);
    ns = wp->location.latitude.Degrees() < 0 ? 'S' : 'N';
    ew = wp->location.longitude.Degrees() < 0 ? 'W' : 'E';
    name = CutUtf8(wp->name, 24);
  }

  char buffer[96];
  std::snprintf(buffer, sizeof(buffer), "%02u%05u%c%03u%05u%c%s", lat_d, lat_m,
                ns, lon_d, lon_m, ew, name.c_str());
  return buffer;
}

void
AltairPutTurnPoint(Port &port, const char *property, const Waypoint *wp,
                   OperationEnvironment &env)
{
  std::string answer;
  AltairSetProperty(port, property, FormatTurnPoint(wp), answer, env);
}

class AltairProDevice final : public AbstractDevice {
  Port &port;

public:
  explicit AltairProDevice(Port &_port) noexcept :port(_port) {}

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;

    NmeaFieldReader r{line};
    const auto type = r.ReadView();
    if (type == "$PGRMZ") {
      double altitude;
      if (r.ReadAltitude(altitude))
        info.ProvidePressureAltitude(altitude);
      return true;
    }

    if (type == "$PTFRS") {
      r.Skip(8);
      int value;
      if (r.ReadInt(value) && value >= 0) {
        info.engine_noise_level = unsigned(value);
        info.engine_noise_level_available.Update(info.clock);
      }
      r.Skip(7);
      if (r.ReadInt(value) && value != 0)
        SetVoltage(info, value * 0.001);
      return true;
    }

    return false;
  }

  bool Declare(const Declaration &declaration, const Waypoint *,
               OperationEnvironment &env) override {
    port.StopRxThread();

    std::string answer;
    if (!AltairSetProperty(port, "Pilot", declaration.pilot_name.c_str(),
                           answer, env) ||
        !AltairSetProperty(port, "GliderID",
                           declaration.aircraft_registration.c_str(), answer,
                           env) ||
        !AltairSetProperty(port, "GliderType",
                           declaration.aircraft_type.c_str(), answer, env))
      return false;

    const unsigned n = declaration.Size();
    if (n > 1) {
      AltairPutTurnPoint(port, "DeclTakeoff", nullptr, env);
      AltairPutTurnPoint(port, "DeclLanding", nullptr, env);
      AltairPutTurnPoint(port, "DeclStart", &declaration.GetWaypoint(0), env);
      AltairPutTurnPoint(port, "DeclFinish", &declaration.GetWaypoint(n - 1),
                         env);
      for (unsigned i = 1; i <= 10; ++i) {
        char property[32];
        std::snprintf(property, sizeof(property), "DeclTurnPoint%u", i);
        AltairPutTurnPoint(port, property,
                           i < n - 1 ? &declaration.GetWaypoint(i) : nullptr,
                           env);
      }
    }

    if (!AltairSetProperty(port, "DeclAction", "DECLARE", answer, env))
      return false;
    return answer != "LOCKED";
  }
};

} // namespace

std::unique_ptr<Device>
CreateAltairRUDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<AltairProDevice>(port);
}
