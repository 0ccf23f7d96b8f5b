#include "ExternalSettings.hpp"

#include "Foundation/Util/UTF8.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<ExternalSettings>);

namespace {

using ES = ExternalSettings;

/** A double setting: its stamp, accepted range and tolerance. */
struct DoubleField {
  Validity ES::*stamp;
  double ES::*value;
  double min, max, tolerance;
};

constexpr DoubleField MAC_CREADY{&ES::mac_cready_available, &ES::mac_cready, 0, 20, 0.05};
constexpr DoubleField BALLAST_FRACTION{&ES::ballast_fraction_available, &ES::ballast_fraction, 0, 1, 0.01};
constexpr DoubleField BALLAST_OVERLOAD{&ES::ballast_overload_available, &ES::ballast_overload, 0.8, 5, 0.01};
constexpr DoubleField BALLAST_LITRES{&ES::ballast_litres_available, &ES::ballast_litres, 0, 1000, 0.05};
constexpr DoubleField AUX_VALUE_A{&ES::aux_value_a_available, &ES::aux_value_a, 1, 200, 0.5};
constexpr DoubleField BUGS{&ES::bugs_available, &ES::bugs, 0.5, 1, 0.01};
constexpr DoubleField AUX_VALUE_B{&ES::aux_value_b_available, &ES::aux_value_b, 0, 60, 0.05};
constexpr DoubleField POLAR_LOAD{&ES::polar_load_available, &ES::polar_load, 0, 100, 0.01};
constexpr DoubleField POLAR_REFERENCE_MASS{&ES::polar_reference_mass_available, &ES::polar_reference_mass, 100, 1000, 0.1};
constexpr DoubleField MAX_MASS{&ES::max_mass_available, &ES::max_mass, 100, 1500, 0.1};
constexpr DoubleField CREW_MASS{&ES::crew_mass_available, &ES::crew_mass, 0, 200, 0.1};
constexpr DoubleField EMPTY_MASS{&ES::empty_mass_available, &ES::empty_mass, 0, 1000, 0.1};

constexpr double QNH_MIN = 500, QNH_MAX = 1500, QNH_TOLERANCE = 0.5;
constexpr unsigned VOLUME_MAX = 100, VOLUME_TOLERANCE = 2;
constexpr int ELEVATION_MIN = -500, ELEVATION_MAX = 9000, ELEVATION_TOLERANCE = 1;
constexpr double POLAR_TOLERANCE = 0.0001;

constexpr bool
EqualWithin(double a, double b, double tolerance) noexcept
{
  return std::fabs(a - b) <= tolerance;
}

bool
Compare(const ES &s, const DoubleField &f, double value) noexcept
{
  return (s.*f.stamp).IsValid() && EqualWithin(s.*f.value, value, f.tolerance);
}

bool
Provide(ES &s, const DoubleField &f, double value, double now) noexcept
{
  /* written so that NaN fails the range */
  if (!(value >= f.min && value <= f.max) || Compare(s, f, value))
    return false;

  s.*f.value = value;
  (s.*f.stamp).Update(now);
  return true;
}

void
Complement(ES &s, const ES &other, const DoubleField &f) noexcept
{
  if ((other.*f.stamp).IsNewerThan(s.*f.stamp)) {
    s.*f.value = other.*f.value;
    s.*f.stamp = other.*f.stamp;
  }
}

void
EliminateRedundant(ES &s, const ES &last_sent, const ES &previous,
                   const DoubleField &f) noexcept
{
  if ((s.*f.stamp).IsValid() && Compare(last_sent, f, s.*f.value) &&
      !Compare(previous, f, s.*f.value))
    (s.*f.stamp).Clear();
}

/**
 * The text as the field would hold it (cut to whole characters), or
 * nothing for a null, empty or invalid text.
 */
template<std::size_t N>
bool
MakeText(StaticString<N> &dest, const char *value) noexcept
{
  if (value == nullptr || *value == 0 || !ValidateUTF8(value))
    return false;

  dest = value;
  return true;
}

template<std::size_t N>
bool
ProvideText(Validity &stamp, StaticString<N> &text, const char *value,
            double now) noexcept
{
  StaticString<N> candidate;
  if (!MakeText(candidate, value))
    return false;

  if (stamp.IsValid() && text == std::string_view{candidate})
    return false;

  text = candidate;
  stamp.Update(now);
  return true;
}

template<std::size_t N>
bool
CompareText(const Validity &stamp, const StaticString<N> &text,
            const char *value) noexcept
{
  StaticString<N> candidate;
  return stamp.IsValid() && MakeText(candidate, value) &&
    text == std::string_view{candidate};
}

template<std::size_t N>
void
ComplementText(Validity &stamp, StaticString<N> &text,
               const Validity &other_stamp,
               const StaticString<N> &other_text) noexcept
{
  if (!other_text.empty() && other_stamp.IsNewerThan(stamp)) {
    text = other_text;
    stamp = other_stamp;
  }
}

bool
ProvideFrequency(Validity &stamp, RadioFrequency &frequency,
                 StaticString<32> &name, RadioFrequency value,
                 const char *value_name, double now) noexcept
{
  if (!value.IsValid())
    return false;

  StaticString<32> candidate;
  if (!MakeText(candidate, value_name))
    candidate.clear();

  if (stamp.IsValid() && frequency == value &&
      name == std::string_view{candidate})
    return false;

  frequency = value;
  name = candidate;
  stamp.Update(now);
  return true;
}

void
ComplementFrequency(Validity &stamp, RadioFrequency &frequency,
                    StaticString<32> &name, const Validity &other_stamp,
                    RadioFrequency other_frequency,
                    const StaticString<32> &other_name) noexcept
{
  if (other_frequency.IsValid() && other_stamp.IsNewerThan(stamp)) {
    frequency = other_frequency;
    name = other_name;
    stamp = other_stamp;
  }
}

} // namespace

