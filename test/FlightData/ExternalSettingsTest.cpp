#include "FlightData/ExternalSettings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

ExternalSettings
Cleared()
{
  ExternalSettings s;
  s.Clear();
  return s;
}

} // namespace

TEST(ExternalSettings, ClearInvalidatesEverything)
{
  ExternalSettings s = Cleared();
  EXPECT_FALSE(s.mac_cready_available);
  EXPECT_FALSE(s.qnh_available);
  EXPECT_FALSE(s.polar_coefficients_available);
  EXPECT_FALSE(s.active_frequency_available);
  EXPECT_FALSE(s.swap_frequencies);
  EXPECT_FALSE(s.registration_available);
  EXPECT_FALSE(s.transponder_mode_available);
  EXPECT_EQ(s.transponder_code, ExternalSettings::NO_TRANSPONDER_CODE);
  EXPECT_EQ(s.transponder_mode, 0u);
  EXPECT_TRUE(s.registration.empty());
  EXPECT_TRUE(s.competition_id.empty());
  EXPECT_TRUE(s.plane_type.empty());
  EXPECT_TRUE(s.active_frequency_name.empty());

  /* every comparer fails on a cleared record */
  EXPECT_FALSE(s.CompareMacCready(1.0));
  EXPECT_FALSE(s.CompareTransponderCode(ExternalSettings::NO_TRANSPONDER_CODE));
}

TEST(ExternalSettings, Ranges)
{
  using Setter = std::function<bool(ExternalSettings &, double)>;
  const auto d = [](bool (ExternalSettings::*f)(double, double) noexcept) -> Setter {
    return [f](ExternalSettings &s, double v) { return (s.*f)(v, 10); };
  };

  struct Case {
    const char *name;
    Setter setter;
    double value;
    bool accepted;
  } cases[] = {
    {"mc 20", d(&ExternalSettings::ProvideMacCready), 20.0, true},
    {"mc 20.01", d(&ExternalSettings::ProvideMacCready), 20.01, false},
    {"mc 0", d(&ExternalSettings::ProvideMacCready), 0, true},
    {"mc -0.01", d(&ExternalSettings::ProvideMacCready), -0.01, false},
    {"mc NaN", d(&ExternalSettings::ProvideMacCready), NaN, false},
    {"ballast 1", d(&ExternalSettings::ProvideBallastFraction), 1, true},
    {"ballast 1.01", d(&ExternalSettings::ProvideBallastFraction), 1.01, false},
    {"overload 0.79", d(&ExternalSettings::ProvideBallastOverload), 0.79, false},
    {"overload 5", d(&ExternalSettings::ProvideBallastOverload), 5, true},
    {"litres 1000", d(&ExternalSettings::ProvideBallastLitres), 1000, true},
    {"litres inf", d(&ExternalSettings::ProvideBallastLitres), INF, false},
    {"wing loading 0.9", d(&ExternalSettings::ProvideWingLoading), 0.9, false},
    {"bugs 0.49", d(&ExternalSettings::ProvideBugs), 0.49, false},
    {"bugs 0.5", d(&ExternalSettings::ProvideBugs), 0.5, true},
    {"vario filter 60", d(&ExternalSettings::ProvideVarioFilter), 60, true},
    {"vario filter 61", d(&ExternalSettings::ProvideVarioFilter), 61, false},
    {"polar load 100.1", d(&ExternalSettings::ProvidePolarLoad), 100.1, false},
    {"reference mass 99", d(&ExternalSettings::ProvidePolarReferenceMass), 99, false},
    {"max mass 1500", d(&ExternalSettings::ProvideMaxMass), 1500, true},
    {"crew mass 201", d(&ExternalSettings::ProvideCrewMass), 201, false},
    {"empty mass 1000", d(&ExternalSettings::ProvideEmptyMass), 1000, true},
    {"qnh 499.9", [](ExternalSettings &s, double v) {
      return s.ProvideQNH(AtmosphericPressure::HectoPascal(v), 10); }, 499.9, false},
    {"qnh 1500", [](ExternalSettings &s, double v) {
      return s.ProvideQNH(AtmosphericPressure::HectoPascal(v), 10); }, 1500, true},
    {"qnh NaN", [](ExternalSettings &s, double v) {
      return s.ProvideQNH(AtmosphericPressure::HectoPascal(v), 10); }, NaN, false},
    {"volume 101", [](ExternalSettings &s, double v) {
      return s.ProvideVolume(unsigned(v), 10); }, 101, false},
    {"elevation -501", [](ExternalSettings &s, double v) {
      return s.ProvideElevation(int(v), 10); }, -501, false},
    {"elevation 9000", [](ExternalSettings &s, double v) {
      return s.ProvideElevation(int(v), 10); }, 9000, true},
    {"polar b = 0", [](ExternalSettings &s, double v) {
      return s.ProvidePolarCoefficients(0.0016, v, 1.5, 10); }, 0, false},
    {"polar b < 0", [](ExternalSettings &s, double v) {
      return s.ProvidePolarCoefficients(0.0016, v, 1.5, 10); }, -0.07, true},
    {"polar a infinite", [](ExternalSettings &s, double v) {
      return s.ProvidePolarCoefficients(v, -0.07, 1.5, 10); }, INF, false},
    {"polar c NaN", [](ExternalSettings &s, double v) {
      return s.ProvidePolarCoefficients(0.0016, -0.07, v, 10); }, NaN, false},
    {"squawk 4095", [](ExternalSettings &s, double v) {
      return s.ProvideTransponderCode(unsigned(v), 10); }, 4095, true},
    {"squawk 4096", [](ExternalSettings &s, double v) {
      return s.ProvideTransponderCode(unsigned(v), 10); }, 4096, false},
    {"mode 0", [](ExternalSettings &s, double v) {
      return s.ProvideTransponderMode(unsigned(v), 10); }, 0, false},
  };

  for (const auto &c : cases) {
    ExternalSettings s = Cleared();
    EXPECT_EQ(c.setter(s, c.value), c.accepted) << c.name;
  }
}

