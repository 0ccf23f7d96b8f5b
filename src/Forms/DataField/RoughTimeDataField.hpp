#pragma once

#include "DataField.hpp"

#include <cstdint>

/** A time of day in minutes since midnight UTC; 0xFFFF = none. */
class RoughTimeDataField final : public DataField {
  std::uint16_t value;
  std::int16_t utc_offset;

public:
  static constexpr std::uint16_t NONE = 0xFFFF;

  RoughTimeDataField(std::uint16_t _value, std::int16_t _utc_offset_minutes,
                     DataFieldListener *listener = nullptr) noexcept
    :DataField(Type::RoughTime, false, listener),
     value(_value), utc_offset(_utc_offset_minutes) {}

  std::uint16_t GetValue() const noexcept { return value; }
  std::int16_t GetUTCOffset() const noexcept { return utc_offset; }

  void SetValue(std::uint16_t v) noexcept { value = v; }

  void ModifyValue(std::uint16_t v) noexcept {
    if (v != value) {
      value = v;
      Modified();
    }
  }

  void Inc() noexcept override;
  void Dec() noexcept override;

  /** Both texts share one buffer of all instances. */
  const char *GetAsString() const noexcept override;
  const char *GetAsDisplayString() const noexcept override;
};
