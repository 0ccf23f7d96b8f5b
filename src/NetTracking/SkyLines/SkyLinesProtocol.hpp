#pragma once

#include "FlightData/FLARM/FlarmId.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

struct NMEAInfo;

/**
 * The datagram protocol of the SkyLines tracking server and the cloud
 * server: big-endian packets with a 16-byte header and a CRC-16/XMODEM
 * over the whole datagram.  Pure functions over byte buffers.
 */
namespace SkyLinesTracking {

inline constexpr std::uint32_t MAGIC = 0x5df4b67b;

enum class Type : std::uint16_t {
  ACK = 2,
  FIX = 3,
  TRAFFIC_REQUEST = 4,
  TRAFFIC_RESPONSE = 5,
  USER_NAME_REQUEST = 6,
  USER_NAME_RESPONSE = 7,
  WAVE_RESPONSE = 10,
  THERMAL_SUBMIT = 11,
  THERMAL_REQUEST = 12,
  THERMAL_RESPONSE = 13,
};

/** FIX flags. */
inline constexpr std::uint32_t FLAG_LOCATION = 0x01;
inline constexpr std::uint32_t FLAG_TRACK = 0x02;
inline constexpr std::uint32_t FLAG_GROUND_SPEED = 0x04;
inline constexpr std::uint32_t FLAG_AIRSPEED = 0x08;
inline constexpr std::uint32_t FLAG_ALTITUDE = 0x10;
inline constexpr std::uint32_t FLAG_VARIO = 0x20;
inline constexpr std::uint32_t FLAG_ENL = 0x40;

inline constexpr std::size_t HEADER_SIZE = 16;
inline constexpr std::size_t SHORT_PACKET_SIZE = 24;
inline constexpr std::size_t FIX_SIZE = 48;
inline constexpr std::size_t THERMAL_SUBMIT_SIZE = 48;
inline constexpr std::size_t TRAFFIC_RECORD_SIZE = 24;
inline constexpr std::size_t THERMAL_RECORD_SIZE = 32;
inline constexpr std::size_t WAVE_RECORD_SIZE = 32;
inline constexpr std::size_t USER_NAME_HEADER_SIZE = 40;

using ShortPacket = std::array<std::byte, SHORT_PACKET_SIZE>;
using LongPacket = std::array<std::byte, FIX_SIZE>;

/** A location with an altitude in metres. */
struct AltitudePoint {
  GeoPoint location;
  double altitude;
};

/** The receiver of decoded server packets. */
class Handler {
public:
  virtual void OnSkyLinesReady() noexcept {}
  virtual void OnAck([[maybe_unused]] unsigned id) noexcept {}
  virtual void OnTraffic([[maybe_unused]] std::uint32_t pilot_id,
                         [[maybe_unused]] std::uint32_t time,
                         [[maybe_unused]] GeoPoint location,
                         [[maybe_unused]] int altitude,
                         [[maybe_unused]] bool altitude_valid,
                         [[maybe_unused]] unsigned source,
                         [[maybe_unused]] unsigned track,
                         [[maybe_unused]] bool track_valid,
                         [[maybe_unused]] FlarmId flarm_id,
                         [[maybe_unused]] unsigned aircraft_type) noexcept {}
  virtual void OnUserName([[maybe_unused]] std::uint32_t user_id,
                          [[maybe_unused]] const char *name) noexcept {}
  virtual void OnWave([[maybe_unused]] std::uint32_t time,
                      [[maybe_unused]] GeoPoint a,
                      [[maybe_unused]] GeoPoint b) noexcept {}
  virtual void OnThermal([[maybe_unused]] std::uint32_t time,
                         [[maybe_unused]] AltitudePoint bottom,
                         [[maybe_unused]] AltitudePoint top,
                         [[maybe_unused]] double lift) noexcept {}
  virtual void OnSkyLinesError([[maybe_unused]] std::exception_ptr e) noexcept {}

protected:
  ~Handler() noexcept = default;
};

/** CRC-16/XMODEM (polynomial 0x1021, initial 0, no final XOR). */
[[gnu::pure]] std::uint16_t
ComputeCRC(const void *data, std::size_t length) noexcept;

/** Latitude, then longitude, each in signed micro-degrees. */
std::array<std::byte, 8>
PackGeoPoint(GeoPoint location) noexcept;

GeoPoint
UnpackGeoPoint(const std::byte *src) noexcept;

/** Fills a 32-byte thermal record. */
void
PackThermal(std::byte *dest, std::uint32_t time,
            GeoPoint bottom_location, int bottom_altitude,
            GeoPoint top_location, int top_altitude,
            double lift) noexcept;

LongPacket
MakeFix(std::uint64_t key, const NMEAInfo &basic) noexcept;

ShortPacket
MakeTrafficRequest(std::uint64_t key, bool friends, bool second,
                   bool near) noexcept;

ShortPacket
MakeUserNameRequest(std::uint64_t key, std::uint32_t user_id) noexcept;

/** @param time milliseconds since midnight UTC */
LongPacket
MakeThermalSubmit(std::uint64_t key, std::uint32_t time,
                  GeoPoint bottom_location, int bottom_altitude,
                  GeoPoint top_location, int top_altitude,
                  double lift) noexcept;

ShortPacket
MakeThermalRequest(std::uint64_t key) noexcept;

/**
 * Checks a received datagram (length, CRC, the type's length rule) and
 * hands its contents to @p handler, each traffic record with @p source.
 * The CRC field of @p data is zeroed in place.
 *
 * @return false when the datagram was dropped
 */
bool
Dispatch(std::span<std::byte> data, Handler &handler,
         unsigned source) noexcept;

} // namespace SkyLinesTracking