TEST(ExternalSettings, ToleranceKeepsTheOldStamp)
{
  ExternalSettings s = Cleared();
  ASSERT_TRUE(s.ProvideMacCready(1.0, 10));
  const Validity first = s.mac_cready_available;

  EXPECT_FALSE(s.ProvideMacCready(1.04, 20));
  EXPECT_EQ(s.mac_cready, 1.0);
  EXPECT_EQ(s.mac_cready_available, first);

  EXPECT_TRUE(s.ProvideMacCready(1.1, 30));
  EXPECT_EQ(s.mac_cready, 1.1);
  EXPECT_TRUE(s.mac_cready_available.IsNewerThan(first));

  /* integer tolerance of the volume: 2 */
  ASSERT_TRUE(s.ProvideVolume(52, 10));
  EXPECT_FALSE(s.ProvideVolume(50, 20));
  EXPECT_FALSE(s.ProvideVolume(54, 20));
  EXPECT_EQ(s.volume, 52u);
  EXPECT_TRUE(s.ProvideVolume(49, 20));
  EXPECT_EQ(s.volume, 49u);

  ASSERT_TRUE(s.ProvideElevation(300, 10));
  EXPECT_FALSE(s.ProvideElevation(301, 20));
  EXPECT_TRUE(s.ProvideElevation(302, 20));

  ASSERT_TRUE(s.ProvidePolarCoefficients(0.0016, -0.07, 1.5, 10));
  EXPECT_FALSE(s.ProvidePolarCoefficients(0.00165, -0.07005, 1.50009, 20));
  EXPECT_TRUE(s.ProvidePolarCoefficients(0.0016, -0.07, 1.5002, 20));
}

