#pragma once

// The ADS-B traffic receivers: the binary GDL90 data link and the NMEA
// output of a Stratux, with their range limits.

#include "Device/Interface/AbstractDevice.hpp"

#include <cstdint>
#include <span>
#include <vector>

struct TrafficSettingsLimits {
  /** metres; 0 = no limit */
  std::uint16_t horizontal_range;
  std::uint16_t vertical_range;
};

struct GDL90Settings {
  std::uint16_t horizontal_range = 20000;
  std::uint16_t vertical_range = 2000;
  bool use_system_utc_date = true;

  /** From the profile; missing keys keep their defaults. */
  void Load() noexcept;

  /** Writes the three keys to the profile and saves it. */
  void Save() const noexcept;
};

struct StratuxSettings {
  std::uint16_t horizontal_range = 20000;
  std::uint16_t vertical_range = 2000;

  /** From the profile: both defaults unless a key is stored. */
  void Load() noexcept;
  void Save() const noexcept;
};

class GDL90Device final : public AbstractDevice {
public:
  /** the receive buffer's limit while no frame closes */
  static constexpr std::size_t MAX_BUFFER = 4096;

private:
  std::vector<std::uint8_t> buffer;
  const GDL90Settings settings;
  bool geometric_altitude_is_msl = false;

public:
  explicit GDL90Device(const GDL90Settings &_settings) noexcept
    :settings(_settings) {}

  bool DataReceived(std::span<const std::byte> s, NMEAInfo &info) override;

  std::size_t GetBufferSize() const noexcept {
    return buffer.size();
  }

private:
  void HandleFrame(std::span<const std::uint8_t> frame, NMEAInfo &info);
  void HandleMessage(std::uint8_t id, std::span<const std::uint8_t> payload,
                     NMEAInfo &info);
  void Heartbeat(std::span<const std::uint8_t> p, NMEAInfo &info);
  void Ownship(std::span<const std::uint8_t> p, NMEAInfo &info);
  void OwnshipGeometricAltitude(std::span<const std::uint8_t> p, NMEAInfo &info);
  void Traffic(std::span<const std::uint8_t> p, NMEAInfo &info);
  void ForeFlight(std::span<const std::uint8_t> p, NMEAInfo &info);
};

/** A frame as a GDL90 sender puts it on the link (for tests and
    benchmarks): flags, escapes and the check sequence. */
std::vector<std::uint8_t>
EncodeGDL90Frame(std::uint8_t id, std::span<const std::uint8_t> payload);
