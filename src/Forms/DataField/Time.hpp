#pragma once

#include "DataField.hpp"

#include <chrono>

/** A duration in whole seconds. */
class DataFieldTime final : public DataField {
  std::int64_t value, min, max, step;
  unsigned max_tokens;
  DataFieldDetail::SpeedUpState speed_up;
  mutable char buffer[128];

  static bool last_up;

public:
  DataFieldTime(std::chrono::seconds _min, std::chrono::seconds _max,
                std::chrono::seconds _value, std::chrono::seconds _step,
                unsigned _max_tokens,
                DataFieldListener *listener = nullptr) noexcept
    :DataField(Type::Time, true, listener),
     value(_value.count()), min(_min.count()), max(_max.count()),
     step(_step.count()), max_tokens(_max_tokens) {}

  std::chrono::seconds GetValue() const noexcept {
    return std::chrono::seconds{value};
  }

  /** Without notification. */
  void SetValue(std::chrono::seconds v) noexcept { value = v.count(); }

  /** Kept within [min, max]; notifies on change. */
  void ModifyValue(std::chrono::seconds v) noexcept;

  void SetMaxTokens(unsigned n) noexcept { max_tokens = n; }

  void Inc() noexcept override;
  void Dec() noexcept override;

  const char *GetAsString() const noexcept override;
  const char *GetAsDisplayString() const noexcept override;

  ComboList CreateComboList(const char *reference) const override;
  void SetFromCombo(int id, const char *string_value) noexcept override;
};
