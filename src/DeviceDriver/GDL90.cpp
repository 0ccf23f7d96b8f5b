#include "GDL90.hpp"
#include "CRC16.hpp"
#include "Drivers.hpp"
#include "Internal.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/Geo/Geoid.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace DriverUtil;

namespace {

constexpr std::uint8_t FLAG = 0x7E;
constexpr std::uint8_t ESCAPE = 0x7D;

constexpr std::size_t MAX_FRAME = 1024;

constexpr double LATLON_UNIT = 180. / (1 << 23);

std::int32_t
Signed24(std::span<const std::uint8_t> p, std::size_t i) noexcept
{
  std::int32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
  if (v & 0x800000)
    v -= 0x1000000;
  return v;
}

std::uint32_t
Unsigned24(std::span<const std::uint8_t> p, std::size_t i) noexcept
{
  return std::uint32_t((p[i] << 16) | (p[i + 1] << 8) | p[i + 2]);
}

std::uint16_t
Unsigned16(std::span<const std::uint8_t> p, std::size_t i) noexcept
{
  return std::uint16_t((p[i] << 8) | p[i + 1]);
}

/** the position of a report, when plausible */
std::optional<GeoPoint>
ReadLocation(std::span<const std::uint8_t> p) noexcept
{
  const std::int32_t lat = Signed24(p, 4), lon = Signed24(p, 7);
  if (lat < -0x400000 || lat > 0x400000 || lon < -0x800000 || lon > 0x800000)
    return std::nullopt;

  const GeoPoint location{Angle::Degrees(lon * LATLON_UNIT),
                          Angle::Degrees(lat * LATLON_UNIT)};
  if (!std::isfinite(location.latitude.Radians()) ||
      !std::isfinite(location.longitude.Radians()))
    return std::nullopt;
  return location;
}

/** metres, or nothing for 0xFFF */
std::optional<double>
ReadAltitude(std::span<const std::uint8_t> p) noexcept
{
  const unsigned v = (p[10] << 4) | (p[11] >> 4);
  if (v == 0xFFF)
    return std::nullopt;
  return (double(v) * 25 - 1000) * FEET;
}

std::uint8_t
EmitterToAircraftType(std::uint8_t category) noexcept
{
  switch (category) {
  case 1: case 2: return 8;
  case 3: case 4: case 5: case 6: return 9;
  case 7: return 3;
  case 9: return 1;
  case 10: return 11;
  case 11: return 4;
  case 12: return 6;
  case 14: return 13;
  default: return 0;
  }
}

void
AddressTypeToSource(std::uint8_t address_type, std::uint8_t &source,
                    std::uint8_t &id_type) noexcept
{
  switch (address_type) {
  case 1: source = 1; id_type = 1; break;
  case 2: source = 4; id_type = 2; break;
  case 3: source = 4; id_type = 1; break;
  case 4: source = 4; id_type = 2; break;
  case 5: source = 1; id_type = 2; break;
  case 6: source = 3; id_type = 2; break;
  default: source = 1; id_type = 2; break;
  }
}

void
AppendEscaped(std::vector<std::uint8_t> &dest, std::uint8_t b)
{
  if (b == FLAG || b == ESCAPE) {
    dest.push_back(ESCAPE);
    dest.push_back(b ^ 0x20);
  } else
    dest.push_back(b);
}

} // namespace

std::vector<std::uint8_t>
EncodeGDL90Frame(std::uint8_t id, std::span<const std::uint8_t> payload)
{
  std::uint16_t crc = CRC16::UpdateGDL90(0, id);
  for (const auto b : payload)
    crc = CRC16::UpdateGDL90(crc, b);

  std::vector<std::uint8_t> frame{FLAG};
  AppendEscaped(frame, id);
  for (const auto b : payload)
    AppendEscaped(frame, b);
  AppendEscaped(frame, std::uint8_t(crc));
  AppendEscaped(frame, std::uint8_t(crc >> 8));
  frame.push_back(FLAG);
  return frame;
}

void
GDL90Settings::Load() noexcept
{
  Profile::GetUInt16("GDL90HorizontalRange", horizontal_range);
  Profile::GetUInt16("GDL90VerticalRange", vertical_range);
  Profile::GetBool("GDL90UseSystemUtcDate", use_system_utc_date);
}

void
GDL90Settings::Save() const noexcept
{
  auto &map = Profile::GetMap();
  map.SetUnsigned("GDL90HorizontalRange", horizontal_range);
  map.SetUnsigned("GDL90VerticalRange", vertical_range);
  map.SetBool("GDL90UseSystemUtcDate", use_system_utc_date);
  Profile::Save();
}

