#pragma once

/**
 * A pressure in hectopascal, with the standard-atmosphere conversions
 * between pressure, pressure altitude and altitude above a QNH.
 */
class AtmosphericPressure {
  double value;

  constexpr explicit AtmosphericPressure(double hpa) noexcept : value(hpa) {}

public:
  static constexpr double kStandardHectoPascal = 1013.25;

  /** Uninitialised. */
  AtmosphericPressure() noexcept = default;

  static constexpr AtmosphericPressure HectoPascal(double hpa) noexcept {
    return AtmosphericPressure(hpa);
  }

  static constexpr AtmosphericPressure Pascal(double pa) noexcept {
    return AtmosphericPressure(pa / 100);
  }

  static constexpr AtmosphericPressure Standard() noexcept {
    return AtmosphericPressure(kStandardHectoPascal);
  }

  static constexpr AtmosphericPressure Zero() noexcept {
    return AtmosphericPressure(0);
  }

  constexpr double GetHectoPascal() const noexcept { return value; }
  constexpr double GetPascal() const noexcept { return value * 100; }

  /** The static pressure at @p altitude above sea level, this being the QNH. */
  [[gnu::pure]] AtmosphericPressure
  QNHAltitudeToStaticPressure(double altitude) const noexcept;

  /** The altitude above sea level at @p static_pressure, this being the QNH. */
  [[gnu::pure]] double
  StaticPressureToQNHAltitude(AtmosphericPressure static_pressure) const noexcept;

  /** The static pressure at a pressure altitude (QNH 1013.25 hPa). */
  [[gnu::pure]] static AtmosphericPressure
  FromPressureAltitude(double pressure_altitude) noexcept {
    return Standard().QNHAltitudeToStaticPressure(pressure_altitude);
  }

  /** The pressure altitude of a static pressure (QNH 1013.25 hPa). */
  [[gnu::pure]] static double
  ToPressureAltitude(AtmosphericPressure static_pressure) noexcept {
    return Standard().StaticPressureToQNHAltitude(static_pressure);
  }

  /** Altitude above sea level of a pressure altitude, this being the QNH. */
  [[gnu::pure]] double
  PressureToQNHAltitude(double pressure_altitude) const noexcept {
    return StaticPressureToQNHAltitude(FromPressureAltitude(pressure_altitude));
  }

  /** Pressure altitude of an altitude above sea level, this being the QNH. */
  [[gnu::pure]] double
  QNHAltitudeToPressureAltitude(double altitude) const noexcept {
    return ToPressureAltitude(QNHAltitudeToStaticPressure(altitude));
  }

  constexpr bool operator==(const AtmosphericPressure &) const noexcept = default;
};

/** Air density in kg/m³ of the standard atmosphere at @p altitude (m). */
[[gnu::const]] double
AirDensity(double altitude) noexcept;

/**
 * sqrt(1.225 / density): the factor from indicated to true airspeed at
 * @p altitude.
 */
[[gnu::const]] double
AirDensityRatio(double altitude) noexcept;
