#include "FlarmDevice.hpp"
#include "DeviceDriver/Drivers.hpp"
#include "DeviceDriver/DeviceText.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/FieldReader.hpp"
#include "Device/NMEA/Writer.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/NmeaReader.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Device/Port/Port.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

constexpr std::size_t MAX_SENTENCE = 90;

std::string
Format(std::size_t size, const char *format, std::string_view a,
       std::string_view b = {})
{
  char buffer[128];
  std::snprintf(buffer, std::min(size, sizeof(buffer)), format,
                int(a.size()), a.data(), int(b.size()), b.data());
  return buffer;
}

std::optional<unsigned>
ParseUnsigned(std::string_view s) noexcept
{
  if (s.empty() || s.front() < '0' || s.front() > '9')
    return std::nullopt;
  unsigned value;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size())
    return std::nullopt;
  return value;
}

/** a decimal list entry; empty or malformed fields have no value */
FlarmRangeStatistics::List
ParseList(std::string_view text)
{
  FlarmRangeStatistics::List list;
  while (true) {
    const auto comma = text.find(',');
    list.push_back(ParseUnsigned(text.substr(0, comma)));
    if (comma == text.npos)
      break;
    text.remove_prefix(comma + 1);
  }
  return list;
}

std::optional<long>
ParseSigned(std::string_view s) noexcept
{
  long value;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size() || s.empty())
    return std::nullopt;
  return value;
}

} // namespace

void
FlarmRangeStatistics::Parse(std::string_view text)
{
  const auto comma = text.find(',');
  const auto key = text.substr(0, comma);
  const auto rest = comma == text.npos ? std::string_view{}
    : text.substr(comma + 1);

  if (key == "STATS") {
    if (const auto v = ParseUnsigned(rest))
      stats = *v;
    return;
  }

  if (key == "TIMESPAN") {
    const auto c = rest.find(',');
    if (c == rest.npos)
      return;
    const auto first = ParseSigned(rest.substr(0, c));
    const auto second = ParseSigned(rest.substr(c + 1));
    if (first && second) {
      time_span[0] = std::chrono::seconds{*first};
      time_span[1] = std::chrono::seconds{*second};
    }
    return;
  }

  Antenna *antenna = key == "A" ? &a : key == "B" ? &b : nullptr;
  if (antenna == nullptr)
    return;

  const auto c = rest.find(',');
  const auto kind = rest.substr(0, c);
  const auto values = c == rest.npos ? std::string_view{} : rest.substr(c + 1);

  if (kind == "RFTOP")
    antenna->rftop = ParseList(values);
  else if (kind == "RFCNT")
    antenna->rfcnt = ParseList(values);
  else if (kind == "RFDEV")
    antenna->rfdev = ParseList(values);
}

FlarmDevice::FlarmDevice(Port &_port) noexcept
  :port(_port)
{
}

void
FlarmDevice::LinkTimeout()
{
  if (mode == Mode::BINARY)
    maybe_binary = true;
  mode = Mode::UNKNOWN;
}

bool
FlarmDevice::EnableNMEA(OperationEnvironment &env)
{
  switch (mode) {
  case Mode::TEXT:
    mode = Mode::NMEA;
    maybe_binary = false;
    return true;

  case Mode::BINARY:
    mode = Mode::UNKNOWN;
    maybe_binary = true;
    ExitBinaryMode(env, 500ms);
    mode = Mode::NMEA;
    maybe_binary = false;
    return true;

  case Mode::NMEA:
    maybe_binary = false;
    return true;

  case Mode::UNKNOWN:
    break;
  }

  if (maybe_binary)
    ExitBinaryMode(env, 500ms);

  mode = Mode::NMEA;
  maybe_binary = false;

  SendSentence("PFLAE,R", env);
  SendSentence("PFLAV,R", env);
  SendSentence("PFLAC,R,RADIOID", env);
  SendSentence("PFLAC,R,DEVTYPE", env);
  return true;
}

