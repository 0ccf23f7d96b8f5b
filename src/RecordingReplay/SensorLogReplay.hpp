#pragma once

#include "AbstractReplay.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/Time/BrokenDate.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

/**
 * A flight sensor log (".lrsx"): binary records of a GNSS receiver with
 * attitude and of pressure, temperature and acceleration sensors.  Every
 * length comes from the file and is only ever used to skip bytes.
 */
class SensorLogReplay final : public AbstractReplay {
  FileReader file;
  std::uint64_t file_size;
  std::uint64_t bytes_read = 0;

  std::array<std::byte, 16384> buffer;
  std::size_t buffer_position = 0, buffer_fill = 0;
  bool end = false;

  struct Sensors {
    double acceleration[3];
    double dynamic_pressure, static_pressure, temperature, voltage;
  } sensors{};
  bool have_sensors = false;

  BrokenDate date = BrokenDate::Invalid();

  /* the smoothed wind: north and east components (m/s) */
  double wind_north = 0, wind_east = 0, wind_time = 0;
  bool wind_set = false;

public:
  /** @throws std::system_error when the file cannot be opened */
  explicit SensorLogReplay(Path path);

  bool Update(NMEAInfo &data) override;
  double GetProgress() const noexcept override;

private:
  /** Exactly @p size bytes; false at the end of the file or on errors. */
  bool ReadBytes(void *dest, std::size_t size) noexcept;
  /** Discards @p size bytes; false when the file ends first. */
  bool Skip(std::uint64_t size) noexcept;
  bool Fill() noexcept;

  void ApplySensors(NMEAInfo &data) const noexcept;
  void ComputeWind(NMEAInfo &data, double heading, double v_north,
                   double v_east) noexcept;
};
