#include "Anemoi.hpp"
#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <atomic>
#include <cstring>
#include <mutex>

using namespace DriverUtil;

std::uint8_t
AnemoiCrc8(std::span<const std::byte> data) noexcept
{
  std::uint8_t crc = 0;
  for (const std::byte b : data) {
    crc ^= static_cast<std::uint8_t>(b);
    for (unsigned i = 0; i < 8; ++i)
      crc = (crc & 0x80) != 0 ? std::uint8_t((crc << 1) ^ 0x07)
                              : std::uint8_t(crc << 1);
  }
  return crc;
}

namespace {

/** The payload length of a frame type; 0 for an unknown letter. */
constexpr std::size_t
PayloadLength(std::uint8_t letter) noexcept
{
  switch (letter) {
  case 'A':
  case 'a':
    return 10;
  case 'D':
  case 'd':
    return 12;
  case 'M':
    return 4;
  case 'S':
    return 3;
  case 'W':
  case 'w':
    return 9;
  default:
    return 0;
  }
}

constexpr unsigned
U16(const std::uint8_t *p) noexcept
{
  return (unsigned(p[0]) << 8) | p[1];
}

constexpr int
S16(const std::uint8_t *p) noexcept
{
  return static_cast<std::int16_t>(U16(p));
}

constexpr int
S8(const std::uint8_t *p) noexcept
{
  return static_cast<std::int8_t>(p[0]);
}

void
DecodeAttitude(const std::uint8_t *p, NMEAInfo &info) noexcept
{
  const int roll = S16(p), pitch = S8(p + 2);
  const unsigned heading = U16(p + 3);
  if (roll >= -180 && roll <= 180)
    SetBank(info, Angle::Degrees(roll));
  if (pitch >= -90 && pitch <= 90)
    SetPitch(info, Angle::Degrees(pitch));
  if (heading <= 360)
    SetHeading(info, Angle::Degrees(heading));
}

void
DecodeData(const std::uint8_t *p, NMEAInfo &info) noexcept
{
  const unsigned ground_speed = U16(p), tas = U16(p + 2), track = U16(p + 4);
  const unsigned heading = U16(p + 6);
  const int temperature = S8(p + 8);
  const unsigned flight_level = U16(p + 10);

  if (ground_speed < 500)
    SetGroundSpeed(info, ground_speed * KMH);
  if (tas < 500) {
    /* the indicated airspeed is left alone */
    info.true_airspeed = tas * KMH;
    info.airspeed_available.Update(info.clock);
    info.airspeed_real = true;
  }
  if (track < 500)
    SetTrack(info, Angle::Degrees(track));
  if (heading <= 360)
    SetHeading(info, Angle::Degrees(heading));
  if (temperature >= -50 && temperature <= 100)
    SetTemperatureCelsius(info, temperature);
  if (flight_level <= 300)
    info.ProvideBaroAltitudeTrue(flight_level * 100 * FEET);
}

void
DecodeWind(const std::uint8_t *p, NMEAInfo &info) noexcept
{
  const unsigned direction = U16(p), speed = p[2];
  const unsigned direction2 = U16(p + 3), speed2 = p[5];
  const unsigned heading = U16(p + 6);

  if (direction <= 360 && speed <= 200) {
    SetExternalWind(info, {Angle::Degrees(direction).AsBearing(),
                           speed * KMH});
    /* the instrument computes the wind from its own fix */
    info.location_available.Update(info.clock);
  }
  if (direction2 <= 360 && speed2 <= 200)
    SetInstantaneousWind(info, {Angle::Degrees(direction2).AsBearing(),
                                speed2 * KMH});
  if (heading <= 360)
    SetHeading(info, Angle::Degrees(heading));
}

class AnemoiDevice final : public AbstractDevice {
  static constexpr std::size_t BUFFER_SIZE = 256;

  std::uint8_t buffer[BUFFER_SIZE];
  std::size_t read_position = 0, fill_position = 0;

  std::mutex decode_mutex;
  std::atomic_bool running{true};

public:
  ~AnemoiDevice() noexcept override {
    running = false;
  }

  bool DataReceived(std::span<const std::byte> s, NMEAInfo &info) override;

private:
  void Decode(const std::uint8_t *frame, std::size_t length,
              NMEAInfo &info) noexcept;
};

void
AnemoiDevice::Decode(const std::uint8_t *frame, std::size_t length,
                     NMEAInfo &info) noexcept
{
  const std::lock_guard lock{decode_mutex};

  if (AnemoiCrc8(std::as_bytes(std::span{frame, length})) != 0) {
    LogString("Anemoi: frame check failed");
    return;
  }

  const std::uint8_t *payload = frame + 2;
  switch (frame[1]) {
  case 'A':
  case 'a':
    DecodeAttitude(payload, info);
    break;
  case 'D':
  case 'd':
    DecodeData(payload, info);
    break;
  case 'W':
  case 'w':
    DecodeWind(payload, info);
    break;
  }
}

bool
AnemoiDevice::DataReceived(std::span<const std::byte> s, NMEAInfo &info)
{
  if (!running)
    return false;

  if (read_position == fill_position) {
    read_position = fill_position = 0;
  } else if (read_position > 0) {
    /* the unread rest of a frame moves to the front whenever there is
       one: waiting until the buffer is full would drop a chunk that
       does not fit behind it, and lose the frames in it */
    std::memmove(buffer, buffer + read_position,
                 fill_position - read_position);
    fill_position -= read_position;
    read_position = 0;
  } else if (fill_position == BUFFER_SIZE) {
    /* one unit cannot be larger than the buffer: garbage */
    read_position = fill_position = 0;
  }

  if (s.size() > BUFFER_SIZE - fill_position)
    return true;

  std::memcpy(buffer + fill_position, s.data(), s.size());
  fill_position += s.size();

  while (true) {
    const std::size_t available = fill_position - read_position;
    if (available == 0)
      return true;

    const std::uint8_t *p = buffer + read_position;
    std::size_t unit = 1;
    bool frame = false;
    if (p[0] == '$') {
      if (available < 2)
        unit = 4;
      else if (const std::size_t length = PayloadLength(p[1]); length > 0) {
        unit = length + 4;
        frame = true;
      }
    }

    if (available < unit)
      return true;

    if (frame)
      Decode(p, unit, info);

    read_position += unit;
    info.alive.Update(info.clock);
  }
}

} // namespace

std::unique_ptr<Device>
CreateAnemoiDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<AnemoiDevice>();
}
