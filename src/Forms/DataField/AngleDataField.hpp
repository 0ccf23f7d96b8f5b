#pragma once

#include "DataField.hpp"
#include "Foundation/Geo/Angle.hpp"

/** A bearing in whole degrees, 0..359. */
class AngleDataField final : public DataField {
  unsigned value;
  unsigned step;
  bool fine;
  mutable char buffer[16];

public:
  AngleDataField(unsigned _value, unsigned _step, bool _fine,
                 DataFieldListener *listener = nullptr) noexcept
    :DataField(Type::Angle, true, listener),
     value(_value % 360), step(_step), fine(_fine) {}

  AngleDataField(Angle _value, unsigned _step, bool _fine,
                 DataFieldListener *listener = nullptr) noexcept
    :AngleDataField(Import(_value), _step, _fine, listener) {}

  /** The bearing rounded half away from zero, modulo 360. */
  [[gnu::const]] static unsigned Import(Angle a) noexcept;

  unsigned GetIntegerValue() const noexcept { return value; }
  Angle GetValue() const noexcept {
    return Angle::Degrees(double(value));
  }

  /** Without notification. */
  void SetValue(unsigned v) noexcept { value = v % 360; }

  void ModifyValue(unsigned v) noexcept;
  /** Negative values + 360, others modulo 360. */
  void ModifyValue(int v) noexcept;
  void ModifyValue(Angle a) noexcept { ModifyValue(Import(a)); }

  void Inc() noexcept override;
  void Dec() noexcept override;

  const char *GetAsString() const noexcept override;
  const char *GetAsDisplayString() const noexcept override;

  ComboList CreateComboList(const char *reference) const override;
  void SetFromCombo(int id, const char *string_value) noexcept override;
};
