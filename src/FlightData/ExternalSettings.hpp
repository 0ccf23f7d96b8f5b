#pragma once

#include "Validity.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/Util/RadioFrequency.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <cstdint>

/**
 * The settings an instrument reported about itself, each with its own
 * stamp.  The setters check the range and ignore a value that equals the
 * stored one within its tolerance, so a repeated report keeps the old stamp.
 * The merge takes the most recently stamped value of every field.
 */
struct ExternalSettings {
  /** The transponder code that means "none". */
  static constexpr unsigned NO_TRANSPONDER_CODE = 4096;

  Validity mac_cready_available;
  /** m/s, 0..20 */
  double mac_cready;

  Validity ballast_fraction_available;
  /** Fraction of the maximum ballast, 0..1 */
  double ballast_fraction;

  Validity ballast_overload_available;
  /** Total mass over the polar's reference mass, 0.8..5 */
  double ballast_overload;

  Validity aux_value_a_available;

  /** Litres, 0..1000 */
  double ballast_litres;
  Validity ballast_litres_available;

  /**
   * The wing loading one variometer sends in tenths, 1..200; nothing here
   * uses it.
   */
  double aux_value_a;

  Validity bugs_available;
  /** 1 = clean, 0.5..1 */
  double bugs;

  Validity qnh_available;
  /** 500..1500 hPa */
  AtmosphericPressure qnh;

  Validity volume_available;
  /** Percent, 0..100 */
  unsigned volume;

  Validity aux_value_b_available;
  /** The vario filter time constant, 0..60 s. */
  double aux_value_b;

  Validity elevation_available;
  /** Metres, -500..9000 */
  int elevation;

  Validity polar_coefficients_available;
  /** SI units: sink = a v² + b v + c, with a > 0, b < 0, c > 0. */
  double polar_a, polar_b, polar_c;

  Validity polar_load_available;
  /** The polar's reference wing loading, kg/m², 0..100 */
  double polar_load;

  Validity polar_reference_mass_available;
  /** kg, 100..1000 */
  double polar_reference_mass;

  Validity max_mass_available;
  /** Maximum take-off mass, kg, 100..1500 */
  double max_mass;

  Validity crew_mass_available;
  /** kg, 0..200 */
  double crew_mass;

  Validity empty_mass_available;
  /** kg, 0..1000 */
  double empty_mass;

  Validity active_frequency_available;
  RadioFrequency active_frequency;
  StaticString<32> active_frequency_name;

  Validity standby_frequency_available;
  RadioFrequency standby_frequency;
  StaticString<32> standby_frequency_name;

  /** The instrument reported that it exchanged its frequencies. */
  Validity swap_frequencies;

  Validity registration_available;
  StaticString<32> registration;

  Validity competition_id_available;
  StaticString<6> competition_id;

  Validity plane_type_available;
  StaticString<32> plane_type;

  Validity transponder_code_available;
  /** Squawk (four octal digits), 0..4095; NO_TRANSPONDER_CODE = none. */
  unsigned transponder_code;

  Validity transponder_mode_available;
  /** 0 none, 1 OFF, 2 SBY, 3 GND, 4 ON, 5 ALT, 6 IDENT */
  unsigned transponder_mode;

  /** Every stamp invalid, no transponder code or mode, texts empty. */
  void Clear() noexcept;

  /** Reported settings never expire by age. */
  void Expire([[maybe_unused]] double clock) noexcept {}

  /**
   * Takes every value of @p other whose stamp is newer than this one's
   * (frequencies only when valid, texts only when not empty, transponder
   * values only when they mean something).
   */
  void Complement(const ExternalSettings &other) noexcept;

  /**
   * Clears the stamps of values that are only the instrument's echo of what
   * this system sent it: equal to @p last_sent but not to @p previous (the
   * settings last received from this instrument).
   */
  void EliminateRedundant(const ExternalSettings &last_sent,
                          const ExternalSettings &previous) noexcept;

  /* Setters: false (and nothing changed) when out of range or equal to the
     stored value within the tolerance; otherwise stored and stamped. */

