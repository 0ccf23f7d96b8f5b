#include "SkyLinesProtocol.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace SkyLinesTracking {

namespace {

constexpr std::array<std::uint16_t, 256>
MakeCRCTable() noexcept
{
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t crc = std::uint16_t(i << 8);
    for (unsigned bit = 0; bit < 8; ++bit)
      crc = std::uint16_t((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    table[i] = crc;
  }
  return table;
}

constexpr auto crc_table = MakeCRCTable();
static_assert(crc_table[1] == 0x1021 && crc_table[2] == 0x2042 &&
              crc_table[3] == 0x3063);

void
Put16(std::byte *p, std::uint16_t v) noexcept
{
  p[0] = std::byte(v >> 8);
  p[1] = std::byte(v);
}

void
Put32(std::byte *p, std::uint32_t v) noexcept
{
  p[0] = std::byte(v >> 24);
  p[1] = std::byte(v >> 16);
  p[2] = std::byte(v >> 8);
  p[3] = std::byte(v);
}

void
Put64(std::byte *p, std::uint64_t v) noexcept
{
  Put32(p, std::uint32_t(v >> 32));
  Put32(p + 4, std::uint32_t(v));
}

std::uint16_t
Get16(const std::byte *p) noexcept
{
  return std::uint16_t((unsigned(p[0]) << 8) | unsigned(p[1]));
}

std::uint32_t
Get32(const std::byte *p) noexcept
{
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
    (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

void
WriteHeader(std::byte *p, Type type, std::uint64_t key) noexcept
{
  Put32(p, MAGIC);
  Put16(p + 4, 0);
  Put16(p + 6, std::uint16_t(type));
  Put64(p + 8, key);
}

template<std::size_t N>
void
Seal(std::array<std::byte, N> &packet) noexcept
{
  Put16(packet.data() + 4, 0);
  Put16(packet.data() + 4, ComputeCRC(packet.data(), N));
}

AltitudePoint
UnpackAltitudePoint(const std::byte *location,
                    const std::byte *altitude) noexcept
{
  return {UnpackGeoPoint(location), double(Get16(altitude))};
}

} // namespace

std::uint16_t
ComputeCRC(const void *data, std::size_t length) noexcept
{
  const auto *p = static_cast<const std::uint8_t *>(data);
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < length; ++i)
    crc = std::uint16_t((crc << 8) ^ crc_table[(crc >> 8) ^ p[i]]);
  return crc;
}

std::array<std::byte, 8>
PackGeoPoint(GeoPoint location) noexcept
{
  double lon = location.longitude.AsDelta().Radians();
  double lat = location.latitude.Radians();
  constexpr double max_lat = 1.5707963268;
  lat = std::clamp(lat, -max_lat, max_lat);

  constexpr double factor = 57295779.5131;
  std::array<std::byte, 8> result;
  Put32(result.data(), std::uint32_t(std::int32_t(lat * factor)));
  Put32(result.data() + 4, std::uint32_t(std::int32_t(lon * factor)));
  return result;
}

GeoPoint
UnpackGeoPoint(const std::byte *src) noexcept
{
  constexpr double factor = 1.7453292519943295e-8;
  const auto lat = std::int32_t(Get32(src));
  const auto lon = std::int32_t(Get32(src + 4));
  return {Angle::Radians(lon * factor), Angle::Radians(lat * factor)};
}

void
PackThermal(std::byte *dest, std::uint32_t time,
            GeoPoint bottom_location, int bottom_altitude,
            GeoPoint top_location, int top_altitude,
            double lift) noexcept
{
  Put32(dest, time);
  Put32(dest + 4, 0);
  const auto bottom = PackGeoPoint(bottom_location);
  std::memcpy(dest + 8, bottom.data(), bottom.size());
  const auto top = PackGeoPoint(top_location);
  std::memcpy(dest + 16, top.data(), top.size());
  Put16(dest + 24, std::uint16_t(bottom_altitude));
  Put16(dest + 26, std::uint16_t(top_altitude));
  Put16(dest + 28, std::uint16_t(std::int32_t(std::lround(lift * 256))));
  Put16(dest + 30, 0);
}

LongPacket
MakeFix(std::uint64_t key, const NMEAInfo &basic) noexcept
{
  LongPacket packet{};
  std::byte *const p = packet.data();
  WriteHeader(p, Type::FIX, key);

  std::uint32_t flags = 0;

  Put32(p + 20, basic.time_available
        ? std::uint32_t(std::int64_t(basic.time * 1000))
        : 0u);

  if (basic.location_available) {
    flags |= FLAG_LOCATION;
    const auto location = PackGeoPoint(basic.location);
    std::memcpy(p + 24, location.data(), location.size());
  }

  if (basic.track_available) {
    flags |= FLAG_TRACK;
    Put16(p + 36, std::uint16_t(unsigned(basic.track.AsBearing().Degrees()) % 360));
  }

  if (basic.ground_speed_available) {
    flags |= FLAG_GROUND_SPEED;
    Put16(p + 38, std::uint16_t(int(basic.ground_speed * 16)));
  }

  if (basic.airspeed_available) {
    flags |= FLAG_AIRSPEED;
    Put16(p + 40, std::uint16_t(int(basic.true_airspeed * 16)));
  }

  if (basic.pressure_altitude_available) {
    flags |= FLAG_ALTITUDE;
    Put16(p + 42, std::uint16_t(std::int16_t(basic.pressure_altitude)));
  } else if (basic.gps_altitude_available) {
    flags |= FLAG_ALTITUDE;
    Put16(p + 42, std::uint16_t(std::int16_t(basic.gps_altitude)));
  }

  double vario;
  bool have_vario = true;
  if (basic.total_energy_vario_available)
    vario = basic.total_energy_vario;
  else if (basic.netto_vario_available)
    vario = basic.netto_vario;
  else if (basic.noncomp_vario_available)
    vario = basic.noncomp_vario;
  else
    have_vario = false;
  if (have_vario) {
    flags |= FLAG_VARIO;
    Put16(p + 44, std::uint16_t(std::int16_t(vario * 256)));
  }

  if (basic.engine_noise_level_available) {
    flags |= FLAG_ENL;
    Put16(p + 46, std::uint16_t(basic.engine_noise_level));
  }

  Put32(p + 16, flags);
  Seal(packet);
  return packet;
}

ShortPacket
MakeTrafficRequest(std::uint64_t key, bool friends, bool second,
                   bool near) noexcept
{
  ShortPacket packet{};
  WriteHeader(packet.data(), Type::TRAFFIC_REQUEST, key);
  Put32(packet.data() + 16, (friends ? 1u : 0u) | (second ? 2u : 0u) |
        (near ? 4u : 0u));
  Seal(packet);
  return packet;
}

ShortPacket
MakeUserNameRequest(std::uint64_t key, std::uint32_t user_id) noexcept
{
  ShortPacket packet{};
  WriteHeader(packet.data(), Type::USER_NAME_REQUEST, key);
  Put32(packet.data() + 16, user_id);
  Seal(packet);
  return packet;
}

LongPacket
MakeThermalSubmit(std::uint64_t key, std::uint32_t time,
                  GeoPoint bottom_location, int bottom_altitude,
                  GeoPoint top_location, int top_altitude,
                  double lift) noexcept
{
  LongPacket packet{};
  WriteHeader(packet.data(), Type::THERMAL_SUBMIT, key);
  PackThermal(packet.data() + 16, time, bottom_location, bottom_altitude,
              top_location, top_altitude, lift);
  Seal(packet);
  return packet;
}

ShortPacket
MakeThermalRequest(std::uint64_t key) noexcept
{
  ShortPacket packet{};
  WriteHeader(packet.data(), Type::THERMAL_REQUEST, key);
  Seal(packet);
  return packet;
}

static void
DispatchTraffic(const std::byte *p, unsigned count, Handler &handler,
                unsigned source) noexcept
{
  for (unsigned i = 0; i < count; ++i, p += TRAFFIC_RECORD_SIZE) {
    const std::uint32_t pilot_id = Get32(p);
    const std::uint32_t time = Get32(p + 4);
    const GeoPoint location = UnpackGeoPoint(p + 8);
    const int altitude = std::int16_t(Get16(p + 16));
    const unsigned flags = Get16(p + 18);
    const std::uint32_t flarm = Get32(p + 20);

    const bool flarm_valid = (flarm & 0x80000000u) != 0;
    const unsigned raw_track = flags & 0x1ff;
    const unsigned type = (flags >> 9) & 0x1f;
    const bool track_valid = (flags & 0x8000) != 0 && raw_track <= 359;
    const bool old_record = type == 0 && (flags & 0x8000) == 0 && !flarm_valid;
    const bool altitude_valid = (flags & 0x4000) != 0 || old_record;

    handler.OnTraffic(pilot_id, time, location, altitude, altitude_valid,
                      source, track_valid ? raw_track : 0, track_valid,
                      flarm_valid ? FlarmId(flarm & 0xffffff) : FlarmId(0),
                      type);
  }
}

bool
Dispatch(std::span<std::byte> data, Handler &handler,
         unsigned source) noexcept
{
  const std::size_t length = data.size();
  if (length < HEADER_SIZE)
    return false;

  std::byte *const p = data.data();
  const std::uint16_t received_crc = Get16(p + 4);
  Put16(p + 4, 0);
  if (ComputeCRC(p, length) != received_crc)
    return false;

  switch (Type(Get16(p + 6))) {
  case Type::ACK:
    if (length < SHORT_PACKET_SIZE)
      return false;
    handler.OnAck(Get16(p + 16));
    return true;

  case Type::TRAFFIC_RESPONSE: {
    if (length < SHORT_PACKET_SIZE)
      return false;
    const unsigned count = unsigned(p[19]);
    if (length != (count + 1) * TRAFFIC_RECORD_SIZE)
      return false;
    DispatchTraffic(p + SHORT_PACKET_SIZE, count, handler, source);
    return true;
  }

  case Type::USER_NAME_RESPONSE: {
    if (length < USER_NAME_HEADER_SIZE)
      return false;
    const unsigned name_length = unsigned(p[28]);
    if (length != USER_NAME_HEADER_SIZE + name_length)
      return false;
    const std::string name(reinterpret_cast<const char *>(p + USER_NAME_HEADER_SIZE),
                           name_length);
    if (name.find('\0') != std::string::npos || !ValidateUTF8(name.c_str()))
      return false;
    handler.OnUserName(Get32(p + 16), name.c_str());
    return true;
  }

  case Type::WAVE_RESPONSE: {
    if (length < SHORT_PACKET_SIZE)
      return false;
    const unsigned count = unsigned(p[19]);
    if (length != SHORT_PACKET_SIZE + count * WAVE_RECORD_SIZE)
      return false;
    const std::byte *r = p + SHORT_PACKET_SIZE;
    for (unsigned i = 0; i < count; ++i, r += WAVE_RECORD_SIZE)
      handler.OnWave(Get32(r), UnpackGeoPoint(r + 8), UnpackGeoPoint(r + 16));
    return true;
  }

  case Type::THERMAL_RESPONSE: {
    if (length < SHORT_PACKET_SIZE)
      return false;
    const unsigned count = unsigned(p[19]);
    if (length != SHORT_PACKET_SIZE + count * THERMAL_RECORD_SIZE)
      return false;
    const std::byte *r = p + SHORT_PACKET_SIZE;
    for (unsigned i = 0; i < count; ++i, r += THERMAL_RECORD_SIZE)
      handler.OnThermal(Get32(r),
                        UnpackAltitudePoint(r + 8, r + 24),
                        UnpackAltitudePoint(r + 16, r + 26),
                        Get16(r + 28) / 256.);
    return true;
  }

  default:
    return false;
  }
}

} // namespace SkyLinesTracking
