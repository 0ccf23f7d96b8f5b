#include "SensorLogReplay.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr unsigned TYPE_SENSORS = 20;
constexpr unsigned TYPE_GNSS = 30;
constexpr unsigned TYPE_GNSS_ATTITUDE = 31;

/* payload bytes read of each record type */
constexpr std::size_t SENSORS_SIZE = 52;
constexpr std::size_t GNSS_SIZE = 52;
constexpr std::size_t GNSS_ATTITUDE_SIZE = 68;

template<typename T>
T
Get(const std::byte *p) noexcept
{
  /* the file is little-endian, as is every platform this runs on */
  T value;
  std::memcpy(&value, p, sizeof(value));
  return value;
}

} // namespace

SensorLogReplay::SensorLogReplay(Path path)
  :file(path), file_size(file.GetSize())
{
}

double
SensorLogReplay::GetProgress() const noexcept
{
  if (file_size == 0)
    return -1;
  return double(bytes_read) / double(file_size);
}

bool
SensorLogReplay::Fill() noexcept
{
  if (end)
    return false;

  try {
    buffer_position = 0;
    buffer_fill = file.Read(buffer);
  } catch (...) {
    buffer_fill = 0;
  }

  if (buffer_fill == 0) {
    end = true;
    return false;
  }
  return true;
}

bool
SensorLogReplay::ReadBytes(void *dest, std::size_t size) noexcept
{
  auto *out = static_cast<std::byte *>(dest);
  while (size > 0) {
    if (buffer_position == buffer_fill && !Fill())
      return false;

    const std::size_t n = std::min(size, buffer_fill - buffer_position);
    std::memcpy(out, buffer.data() + buffer_position, n);
    buffer_position += n;
    bytes_read += n;
    out += n;
    size -= n;
  }
  return true;
}

bool
SensorLogReplay::Skip(std::uint64_t size) noexcept
{
  while (size > 0) {
    if (buffer_position == buffer_fill && !Fill())
      return false;

    const std::size_t n =
      std::size_t(std::min<std::uint64_t>(size, buffer_fill - buffer_position));
    buffer_position += n;
    bytes_read += n;
    size -= n;
  }
  return true;
}

void
SensorLogReplay::ApplySensors(NMEAInfo &data) const noexcept
{
  const double clock = data.clock;

  data.static_pressure = AtmosphericPressure::Pascal(sensors.static_pressure);
  data.static_pressure_available.Update(clock);
  data.dynamic_pressure =
    AtmosphericPressure::Pascal(std::max(0., sensors.dynamic_pressure));
  data.dynamic_pressure_available.Update(clock);

  data.voltage = sensors.voltage;
  data.voltage_available.Update(clock);

  const double a = std::sqrt(sensors.acceleration[0] * sensors.acceleration[0] +
                             sensors.acceleration[1] * sensors.acceleration[1] +
                             sensors.acceleration[2] * sensors.acceleration[2]);
  data.acceleration.g_load = a * 0.10197162129779283;
  data.acceleration.available = true;
  data.acceleration.real = true;
}

void
SensorLogReplay::ComputeWind(NMEAInfo &data, double heading, double v_north,
                             double v_east) noexcept
{
  const double p = sensors.static_pressure;
  if (!(p >= 10000))
    return;

  const double t_celsius = sensors.temperature;
  const double temperature = t_celsius > -60 && t_celsius < 60
    ? t_celsius + 273.15
    : 288.15;

  const double tas =
    std::sqrt(std::max(0., sensors.dynamic_pressure) * 574.116 / p * temperature);
  if (!(tas >= 10))
    return;

  const double north = v_north - tas * std::cos(heading);
  const double east = v_east - tas * std::sin(heading);
  const double time = data.time;

  data.external_instantaneous_wind =
    SpeedVector(Angle::Radians(std::atan2(-east, -north)).AsBearing(),
                std::hypot(north, east));
  data.external_instantaneous_wind_available.Update(data.clock);

  if (!wind_set || time <= wind_time || time > wind_time + 30) {
    wind_north = north;
    wind_east = east;
  } else {
    const double f = (time - wind_time) / 30;
    wind_north += (north - wind_north) * f;
    wind_east += (east - wind_east) * f;
  }
  wind_set = true;
  wind_time = time;

  data.external_wind =
    SpeedVector(Angle::Radians(std::atan2(-wind_east, -wind_north)).AsBearing(),
                std::hypot(wind_north, wind_east));
  data.external_wind_available.Update(data.clock);
}