void
ExternalSettings::Clear() noexcept
{
  mac_cready_available.Clear();
  ballast_fraction_available.Clear();
  ballast_overload_available.Clear();
  aux_value_a_available.Clear();
  ballast_litres_available.Clear();
  bugs_available.Clear();
  qnh_available.Clear();
  volume_available.Clear();
  aux_value_b_available.Clear();
  elevation_available.Clear();
  polar_coefficients_available.Clear();
  polar_load_available.Clear();
  polar_reference_mass_available.Clear();
  max_mass_available.Clear();
  crew_mass_available.Clear();
  empty_mass_available.Clear();

  active_frequency_available.Clear();
  active_frequency = RadioFrequency::Null();
  active_frequency_name.clear();
  standby_frequency_available.Clear();
  standby_frequency = RadioFrequency::Null();
  standby_frequency_name.clear();
  swap_frequencies.Clear();

  registration_available.Clear();
  registration.clear();
  competition_id_available.Clear();
  competition_id.clear();
  plane_type_available.Clear();
  plane_type.clear();

  transponder_code_available.Clear();
  transponder_code = NO_TRANSPONDER_CODE;
  transponder_mode_available.Clear();
  transponder_mode = 0;
}

void
ExternalSettings::Complement(const ExternalSettings &other) noexcept
{
  ::Complement(*this, other, MAC_CREADY);
  ::Complement(*this, other, BALLAST_FRACTION);
  ::Complement(*this, other, BALLAST_OVERLOAD);
  ::Complement(*this, other, BALLAST_LITRES);
  ::Complement(*this, other, AUX_VALUE_A);
  ::Complement(*this, other, BUGS);

  if (other.qnh_available.IsNewerThan(qnh_available)) {
    qnh = other.qnh;
    qnh_available = other.qnh_available;
  }

  if (other.volume_available.IsNewerThan(volume_available)) {
    volume = other.volume;
    volume_available = other.volume_available;
  }

  ::Complement(*this, other, AUX_VALUE_B);

  if (other.elevation_available.IsNewerThan(elevation_available)) {
    elevation = other.elevation;
    elevation_available = other.elevation_available;
  }

  if (other.polar_coefficients_available.IsNewerThan(polar_coefficients_available)) {
    polar_a = other.polar_a;
    polar_b = other.polar_b;
    polar_c = other.polar_c;
    polar_coefficients_available = other.polar_coefficients_available;
  }

  ::Complement(*this, other, POLAR_LOAD);
  ::Complement(*this, other, POLAR_REFERENCE_MASS);
  ::Complement(*this, other, MAX_MASS);
  ::Complement(*this, other, CREW_MASS);
  ::Complement(*this, other, EMPTY_MASS);

  ComplementFrequency(active_frequency_available, active_frequency,
                      active_frequency_name,
                      other.active_frequency_available,
                      other.active_frequency, other.active_frequency_name);
  ComplementFrequency(standby_frequency_available, standby_frequency,
                      standby_frequency_name,
                      other.standby_frequency_available,
                      other.standby_frequency, other.standby_frequency_name);

  if (other.swap_frequencies.IsNewerThan(swap_frequencies))
    swap_frequencies = other.swap_frequencies;

  ComplementText(registration_available, registration,
                 other.registration_available, other.registration);
  ComplementText(competition_id_available, competition_id,
                 other.competition_id_available, other.competition_id);
  ComplementText(plane_type_available, plane_type,
                 other.plane_type_available, other.plane_type);

  if (other.transponder_code <= 4095 &&
      other.transponder_code_available.IsNewerThan(transponder_code_available)) {
    transponder_code = other.transponder_code;
    transponder_code_available = other.transponder_code_available;
  }

  if (other.transponder_mode != 0 &&
      other.transponder_mode_available.IsNewerThan(transponder_mode_available)) {
    transponder_mode = other.transponder_mode;
    transponder_mode_available = other.transponder_mode_available;
  }
}