void
StratuxSettings::Load() noexcept
{
  if (!Profile::Exists("StratuxHorizontalRange") &&
      !Profile::Exists("StratuxVerticalRange")) {
    *this = StratuxSettings{};
    return;
  }

  Profile::GetUInt16("StratuxHorizontalRange", horizontal_range);
  Profile::GetUInt16("StratuxVerticalRange", vertical_range);
}

void
StratuxSettings::Save() const noexcept
{
  auto &map = Profile::GetMap();
  map.SetUnsigned("StratuxHorizontalRange", horizontal_range);
  map.SetUnsigned("StratuxVerticalRange", vertical_range);
  Profile::Save();
}

bool
GDL90Device::DataReceived(std::span<const std::byte> s, NMEAInfo &info)
{
  try {
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(s.data());
    buffer.insert(buffer.end(), bytes, bytes + s.size());
  } catch (const std::bad_alloc &) {
    buffer.clear();
    buffer.shrink_to_fit();
    return false;
  }

  while (true) {
    const auto start = std::find(buffer.begin(), buffer.end(), FLAG);
    buffer.erase(buffer.begin(), start);
    if (buffer.size() <= 1)
      break;

    const auto end = std::find(buffer.begin() + 1, buffer.end(), FLAG);
    if (end == buffer.end()) {
      if (buffer.size() > MAX_BUFFER)
        buffer.erase(buffer.begin(), buffer.end() - MAX_BUFFER);
      break;
    }

    const std::vector<std::uint8_t> frame(buffer.begin() + 1, end);
    buffer.erase(buffer.begin(), end + 1);

    if (frame.size() >= 3 && frame.size() <= MAX_FRAME)
      HandleFrame(frame, info);
  }

  return true;
}

void
GDL90Device::HandleFrame(std::span<const std::uint8_t> frame, NMEAInfo &info)
{
  std::uint8_t message[MAX_FRAME];
  std::size_t n = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    std::uint8_t b = frame[i];
    if (b == ESCAPE) {
      if (++i == frame.size())
        return;
      b = frame[i] ^ 0x20;
    }
    message[n++] = b;
  }

  if (n < 3 || (message[0] & 0x80) != 0)
    return;

  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < n - 2; ++i)
    crc = CRC16::UpdateGDL90(crc, message[i]);
  if (crc != std::uint16_t(message[n - 2] | (message[n - 1] << 8)))
    return;

  info.alive.Update(info.clock);
  HandleMessage(message[0], std::span{message + 1, n - 3}, info);
}

void
GDL90Device::HandleMessage(std::uint8_t id, std::span<const std::uint8_t> p,
                           NMEAInfo &info)
{
  switch (id) {
  case 0:
    Heartbeat(p, info);
    break;
  case 10:
    Ownship(p, info);
    break;
  case 11:
    OwnshipGeometricAltitude(p, info);
    break;
  case 20:
    Traffic(p, info);
    break;
  case 101:
    ForeFlight(p, info);
    break;
  }
}

void
GDL90Device::Heartbeat(std::span<const std::uint8_t> p, NMEAInfo &info)
{
  if (p.size() < 6 || (p[1] & 0x01) == 0)
    return;

  const unsigned seconds = ((p[1] & 0x80) ? 65536u : 0u) + p[2] + 256u * p[3];
  if (seconds > 86399)
    return;

  info.SetTimeOfDay(seconds);

  if (settings.use_system_utc_date) {
    const auto now = BrokenDateTime::NowUTC();
    if (now.year >= 1800 && now.year <= 2500 && now.month >= 1 &&
        now.month <= 12 && now.day >= 1 && now.day <= 31)
      info.SetDate(now);
  }
}

void
GDL90Device::Ownship(std::span<const std::uint8_t> p, NMEAInfo &info)
{
  if (p.size() < 27)
    return;

  const auto location = ReadLocation(p);
  if (!location)
    return;

  info.location = *location;
  info.location_available.Update(info.clock);

  if (const auto altitude = ReadAltitude(p))
    info.ProvidePressureAltitude(*altitude);

  const unsigned speed = (p[13] << 4) | (p[14] >> 4);
  if (speed != 0xFFF)
    SetGroundSpeed(info, speed * KNOTS);

  if ((p[11] & 0x03) != 0 && p[16] != 255)
    SetTrack(info, Angle::Degrees(p[16] * 360. / 256));

  info.gps.fix_quality = 1;
  info.gps.fix_quality_available.Update(info.clock);
  info.gps.real = true;
}

void
GDL90Device::OwnshipGeometricAltitude(std::span<const std::uint8_t> p,
                                      NMEAInfo &info)
{
  if (p.size() < 4)
    return;

  double altitude = std::int16_t(Unsigned16(p, 0)) * 5 * FEET;
  if (!geometric_altitude_is_msl && info.location_available)
    altitude -= GetGeoidSeparation(info.location);
  SetGpsAltitude(info, altitude);
}

