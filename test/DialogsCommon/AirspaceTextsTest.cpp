#include "DialogsCommon/AirspaceTexts.hpp"
#include "DialogsCommon/AirspaceRow.hpp"
#include "DialogsCommon/AirspacePreview.hpp"
#include "DialogsCommon/AirspaceStatusLabel.hpp"
#include "Geodata/Airspace/AirspaceAltitude.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/AirspacePolygon.hpp"
#include "Geodata/Airspace/AirspaceWarning.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Util/TransponderCode.hpp"

#include "support/MOImage.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ScopedAltitudeUnit {
  UnitSetting previous = Units::GetUserUnits();

public:
  explicit ScopedAltitudeUnit(Unit unit) noexcept {
    UnitSetting s = previous;
    s.altitude_unit = unit;
    s.distance_unit = Unit::KILOMETER;
    Units::SetUserUnits(s);
  }

  ~ScopedAltitudeUnit() noexcept {
    Units::SetUserUnits(previous);
  }
};

AirspaceAltitude
Agl(double above_ground, double msl)
{
  AirspaceAltitude a = AirspaceAltitude::AGL(above_ground);
  a.altitude = msl;
  return a;
}

std::shared_ptr<AirspaceCircle>
Circle(const char *name, AirspaceClass c, AirspaceClass type,
       const char *station = "")
{
  auto a = std::make_shared<AirspaceCircle>(GeoPoint::FromDegrees(8, 47), 2000);
  a->SetProperties(name, station, c, type, AirspaceAltitude::AGL(0),
                   AirspaceAltitude::MSL(1500));
  return a;
}

} // namespace

TEST(AirspaceTexts, AltitudeTextsByReferenceAndUnit)
{
  static const struct {
    Unit unit;
    AirspaceAltitude altitude;
    const char *plain, *no_units, *detailed, *notam;
  } cases[] = {
    {Unit::METER, AirspaceAltitude::MSL(1500), "1500 m", "1500",
     "1500 m (4921 ft)", "1500 m MSL"},
    {Unit::FEET, AirspaceAltitude::MSL(1500), "4921 ft", "4921",
     "4921 ft", "4921 ft MSL"},
    {Unit::METER, AirspaceAltitude::FlightLevel(95), "FL95", "FL95",
     "FL95 2896 m", "FL95"},
    {Unit::METER, Agl(0, 420), "GND", "GND", "GND (1378 ft) 420 m", "GND"},
    {Unit::METER, Agl(300, 800), "300 m AGL", "300 AGL",
     "300 m AGL (2625 ft) 800 m", "300 m AGL"},
    {Unit::FEET, Agl(300, 800), "984 ft AGL", "984 AGL",
     "984 ft AGL 2625 ft", "984 ft AGL"},
  };

  for (const auto &c : cases) {
    ScopedAltitudeUnit unit(c.unit);
    char buffer[128];
    FormatAirspaceAltitude(buffer, sizeof(buffer), c.altitude);
    EXPECT_STREQ(buffer, c.plain);
    FormatAirspaceAltitude(buffer, sizeof(buffer), c.altitude, false);
    EXPECT_STREQ(buffer, c.no_units);
    FormatAirspaceAltitudeDetailed(buffer, sizeof(buffer), c.altitude);
    EXPECT_STREQ(buffer, c.detailed);
    FormatAirspaceAltitudeWithReference(buffer, sizeof(buffer), c.altitude);
    EXPECT_STREQ(buffer, c.notam);
  }

  /* a small buffer is cut, never overrun */
  ScopedAltitudeUnit unit(Unit::METER);
  char small[6];
  FormatAirspaceAltitudeDetailed(small, sizeof(small), AirspaceAltitude::MSL(1500));
  EXPECT_EQ(std::string(small), "1500 ");
}

TEST(AirspaceTexts, RadioChannelsAndSquawks)
{
  static const struct {
    unsigned khz;
    const char *text;
  } frequencies[] = {
    {118020, ""},        /* remainder 20 of 25 kHz */
    {118030, "118.030"},
    {118000, "118.000"},
    {136990, "136.990"},
    {137000, ""},        /* out of the air band */
    {117995, ""},
    {121502, ""},        /* not on a 5 kHz step */
  };
  for (const auto &f : frequencies) {
    char buffer[16] = "x";
    FormatRadioFrequency(RadioFrequency::FromRaw(std::uint16_t(f.khz - 100000)),
                         buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, f.text) << f.khz;
  }

  char buffer[8] = "x";
  FormatRadioFrequency(RadioFrequency::Null(), buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "");

  /* the squawk is octal: 7000 is stored as 3584 */
  EXPECT_EQ(ParseTransponderCode("7000"), 3584u);
  FormatTransponderCode(3584, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "7000");
  FormatTransponderCode(8, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "0010");
  FormatTransponderCode(4096, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "");
  FormatTransponderCode(0xFFFF, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "");
}