TEST(ExternalSettings, Texts)
{
  ExternalSettings s = Cleared();
  EXPECT_FALSE(s.ProvideRegistration(nullptr, 10));
  EXPECT_FALSE(s.ProvideRegistration("", 10));
  EXPECT_FALSE(s.ProvideRegistration("D-\xff\xfe", 10));
  EXPECT_FALSE(s.registration_available);

  EXPECT_TRUE(s.ProvideRegistration("D-KABC", 10));
  EXPECT_FALSE(s.ProvideRegistration("D-KABC", 20));
  EXPECT_TRUE(s.CompareRegistration("D-KABC"));
  EXPECT_TRUE(s.ProvideRegistration("D-KXYZ", 20));

  /* cut to the field at a whole character; a repeated long text is no
     change */
  EXPECT_TRUE(s.ProvideCompetitionId("AB\xc3\xa4\xc3\xa4", 10));
  EXPECT_EQ(std::string_view{s.competition_id}, "AB\xc3\xa4");
  const Validity first = s.competition_id_available;
  EXPECT_FALSE(s.ProvideCompetitionId("AB\xc3\xa4\xc3\xa4", 20));
  EXPECT_EQ(s.competition_id_available, first);

  const std::string long_type(40, 'x');
  EXPECT_TRUE(s.ProvidePlaneType(long_type.c_str(), 10));
  EXPECT_EQ(s.plane_type.length(), 31u);
  EXPECT_FALSE(s.ProvidePlaneType(long_type.c_str(), 20));
}

TEST(ExternalSettings, Frequencies)
{
  ExternalSettings s = Cleared();

  /* off the channel raster (remainder 20 of 25) or outside the band */
  EXPECT_FALSE(s.ProvideActiveFrequency(RadioFrequency::FromRaw(18020), "X", 10));
  EXPECT_FALSE(s.ProvideActiveFrequency(RadioFrequency::FromRaw(17995), "X", 10));
  EXPECT_FALSE(s.ProvideActiveFrequency(RadioFrequency::FromRaw(37000), "X", 10));
  EXPECT_FALSE(s.ProvideActiveFrequency(RadioFrequency::Null(), "X", 10));
  EXPECT_FALSE(s.active_frequency_available);

  const auto f = RadioFrequency::FromKiloHertz(122805);
  ASSERT_TRUE(f.IsValid());
  EXPECT_TRUE(s.ProvideActiveFrequency(f, "Tower", 10));
  EXPECT_EQ(std::string_view{s.active_frequency_name}, "Tower");
  EXPECT_FALSE(s.ProvideActiveFrequency(f, "Tower", 20));
  EXPECT_TRUE(s.ProvideActiveFrequency(f, nullptr, 20));
  EXPECT_TRUE(s.active_frequency_name.empty());
  EXPECT_TRUE(s.CompareActiveFrequency(f));
}

TEST(ExternalSettings, EliminateRedundant)
{
  struct Case {
    const char *name;
    bool sent;        // this system last sent 1.5 to the instrument
    bool previous;    // the instrument last reported 1.5 itself
    bool kept;
  } cases[] = {
    {"echo of what was sent", true, false, false},
    {"sent and already reported before", true, true, true},
    {"nothing sent", false, false, true},
    {"other value sent", false, true, true},
  };

  for (const auto &c : cases) {
    ExternalSettings received = Cleared(), last_sent = Cleared(), previous = Cleared();
    received.ProvideMacCready(1.5, 30);
    if (c.sent)
      last_sent.ProvideMacCready(1.5, 20);
    else
      last_sent.ProvideMacCready(2.5, 20);
    if (c.previous)
      previous.ProvideMacCready(1.5, 10);

    received.EliminateRedundant(last_sent, previous);
    EXPECT_EQ(received.mac_cready_available.IsValid(), c.kept) << c.name;
  }

  /* every value of the list takes part; the vario filter does not */
  ExternalSettings received = Cleared();
  const auto fill = [](ExternalSettings &s, double now) {
    s.ProvideMacCready(1, now);
    s.ProvideBallastFraction(0.5, now);
    s.ProvideBallastOverload(1.2, now);
    s.ProvideBallastLitres(100, now);
    s.ProvideWingLoading(35, now);
    s.ProvideBugs(0.9, now);
    s.ProvideQNH(AtmosphericPressure::HectoPascal(1013), now);
    s.ProvideVolume(50, now);
    s.ProvideVarioFilter(2, now);
    s.ProvideElevation(400, now);
    s.ProvidePolarCoefficients(0.0016, -0.07, 1.5, now);
    s.ProvidePolarLoad(30, now);
    s.ProvidePolarReferenceMass(400, now);
    s.ProvideMaxMass(600, now);
    s.ProvideCrewMass(90, now);
    s.ProvideEmptyMass(300, now);
  };
  fill(received, 30);
  ExternalSettings last_sent = Cleared();
  fill(last_sent, 20);

  received.EliminateRedundant(last_sent, Cleared());
  EXPECT_FALSE(received.mac_cready_available);
  EXPECT_FALSE(received.ballast_fraction_available);
  EXPECT_FALSE(received.ballast_overload_available);
  EXPECT_FALSE(received.ballast_litres_available);
  EXPECT_FALSE(received.aux_value_a_available);
  EXPECT_FALSE(received.bugs_available);
  EXPECT_FALSE(received.qnh_available);
  EXPECT_FALSE(received.volume_available);
  EXPECT_FALSE(received.elevation_available);
  EXPECT_FALSE(received.polar_coefficients_available);
  EXPECT_FALSE(received.polar_load_available);
  EXPECT_FALSE(received.polar_reference_mass_available);
  EXPECT_FALSE(received.max_mass_available);
  EXPECT_FALSE(received.crew_mass_available);
  EXPECT_FALSE(received.empty_mass_available);
  EXPECT_TRUE(received.aux_value_b_available);
}