void
GDL90Device::Traffic(std::span<const std::uint8_t> p, NMEAInfo &info)
{
  if (p.size() < 27)
    return;

  const std::uint32_t address = Unsigned24(p, 1);
  if (address == 0)
    return;

  char id_text[8];
  std::snprintf(id_text, sizeof(id_text), "%06X", unsigned(address));
  const FlarmId id = FlarmId::Parse(id_text, nullptr);
  if (!id.IsDefined())
    return;

  const auto location = ReadLocation(p);
  if (!location)
    return;

  const auto altitude = ReadAltitude(p);

  if (settings.horizontal_range > 0 && info.location_available &&
      info.location.Distance(*location) > settings.horizontal_range)
    return;

  if (settings.vertical_range > 0 && altitude &&
      info.pressure_altitude_available &&
      std::fabs(*altitude - info.pressure_altitude) > settings.vertical_range)
    return;

  auto &list = info.flarm.traffic;
  FlarmTraffic *traffic = list.FindTraffic(id);
  if (traffic == nullptr) {
    traffic = list.AllocateTraffic();
    if (traffic == nullptr)
      return;
    traffic->Clear(id);
    list.new_traffic.Update(info.clock);
  }

  list.modified.Update(info.clock);
  traffic->valid.Update(info.clock);

  /* the call sign: printable 7-bit characters, no trailing blanks */
  char name[9];
  for (unsigned i = 0; i < 8; ++i) {
    const std::uint8_t ch = p[18 + i];
    name[i] = ch >= 0x20 && ch <= 0x7E ? char(ch) : ' ';
  }
  std::size_t length = 8;
  while (length > 0 && name[length - 1] == ' ')
    --length;
  traffic->name.Assign(std::string_view{name, length});

  traffic->alarm_level = 0;
  traffic->type = EmitterToAircraftType(p[17]);
  AddressTypeToSource(p[0] & 0x0F, traffic->source, traffic->id_type);
  traffic->source_available = true;

  traffic->location = *location;
  traffic->location_given = true;
  traffic->location_available = true;

  if (altitude) {
    traffic->altitude = std::int16_t(std::lround(*altitude));
    traffic->altitude_given = true;
    traffic->altitude_available = true;
  } else {
    traffic->altitude_given = false;
    traffic->altitude_available = false;
  }

  traffic->track_received = (p[11] & 0x03) != 0 && p[16] != 255;
  if (traffic->track_received)
    traffic->track = std::int16_t(Angle::Degrees(p[16] * 360. / 256).Radians() * 4096);

  const unsigned speed = (p[13] << 4) | (p[14] >> 4);
  traffic->speed_received = speed != 0xFFF;
  if (traffic->speed_received) {
    const double ms = speed * KNOTS;
    traffic->speed = ms <= 0 ? 0
      : std::uint16_t(std::min(ms, 1023.) * 64);
  }

  int vertical = ((p[14] & 0x0F) << 8) | p[15];
  traffic->climb_rate_received = vertical != 0x800;
  if (traffic->climb_rate_received) {
    if (vertical & 0x800)
      vertical -= 0x1000;
    traffic->climb_rate = vertical * 0.32512;
  }
}

void
GDL90Device::ForeFlight(std::span<const std::uint8_t> p, NMEAInfo &info)
{
  if (p.empty())
    return;

  if (p[0] == 0) {
    if (p.size() < 38 || p[1] != 1)
      return;
    geometric_altitude_is_msl = (p[37] & 0x01) != 0;
    if (info.device.product.empty())
      info.device.product = "ForeFlight";
    return;
  }

  if (p[0] != 1 || p.size() < 11)
    return;

  const std::uint16_t roll = Unsigned16(p, 1), pitch = Unsigned16(p, 3);
  const std::uint16_t heading = Unsigned16(p, 5);
  const std::uint16_t ias = Unsigned16(p, 7), tas = Unsigned16(p, 9);

  if (roll != 0x7FFF)
    SetBank(info, Angle::Degrees(std::int16_t(roll) * 0.1));
  if (pitch != 0x7FFF)
    SetPitch(info, Angle::Degrees(std::int16_t(pitch) * 0.1));
  if (heading != 0xFFFF)
    SetHeading(info, Angle::Degrees((heading & 0x7FFF) * 0.1));

  if (ias != 0xFFFF && tas != 0xFFFF)
    SetBothAirspeeds(info, tas * KNOTS, ias * KNOTS);
  else if (ias != 0xFFFF)
    info.ProvideIndicatedAirspeed(ias * KNOTS);
  else if (tas != 0xFFFF)
    info.ProvideTrueAirspeed(tas * KNOTS);
}

std::unique_ptr<Device>
CreateGDL90Device(const DeviceConfig &, Port &)
{
  GDL90Settings settings;
  settings.Load();
  return std::make_unique<GDL90Device>(settings);
}
