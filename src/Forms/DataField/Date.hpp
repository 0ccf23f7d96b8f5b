#pragma once

#include "DataField.hpp"
#include "Foundation/Time/BrokenDate.hpp"

class DataFieldDate final : public DataField {
  BrokenDate value;
  mutable char buffer[128];

public:
  explicit DataFieldDate(const BrokenDate &_value,
                         DataFieldListener *listener = nullptr) noexcept
    :DataField(Type::Date, false, listener), value(_value) {}

  const BrokenDate &GetValue() const noexcept { return value; }

  void SetValue(const BrokenDate &v) noexcept { value = v; }

  /** Notifies when the date differs. */
  void ModifyValue(const BrokenDate &v) noexcept {
    if (!(v == value)) {
      value = v;
      Modified();
    }
  }

  const char *GetAsString() const noexcept override;
};