void
ExternalSettings::EliminateRedundant(const ExternalSettings &last_sent,
                                     const ExternalSettings &previous) noexcept
{
  ::EliminateRedundant(*this, last_sent, previous, MAC_CREADY);
  ::EliminateRedundant(*this, last_sent, previous, BALLAST_FRACTION);
  ::EliminateRedundant(*this, last_sent, previous, BALLAST_OVERLOAD);
  ::EliminateRedundant(*this, last_sent, previous, BALLAST_LITRES);
  ::EliminateRedundant(*this, last_sent, previous, AUX_VALUE_A);
  ::EliminateRedundant(*this, last_sent, previous, BUGS);

  if (qnh_available.IsValid() && last_sent.CompareQNH(qnh) &&
      !previous.CompareQNH(qnh))
    qnh_available.Clear();

  if (volume_available.IsValid() && last_sent.CompareVolume(volume) &&
      !previous.CompareVolume(volume))
    volume_available.Clear();

  if (elevation_available.IsValid() && last_sent.CompareElevation(elevation) &&
      !previous.CompareElevation(elevation))
    elevation_available.Clear();

  if (polar_coefficients_available.IsValid() &&
      last_sent.ComparePolarCoefficients(polar_a, polar_b, polar_c) &&
      !previous.ComparePolarCoefficients(polar_a, polar_b, polar_c))
    polar_coefficients_available.Clear();

  ::EliminateRedundant(*this, last_sent, previous, POLAR_LOAD);
  ::EliminateRedundant(*this, last_sent, previous, POLAR_REFERENCE_MASS);
  ::EliminateRedundant(*this, last_sent, previous, MAX_MASS);
  ::EliminateRedundant(*this, last_sent, previous, CREW_MASS);
  ::EliminateRedundant(*this, last_sent, previous, EMPTY_MASS);
}

bool
ExternalSettings::ProvideMacCready(double value, double now) noexcept
{
  return Provide(*this, MAC_CREADY, value, now);
}

bool
ExternalSettings::ProvideBallastFraction(double value, double now) noexcept
{
  return Provide(*this, BALLAST_FRACTION, value, now);
}

bool
ExternalSettings::ProvideBallastOverload(double value, double now) noexcept
{
  return Provide(*this, BALLAST_OVERLOAD, value, now);
}