bool
FlarmDevice::ParseNMEA(const char *line, NMEAInfo &info)
{
  if (!VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader r{line};
  if (r.ReadView() != "$PFLAC")
    return false;

  r.Skip();
  const auto key = r.ReadView();

  if (key == "ERROR")
    return true;

  if (key == "RADIOID") {
    const auto type = r.ReadView();
    const auto id = r.ReadView();
    std::string value{type};
    value += ',';
    value += id;
    StoreSetting(key, value);

    auto &identity = info.flarm.identity;
    if (!id.empty() && id.size() <= 15) {
      const std::string id_text{id};
      identity.radio_id = FlarmId::Parse(id_text.c_str(), nullptr);
      if (identity.radio_id.IsDefined())
        identity.available.Update(info.clock);
    } else
      identity.radio_id.Clear();
    return true;
  }

  const auto value = r.Rest();
  if (key == "DEVTYPE") {
    if (value.find("Power") != value.npos)
      power = true;

    auto &identity = info.flarm.identity;
    identity.device_type.Assign(value);
  }

  StoreSetting(key, value);
  return true;
}

bool
FlarmDevice::PutPilotEvent(OperationEnvironment &env)
{
  SendSentence("PFLAI,PILOTEVENT", env);
  return true;
}

void
FlarmDevice::SendSentence(std::string_view text, OperationEnvironment &env)
{
  port.FullWrite("\n", env, 1s);
  PortWriteNMEA(port, text, env);
}

bool
FlarmDevice::TextMode(OperationEnvironment &env)
{
  port.StopRxThread();

  if (mode == Mode::BINARY || (mode == Mode::UNKNOWN && maybe_binary))
    ExitBinaryMode(env, 500ms);

  reader.Clear();
  mode = Mode::TEXT;
  maybe_binary = false;
  return true;
}

std::optional<std::string>
FlarmDevice::GetConfig(std::string_view name, OperationEnvironment &env,
                       std::size_t max_length)
{
  const std::string request = Format(MAX_SENTENCE, "PFLAC,R,%.*s", name);
  std::string prefix = request;
  prefix[6] = 'A';
  prefix += ',';

  SendSentence(request, env);

  ClockStamp deadline;
  deadline.UpdateWithOffset(2s);

  try {
    port.ExpectString(prefix, env, deadline.GetRemaining());

    std::string value;
    while (value.size() < max_length) {
      std::byte b;
      port.WaitAndRead(std::span{&b, 1}, env, deadline);
      const char ch = static_cast<char>(b);
      if (ch == '*')
        return value;
      value.push_back(ch);
    }
  } catch (const DeviceTimeout &) {
  }

  return std::nullopt;
}

std::optional<unsigned>
FlarmDevice::GetUnsignedConfig(std::string_view name, OperationEnvironment &env)
{
  const auto value = GetConfig(name, env);
  if (!value || value->empty() || (*value)[0] < '0' || (*value)[0] > '9')
    return std::nullopt;

  unsigned result = 0;
  std::from_chars(value->data(), value->data() + value->size(), result);
  return result;
}

bool
FlarmDevice::SetConfig(std::string_view name, std::string_view value,
                       OperationEnvironment &env)
{
  const std::string request = Format(MAX_SENTENCE, "PFLAC,S,%.*s,%.*s",
                                     name, value);
  std::string expected = request;
  expected[6] = 'A';

  SendSentence(request, env);

  try {
    port.ExpectString(expected, env, 2s);

    char answer[3];
    port.FullRead(std::as_writable_bytes(std::span{answer}), env, 500ms);
    if (answer[0] != '*')
      return false;

    char checksum[3];
    std::snprintf(checksum, sizeof(checksum), "%02X", NmeaChecksum(expected));
    const auto upper = [](char ch) {
      return ch >= 'a' && ch <= 'f' ? char(ch - 'a' + 'A') : ch;
    };
    return upper(answer[1]) == checksum[0] && upper(answer[2]) == checksum[1];
  } catch (const DeviceTimeout &) {
    return false;
  }
}

void
FlarmDevice::SendSetting(std::string_view name, std::string_view value,
                         OperationEnvironment &env)
{
  {
    const std::lock_guard lock{settings_mutex};
    if (const auto i = settings.find(name); i != settings.end())
      settings.erase(i);
  }

  SendSentence(Format(64, "PFLAC,S,%.*s,%.*s", name, value), env);
}

bool
FlarmDevice::RequestSettings(std::initializer_list<std::string_view> names,
                             OperationEnvironment &env)
{
  return RequestSettings(std::span{names.begin(), names.size()}, env);
}

bool
FlarmDevice::RequestSettings(std::span<const std::string_view> names,
                             OperationEnvironment &env)
{
  try {
    for (const auto name : names)
      SendSentence(Format(MAX_SENTENCE, "PFLAC,R,%.*s", name), env);

    for (const auto name : names) {
      for (unsigned i = 0; i < 5; ++i) {
        if (GetSetting(name))
          break;
        if (env.IsCancelled())
          return false;
        env.Sleep(100ms);
      }
    }
    return true;
  } catch (const OperationCancelled &) {
    return false;
  } catch (...) {
    env.SetError(std::current_exception());
    return false;
  }
}

std::optional<std::string>
FlarmDevice::GetSetting(std::string_view name) const
{
  const std::lock_guard lock{settings_mutex};
  if (const auto i = settings.find(name); i != settings.end())
    return i->second;
  return std::nullopt;
}

unsigned
FlarmDevice::GetUnsignedSetting(std::string_view name,
                                unsigned default_value) const
{
  const auto value = GetSetting(name);
  if (!value)
    return default_value;
  return ParseUnsigned(*value).value_or(default_value);
}

void
FlarmDevice::StoreSetting(std::string_view name, std::string_view value)
{
  {
    const std::lock_guard lock{settings_mutex};
    settings.insert_or_assign(std::string{name}, std::string{value});
  }
  settings_cond.notify_all();
}

bool
FlarmDevice::GetDeviceType(char *buffer, std::size_t size,
                           OperationEnvironment &env)
{
  if (size == 0)
    return false;

  TextMode(env);
  const auto value = GetConfig("DEVTYPE", env, size - 1);
  if (!value) {
    LogString("FLARM: DEVTYPE request failed");
    return false;
  }

  LogFormat("FLARM: DEVTYPE '{}'", *value);
  value->copy(buffer, size - 1);
  buffer[std::min(value->size(), size - 1)] = 0;
  return true;
}

bool
FlarmDevice::GetRangeStatistics(FlarmRangeStatistics &stats,
                                OperationEnvironment &env)
{
  TextMode(env);

  PortNmeaReader nmea{port, env};
  nmea.Flush();

  SendSentence("PFLAN,R,RANGE", env);
  stats.Clear();

  ClockStamp deadline;
  deadline.UpdateWithOffset(5s);

  constexpr std::string_view prefix = "PFLAN,A,RANGE";
  try {
    while (true) {
      const char *line = nmea.ExpectLine(prefix, deadline);
      if (line == nullptr)
        continue;

      const std::string_view rest{line};
      if (rest.empty())
        return true;
      if (rest.front() == ',')
        stats.Parse(rest.substr(1));
    }
  } catch (const DeviceTimeout &) {
    return false;
  }
}

bool
FlarmDevice::ResetRangeStatistics(OperationEnvironment &env)
{
  TextMode(env);

  PortNmeaReader nmea{port, env};
  nmea.Flush();

  SendSentence("PFLAN,S,RESET", env);

  ClockStamp deadline;
  deadline.UpdateWithOffset(2s);

  try {
    while (true) {
      const char *line = nmea.ExpectLine("PFLAN,A,RESET", deadline);
      if (line != nullptr)
        return *line == 0;
    }
  } catch (const DeviceTimeout &) {
    return false;
  }
}

void
FlarmDevice::Restart(OperationEnvironment &env)
{
  SendSentence("PFLAR,0", env);
}

void
FlarmDevice::StartSimulation(unsigned scenario, OperationEnvironment &env)
{
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "PFLAF,S,%u", scenario);
  SendSentence(buffer, env);
}

