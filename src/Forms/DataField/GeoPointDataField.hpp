#pragma once

#include "DataField.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

class GeoPointDataField final : public DataField {
  GeoPoint value;
  CoordinateFormat format;
  mutable char buffer[64];

public:
  GeoPointDataField(const GeoPoint &_value, CoordinateFormat _format,
                    DataFieldListener *listener = nullptr) noexcept
    :DataField(Type::GeoPoint, false, listener),
     value(_value), format(_format) {}

  const GeoPoint &GetValue() const noexcept { return value; }
  CoordinateFormat GetCoordinateFormat() const noexcept { return format; }

  void SetValue(const GeoPoint &v) noexcept { value = v; }

  /** Notifies unless both coordinates are equal. */
  void ModifyValue(const GeoPoint &v) noexcept;

  const char *GetAsString() const noexcept override;
};