TEST(AirspaceTexts, ClassKindAndTypeNames)
{
  EXPECT_STREQ(AirspaceClassAsText(3), "Danger Area");
  EXPECT_STREQ(AirspaceClassAsShortText(20), "TTRA");
  EXPECT_STREQ(AirspaceClassAsShortText(25), "AATZ");
  EXPECT_STREQ(AirspaceClassAsText(52), "Designated Route for VFR");
  EXPECT_EQ(AirspaceClassAsText(53), nullptr);

  /* an unclassified airspace is named by its type */
  EXPECT_STREQ(GetAirspaceKindText(*Circle("A", AirspaceClass::UNCLASSIFIED,
                                          AirspaceClass::CTR)), "CTR");
  EXPECT_STREQ(GetAirspaceKindText(*Circle("A", AirspaceClass::CLASSD,
                                          AirspaceClass::CTR)), "Class D");

  /* a NOTAM shows its own text, or the type's name without one */
  EXPECT_STREQ(GetAirspaceTypeText(*Circle("N", AirspaceClass::OTHER,
                                          AirspaceClass::NOTAM, "PARACHUTING")),
               "PARACHUTING");
  EXPECT_STREQ(GetAirspaceTypeText(*Circle("N", AirspaceClass::OTHER,
                                          AirspaceClass::NOTAM)),
               "NOTAM Affected Area");
}

TEST(AirspaceTexts, ClassNamesAreTranslated)
{
  const auto image = TestUtil::BuildMOImage({
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Danger Area", "Gefahrengebiet"},
    {"Class D", "Klasse D"},
  });
  SetActiveLanguage(std::make_unique<LanguageResource>(image));
  struct Guard {
    ~Guard() { SetActiveLanguage(nullptr); }
  } guard;

  EXPECT_STREQ(AirspaceClassAsText(3), "Gefahrengebiet");
  EXPECT_STREQ(GetAirspaceKindText(*Circle("A", AirspaceClass::CLASSD,
                                          AirspaceClass::CTR)), "Klasse D");
  /* without a translation the English name; the short names stay */
  EXPECT_STREQ(AirspaceClassAsText(52), "Designated Route for VFR");
  EXPECT_STREQ(GetAirspaceKindText(*Circle("A", AirspaceClass::UNCLASSIFIED,
                                          AirspaceClass::CTR)), "CTR");
  EXPECT_EQ(AirspaceClassAsText(53), nullptr);
}

TEST(AirspaceTexts, RowTextsSwapForNotams)
{
  const auto plain = MakeAirspaceRowTexts(*Circle("ED-R 1\nNorth", AirspaceClass::RESTRICTED,
                                                  AirspaceClass::OTHER),
                                          " - 3.2 km - 90°");
  EXPECT_EQ(plain.first, "ED-R 1 North");
  EXPECT_EQ(plain.second, "Restricted - 3.2 km - 90°");

  const auto notam = MakeAirspaceRowTexts(*Circle("A1234/26", AirspaceClass::OTHER,
                                                  AirspaceClass::NOTAM, "GLIDING"));
  EXPECT_EQ(notam.first, "GLIDING");
  EXPECT_EQ(notam.second, "A1234/26");

  /* a file's "AC G" without "AN": the kind and the limits */
  const auto unnamed = MakeAirspaceRowTexts(*Circle("", AirspaceClass::CLASSG,
                                                    AirspaceClass::OTHER));
  char top[64];
  FormatAirspaceAltitude(top, sizeof(top), AirspaceAltitude::MSL(1500));
  EXPECT_EQ(unnamed.first, std::string{"Class G GND-"} + top);
  EXPECT_EQ(unnamed.second, "Class G");
}