bool
ExternalSettings::ProvideBallastLitres(double value, double now) noexcept
{
  return Provide(*this, BALLAST_LITRES, value, now);
}

bool
ExternalSettings::ProvideWingLoading(double value, double now) noexcept
{
  return Provide(*this, AUX_VALUE_A, value, now);
}

bool
ExternalSettings::ProvideBugs(double value, double now) noexcept
{
  return Provide(*this, BUGS, value, now);
}

bool
ExternalSettings::ProvideQNH(AtmosphericPressure value, double now) noexcept
{
  const double hpa = value.GetHectoPascal();
  if (!(hpa >= QNH_MIN && hpa <= QNH_MAX) || CompareQNH(value))
    return false;

  qnh = value;
  qnh_available.Update(now);
  return true;
}

bool
ExternalSettings::ProvideVolume(unsigned value, double now) noexcept
{
  if (value > VOLUME_MAX || CompareVolume(value))
    return false;

  volume = value;
  volume_available.Update(now);
  return true;
}

bool
ExternalSettings::ProvideVarioFilter(double value, double now) noexcept
{
  return Provide(*this, AUX_VALUE_B, value, now);
}

bool
ExternalSettings::ProvideElevation(int value, double now) noexcept
{
  if (value < ELEVATION_MIN || value > ELEVATION_MAX || CompareElevation(value))
    return false;

  elevation = value;
  elevation_available.Update(now);
  return true;
}

bool
ExternalSettings::ProvidePolarCoefficients(double a, double b, double c,
                                           double now) noexcept
{
  /* an infinite coefficient passes the sign test; refuse it explicitly */
  if (!(a > 0 && b < 0 && c > 0) ||
      !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) ||
      ComparePolarCoefficients(a, b, c))
    return false;

  polar_a = a;
  polar_b = b;
  polar_c = c;
  polar_coefficients_available.Update(now);
  return true;
}

bool
ExternalSettings::ProvidePolarLoad(double value, double now) noexcept
{
  return Provide(*this, POLAR_LOAD, value, now);
}

bool
ExternalSettings::ProvidePolarReferenceMass(double value, double now) noexcept
{
  return Provide(*this, POLAR_REFERENCE_MASS, value, now);
}

bool
ExternalSettings::ProvideMaxMass(double value, double now) noexcept
{
  return Provide(*this, MAX_MASS, value, now);
}

bool
ExternalSettings::ProvideCrewMass(double value, double now) noexcept
{
  return Provide(*this, CREW_MASS, value, now);
}

bool
ExternalSettings::ProvideEmptyMass(double value, double now) noexcept
{
  return Provide(*this, EMPTY_MASS, value, now);
}

bool
ExternalSettings::ProvideActiveFrequency(RadioFrequency value,
                                         const char *name,
                                         double now) noexcept
{
  return ProvideFrequency(active_frequency_available, active_frequency,
                          active_frequency_name, value, name, now);
}

bool
ExternalSettings::ProvideStandbyFrequency(RadioFrequency value,
                                          const char *name,
                                          double now) noexcept
{
  return ProvideFrequency(standby_frequency_available, standby_frequency,
                          standby_frequency_name, value, name, now);
}

bool
ExternalSettings::ProvideRegistration(const char *value, double now) noexcept
{
  return ProvideText(registration_available, registration, value, now);
}

bool
ExternalSettings::ProvideCompetitionId(const char *value, double now) noexcept
{
  return ProvideText(competition_id_available, competition_id, value, now);
}

bool
ExternalSettings::ProvidePlaneType(const char *value, double now) noexcept
{
  return ProvideText(plane_type_available, plane_type, value, now);
}

bool
ExternalSettings::ProvideTransponderCode(unsigned value, double now) noexcept
{
  if (value > 4095 || CompareTransponderCode(value))
    return false;

  transponder_code = value;
  transponder_code_available.Update(now);
  return true;
}

bool
ExternalSettings::ProvideTransponderMode(unsigned value, double now) noexcept
{
  if (value == 0 || CompareTransponderMode(value))
    return false;

  transponder_mode = value;
  transponder_mode_available.Update(now);
  return true;
}