std::string
FlarmDevice::FormatTurnPoint(const GeoPoint &location, std::string_view name,
                             bool full_name)
{
  /* the total thousandths of a minute are rounded first, so that
     59.9996' carries into the degrees */
  const auto thousandths = [](Angle a) {
    return unsigned(std::lround(a.AbsoluteDegrees() * 60000.));
  };

  const unsigned lat = thousandths(location.latitude);
  const unsigned lon = thousandths(location.longitude);

  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%02u%05u%c,%03u%05u%c,",
                lat / 60000, lat % 60000,
                location.latitude.Radians() < 0 ? 'S' : 'N',
                lon / 60000, lon % 60000,
                location.longitude.Radians() < 0 ? 'W' : 'E');

  return buffer + DeviceText::Clean(name, {}, 0, full_name ? 58 : 6);
}

bool
FlarmDevice::Declare(const Declaration &declaration, const Waypoint *,
                     OperationEnvironment &env)
{
  TextMode(env);

  bool result;
  try {
    result = DeclareInner(declaration, env);
  } catch (...) {
    mode = Mode::UNKNOWN;
    throw;
  }

  if (!result)
    mode = Mode::UNKNOWN;
  return result;
}

bool
FlarmDevice::DeclareInner(const Declaration &declaration,
                          OperationEnvironment &env)
{
  const unsigned size = declaration.Size();
  env.SetProgressRange(6 + size);
  env.SetProgressPosition(0);

  /* typed texts go in cleaned: a line end, '$' or '*' would end the
     sentence or start another */
  if (!SetConfig("PILOT", DeviceText::Clean(declaration.pilot_name.c_str()),
                 env))
    return false;

  env.SetProgressPosition(1);
  if (!SetConfig("GLIDERID",
                 DeviceText::Clean(declaration.aircraft_registration.c_str()),
                 env))
    return false;

  env.SetProgressPosition(2);
  if (!SetConfig("GLIDERTYPE",
                 DeviceText::Clean(declaration.aircraft_type.c_str()), env))
    return false;

  env.SetProgressPosition(3);
  if (!SetConfig("NEWTASK", "Task", env))
    return false;

  env.SetProgressPosition(4);
  if (!SetConfig("ADDWP", "0000000N,00000000E,T", env))
    return false;

  const bool full_name = power;
  for (unsigned i = 0; i < size; ++i) {
    env.SetProgressPosition(i + 6);
    const Waypoint &wp = declaration.GetWaypoint(i);
    if (!SetConfig("ADDWP",
                   FormatTurnPoint(wp.location,
                                   full_name ? wp.name : wp.shortname,
                                   full_name),
                   env))
      return false;
  }

  const bool result = SetConfig("ADDWP", "0000000N,00000000E,L", env);

  env.SetProgressPosition(6 + size);

  /* the unit restarts and takes the task */
  SendSentence("PFLAR,0", env);
  return result;
}

std::unique_ptr<Device>
CreateFLARMDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<FlarmDevice>(port);
}