bool
SensorLogReplay::Update(NMEAInfo &data)
{
  while (!keep_reading || keep_reading()) {
    std::byte header[4];
    if (!ReadBytes(header, sizeof(header)))
      return false;

    const unsigned type = unsigned(header[0]);
    const unsigned words = unsigned(header[1]);
    if (words == 0)
      return false;

    if (type == 0xff && words == 0xff) {
      std::byte extended[8];
      if (!ReadBytes(extended, sizeof(extended)))
        return false;
      const std::uint32_t total = Get<std::uint32_t>(extended + 4);
      if (total < 3 || !Skip((std::uint64_t(total) - 3) * 4))
        return false;
      continue;
    }

    const std::size_t payload = (words - 1) * 4u;

    std::size_t wanted = 0;
    if (type == TYPE_SENSORS && payload > 50)
      wanted = SENSORS_SIZE;
    else if (type == TYPE_GNSS && payload > 50)
      wanted = GNSS_SIZE;
    else if (type == TYPE_GNSS_ATTITUDE && payload > 66)
      wanted = GNSS_ATTITUDE_SIZE;

    if (wanted == 0) {
      if (!Skip(payload))
        return false;
      continue;
    }

    /* a length byte of at most 255 words: the payload fits 1020 bytes */
    std::byte record[GNSS_ATTITUDE_SIZE];
    wanted = std::min(wanted, payload);
    if (!ReadBytes(record, wanted) || !Skip(payload - wanted))
      return false;

    if (type == TYPE_SENSORS) {
      for (unsigned i = 0; i < 3; ++i)
        sensors.acceleration[i] = Get<float>(record + 4 * i);
      sensors.dynamic_pressure = Get<float>(record + 36);
      sensors.static_pressure = Get<float>(record + 40);
      sensors.temperature = Get<float>(record + 44);
      sensors.voltage = Get<float>(record + 48);
      have_sensors = true;
      continue;
    }

    const unsigned year = unsigned(record[36]) + 2000;
    const unsigned month = unsigned(record[37]);
    const unsigned day = unsigned(record[38]);
    const unsigned hour = unsigned(record[39]);
    const unsigned minute = unsigned(record[40]);
    const unsigned second = unsigned(record[41]);
    const unsigned satellites = unsigned(record[42]);
    const unsigned flags = unsigned(record[43]);
    const std::int32_t nanoseconds = Get<std::int32_t>(record + 44);

    if ((flags & 1) == 0 || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour >= 24 || minute >= 60 || second >= 60)
      continue;

    const double time = hour * 3600. + minute * 60. + second + nanoseconds * 1e-9;
    data.clock = time;
    data.alive.Update(time);
    data.SetTimeOfDay(time);
    date = BrokenDate(year, month, day);
    data.SetDate(date);

    const double latitude = Get<double>(record);
    const double longitude = Get<double>(record + 8);
    data.location = GeoPoint::FromDegrees(longitude, latitude);
    data.location_available.Update(time);
    data.gps_altitude = Get<float>(record + 16);
    data.gps_altitude_available.Update(time);
    data.gps.satellites_used = int(satellites);
    data.gps.satellites_used_available.Update(time);

    const double v_north = Get<float>(record + 20);
    const double v_east = Get<float>(record + 24);
    const double v_down = Get<float>(record + 28);

    data.ground_speed = std::hypot(v_north, v_east);
    data.ground_speed_available.Update(time);
    data.track = Angle::Radians(std::atan2(v_east, v_north)).AsBearing();
    data.track_available.Update(time);

    data.noncomp_vario = -v_down;
    data.noncomp_vario_available.Update(time);

    double heading = 0;
    if (type == TYPE_GNSS_ATTITUDE) {
      heading = Get<float>(record + 64);
      data.attitude.heading = Angle::Radians(heading).AsBearing();
      data.attitude.heading_available.Update(time);
    }

    data.gps.real = false;
    data.gps.replay = true;

    if (have_sensors) {
      ApplySensors(data);
      if (type == TYPE_GNSS_ATTITUDE)
        ComputeWind(data, heading, v_north, v_east);
    }

    return true;
  }
  return false;
}