bool
ExternalSettings::CompareMacCready(double value) const noexcept
{
  return Compare(*this, MAC_CREADY, value);
}

bool
ExternalSettings::CompareBallastFraction(double value) const noexcept
{
  return Compare(*this, BALLAST_FRACTION, value);
}

bool
ExternalSettings::CompareBallastOverload(double value) const noexcept
{
  return Compare(*this, BALLAST_OVERLOAD, value);
}

bool
ExternalSettings::CompareBallastLitres(double value) const noexcept
{
  return Compare(*this, BALLAST_LITRES, value);
}

bool
ExternalSettings::CompareWingLoading(double value) const noexcept
{
  return Compare(*this, AUX_VALUE_A, value);
}

bool
ExternalSettings::CompareBugs(double value) const noexcept
{
  return Compare(*this, BUGS, value);
}

bool
ExternalSettings::CompareQNH(AtmosphericPressure value) const noexcept
{
  return qnh_available.IsValid() &&
    EqualWithin(qnh.GetHectoPascal(), value.GetHectoPascal(), QNH_TOLERANCE);
}

bool
ExternalSettings::CompareVolume(unsigned value) const noexcept
{
  const std::int64_t difference = std::int64_t{volume} - std::int64_t{value};
  return volume_available.IsValid() &&
    difference >= -std::int64_t{VOLUME_TOLERANCE} &&
    difference <= std::int64_t{VOLUME_TOLERANCE};
}

bool
ExternalSettings::CompareVarioFilter(double value) const noexcept
{
  return Compare(*this, AUX_VALUE_B, value);
}

bool
ExternalSettings::CompareElevation(int value) const noexcept
{
  const std::int64_t difference = std::int64_t{elevation} - std::int64_t{value};
  return elevation_available.IsValid() &&
    difference >= -ELEVATION_TOLERANCE && difference <= ELEVATION_TOLERANCE;
}

bool
ExternalSettings::ComparePolarCoefficients(double a, double b,
                                           double c) const noexcept
{
  return polar_coefficients_available.IsValid() &&
    EqualWithin(polar_a, a, POLAR_TOLERANCE) &&
    EqualWithin(polar_b, b, POLAR_TOLERANCE) &&
    EqualWithin(polar_c, c, POLAR_TOLERANCE);
}

bool
ExternalSettings::ComparePolarLoad(double value) const noexcept
{
  return Compare(*this, POLAR_LOAD, value);
}

bool
ExternalSettings::ComparePolarReferenceMass(double value) const noexcept
{
  return Compare(*this, POLAR_REFERENCE_MASS, value);
}

bool
ExternalSettings::CompareMaxMass(double value) const noexcept
{
  return Compare(*this, MAX_MASS, value);
}

bool
ExternalSettings::CompareCrewMass(double value) const noexcept
{
  return Compare(*this, CREW_MASS, value);
}

bool
ExternalSettings::CompareEmptyMass(double value) const noexcept
{
  return Compare(*this, EMPTY_MASS, value);
}

bool
ExternalSettings::CompareActiveFrequency(RadioFrequency value) const noexcept
{
  return active_frequency_available.IsValid() && active_frequency == value;
}

bool
ExternalSettings::CompareStandbyFrequency(RadioFrequency value) const noexcept
{
  return standby_frequency_available.IsValid() && standby_frequency == value;
}

bool
ExternalSettings::CompareRegistration(const char *value) const noexcept
{
  return CompareText(registration_available, registration, value);
}

bool
ExternalSettings::CompareCompetitionId(const char *value) const noexcept
{
  return CompareText(competition_id_available, competition_id, value);
}

bool
ExternalSettings::ComparePlaneType(const char *value) const noexcept
{
  return CompareText(plane_type_available, plane_type, value);
}

bool
ExternalSettings::CompareTransponderCode(unsigned value) const noexcept
{
  return transponder_code_available.IsValid() && transponder_code == value;
}

bool
ExternalSettings::CompareTransponderMode(unsigned value) const noexcept
{
  return transponder_mode_available.IsValid() && transponder_mode == value;
}