  bool ProvideMacCready(double value, double now) noexcept;
  bool ProvideBallastFraction(double value, double now) noexcept;
  bool ProvideBallastOverload(double value, double now) noexcept;
  bool ProvideBallastLitres(double value, double now) noexcept;
  /** Stores #aux_value_a. */
  bool ProvideWingLoading(double value, double now) noexcept;
  bool ProvideBugs(double value, double now) noexcept;
  bool ProvideQNH(AtmosphericPressure value, double now) noexcept;
  bool ProvideVolume(unsigned value, double now) noexcept;
  /** Stores #aux_value_b. */
  bool ProvideVarioFilter(double value, double now) noexcept;
  bool ProvideElevation(int value, double now) noexcept;
  /** All three coefficients at once; each compared within 0.0001. */
  bool ProvidePolarCoefficients(double a, double b, double c,
                                double now) noexcept;
  bool ProvidePolarLoad(double value, double now) noexcept;
  bool ProvidePolarReferenceMass(double value, double now) noexcept;
  bool ProvideMaxMass(double value, double now) noexcept;
  bool ProvideCrewMass(double value, double now) noexcept;
  bool ProvideEmptyMass(double value, double now) noexcept;

  /**
   * Only a valid channel is stored; @p name may be nullptr (no name), a
   * name that is not valid UTF-8 is dropped.
   */
  bool ProvideActiveFrequency(RadioFrequency value, const char *name,
                              double now) noexcept;
  bool ProvideStandbyFrequency(RadioFrequency value, const char *name,
                               double now) noexcept;

  /* Texts: null, empty, invalid UTF-8 and an equal text (after cutting to
     the field's size) are refused. */

  bool ProvideRegistration(const char *value, double now) noexcept;
  bool ProvideCompetitionId(const char *value, double now) noexcept;
  bool ProvidePlaneType(const char *value, double now) noexcept;

  /** 0..4095 */
  bool ProvideTransponderCode(unsigned value, double now) noexcept;
  /** Any mode but 0. */
  bool ProvideTransponderMode(unsigned value, double now) noexcept;

  /* Comparers: the stamp is valid and the value equal within the
     tolerance. */

  [[gnu::pure]] bool CompareMacCready(double value) const noexcept;
  [[gnu::pure]] bool CompareBallastFraction(double value) const noexcept;
  [[gnu::pure]] bool CompareBallastOverload(double value) const noexcept;
  [[gnu::pure]] bool CompareBallastLitres(double value) const noexcept;
  [[gnu::pure]] bool CompareWingLoading(double value) const noexcept;
  [[gnu::pure]] bool CompareBugs(double value) const noexcept;
  [[gnu::pure]] bool CompareQNH(AtmosphericPressure value) const noexcept;
  [[gnu::pure]] bool CompareVolume(unsigned value) const noexcept;
  [[gnu::pure]] bool CompareVarioFilter(double value) const noexcept;
  [[gnu::pure]] bool CompareElevation(int value) const noexcept;
  [[gnu::pure]] bool ComparePolarCoefficients(double a, double b,
                                              double c) const noexcept;
  [[gnu::pure]] bool ComparePolarLoad(double value) const noexcept;
  [[gnu::pure]] bool ComparePolarReferenceMass(double value) const noexcept;
  [[gnu::pure]] bool CompareMaxMass(double value) const noexcept;
  [[gnu::pure]] bool CompareCrewMass(double value) const noexcept;
  [[gnu::pure]] bool CompareEmptyMass(double value) const noexcept;
  [[gnu::pure]] bool CompareActiveFrequency(RadioFrequency value) const noexcept;
  [[gnu::pure]] bool CompareStandbyFrequency(RadioFrequency value) const noexcept;
  [[gnu::pure]] bool CompareRegistration(const char *value) const noexcept;
  [[gnu::pure]] bool CompareCompetitionId(const char *value) const noexcept;
  [[gnu::pure]] bool ComparePlaneType(const char *value) const noexcept;
  [[gnu::pure]] bool CompareTransponderCode(unsigned value) const noexcept;
  [[gnu::pure]] bool CompareTransponderMode(unsigned value) const noexcept;
};