TEST(AirspaceStatusLabel, KindsOfWarnings)
{
  auto airspace = Circle("R", AirspaceClass::RESTRICTED, AirspaceClass::OTHER);
  const auto solution = AirspaceInterceptSolution::Invalid();

  AirspaceWarning w(airspace);
  EXPECT_EQ(GetAirspaceWarningStatusKind(w), unsigned(AIRSPACE_STATUS_NONE));

  w.SetStateSolution(AirspaceWarning::INSIDE, solution);
  EXPECT_EQ(GetAirspaceWarningStatusKind(w),
            unsigned(AIRSPACE_STATUS_INSIDE | AIRSPACE_STATUS_STRONG));

  w.SetStateSolution(AirspaceWarning::STRAIGHT_PATH, solution);
  EXPECT_EQ(GetAirspaceWarningStatusKind(w),
            unsigned(AIRSPACE_STATUS_NEAR | AIRSPACE_STATUS_STRONG));
  w.SetAckWarning(true);
  EXPECT_EQ(GetAirspaceWarningStatusKind(w), unsigned(AIRSPACE_STATUS_NEAR));

  w.SetCovered(true);
  EXPECT_EQ(GetAirspaceWarningStatusKind(w), unsigned(AIRSPACE_STATUS_COVERED_NEAR));
  w.SetStateSolution(AirspaceWarning::INSIDE, solution);
  EXPECT_EQ(GetAirspaceWarningStatusKind(w), unsigned(AIRSPACE_STATUS_COVERED_INSIDE));
  w.SetStateSolution(AirspaceWarning::NONE, solution);
  EXPECT_EQ(GetAirspaceWarningStatusKind(w), unsigned(AIRSPACE_STATUS_COVERED));

  w.SetClearance(true);
  EXPECT_EQ(GetAirspaceWarningStatusKind(w), unsigned(AIRSPACE_STATUS_CLEARED));

  EXPECT_EQ(GetAirspaceStatusColour(AIRSPACE_STATUS_INSIDE), 0xfe6464u);
  EXPECT_EQ(GetAirspaceStatusColour(AIRSPACE_STATUS_INSIDE | AIRSPACE_STATUS_STRONG),
            0xfe3232u);
  EXPECT_EQ(GetAirspaceStatusColour(AIRSPACE_STATUS_NEAR | AIRSPACE_STATUS_STRONG),
            0xfefe32u);
  EXPECT_EQ(GetAirspaceStatusColour(AIRSPACE_STATUS_CLEARED | AIRSPACE_STATUS_STRONG),
            0x00c800u);
  EXPECT_EQ(GetAirspaceStatusWord(AIRSPACE_STATUS_NONE), nullptr);
  EXPECT_STREQ(GetAirspaceStatusWord(AIRSPACE_STATUS_COVERED_INSIDE), "(Inside)");
}

TEST(AirspacePreview, PolygonFitsTheCircleAndTypeLookNeedsDisplay)
{
  /* 0.2° wide, 0.1° high: the width spans the diameter */
  const GeoPoint points[] = {
    GeoPoint::FromDegrees(8.0, 47.0), GeoPoint::FromDegrees(8.2, 47.0),
    GeoPoint::FromDegrees(8.2, 47.1), GeoPoint::FromDegrees(8.0, 47.1),
  };
  AirspacePolygon polygon(points);
  polygon.SetProperties("P", "", AirspaceClass::DANGER, AirspaceClass::OTHER,
                        AirspaceAltitude::AGL(0), AirspaceAltitude::MSL(2000));

  const auto projected = AirspacePreview::ProjectPolygon(polygon, {50, 50}, 20);
  ASSERT_GE(projected.size(), 4u);
  int left = 1000, right = -1000, top = 1000, bottom = -1000;
  for (const auto &p : projected) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  EXPECT_NEAR(left, 30, 1);
  EXPECT_NEAR(right, 70, 1);
  /* north is up, and the box is flatter than wide */
  EXPECT_LT(bottom - top, right - left);
  EXPECT_GT(top, 30);

  AirspaceRendererSettings settings;
  settings.SetDefaults();
  auto typed = Circle("T", AirspaceClass::CLASSD, AirspaceClass::CTR);
  settings.classes[unsigned(AirspaceClass::CTR)].display = true;
  EXPECT_EQ(AirspacePreview::GetEntryIndex(*typed, settings), unsigned(AirspaceClass::CTR));
  settings.classes[unsigned(AirspaceClass::CTR)].display = false;
  EXPECT_EQ(AirspacePreview::GetEntryIndex(*typed, settings), unsigned(AirspaceClass::CLASSD));
}