TEST(ExternalSettings, ComplementTakesTheNewest)
{
  ExternalSettings early = Cleared(), late = Cleared();
  early.ProvideQNH(AtmosphericPressure::HectoPascal(1005), 10);
  late.ProvideQNH(AtmosphericPressure::HectoPascal(1020), 20);
  early.ProvideMacCready(2.0, 30);

  /* whatever the slot order */
  for (bool late_first : {false, true}) {
    ExternalSettings merged = Cleared();
    merged.Complement(late_first ? late : early);
    merged.Complement(late_first ? early : late);
    EXPECT_EQ(merged.qnh.GetHectoPascal(), 1020) << late_first;
    EXPECT_EQ(merged.qnh_available, late.qnh_available);
    EXPECT_EQ(merged.mac_cready, 2.0);
  }
}

TEST(ExternalSettings, ComplementSkipsMeaninglessValues)
{
  ExternalSettings bad = Cleared();
  /* written past the setters, as a faulty driver might */
  bad.active_frequency = RadioFrequency::FromRaw(18020);
  bad.active_frequency_available = Validity{50.};
  bad.registration_available = Validity{50.};
  bad.transponder_code = 4096;
  bad.transponder_code_available = Validity{50.};
  bad.transponder_mode = 0;
  bad.transponder_mode_available = Validity{50.};

  ExternalSettings merged = Cleared();
  merged.ProvideActiveFrequency(RadioFrequency::FromKiloHertz(123500), "A", 10);
  merged.ProvideRegistration("D-1234", 10);
  merged.ProvideTransponderCode(07000, 10);
  merged.ProvideTransponderMode(5, 10);

  merged.Complement(bad);
  EXPECT_EQ(merged.active_frequency.GetKiloHertz(), 123500u);
  EXPECT_EQ(std::string_view{merged.registration}, "D-1234");
  EXPECT_EQ(merged.transponder_code, 07000u);
  EXPECT_EQ(merged.transponder_mode, 5u);

  ExternalSettings empty = Cleared();
  empty.Complement(bad);
  EXPECT_FALSE(empty.active_frequency_available);
  EXPECT_FALSE(empty.registration_available);
  EXPECT_FALSE(empty.transponder_code_available);
  EXPECT_FALSE(empty.transponder_mode_available);

  /* the exchange stamp goes alone */
  ExternalSettings swapped = Cleared();
  swapped.swap_frequencies.Update(40);
  empty.Complement(swapped);
  EXPECT_EQ(empty.swap_frequencies, swapped.swap_frequencies);
  EXPECT_FALSE(empty.active_frequency_available);
}
