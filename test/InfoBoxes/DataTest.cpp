#include "InfoBoxes/Data.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Units/UnitSetting.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

std::string
S(const InfoBoxData::Text &t)
{
  return std::string(std::string_view(t));
}

/* the user's units for one test */
class ScopedUnits {
  UnitSetting old = Units::GetUserUnits();

public:
  explicit ScopedUnits(const UnitSetting &u) { Units::SetUserUnits(u); }
  ~ScopedUnits() { Units::SetUserUnits(old); }
};

} // namespace

TEST(InfoBoxData, TextsAreCutAtWholeCharacters)
{
  InfoBoxData data;
  data.ClearAll();

  const std::string forty(40, 'x');
  data.SetTitle(forty);
  EXPECT_EQ(S(data.title), forty.substr(0, 31));

  /* "ö" at bytes 31 and 32 would be split: the title keeps 30 bytes */
  const std::string split = std::string(30, 'a') + "\xc3\xb6" + "bcd";
  data.SetTitle(split);
  EXPECT_EQ(S(data.title), std::string(30, 'a'));

  /* the same through the formatting setters */
  data.FmtComment("{}{}", std::string(30, 'c'), "\xe2\x82\xac");
  EXPECT_EQ(S(data.comment), std::string(30, 'c'));
  data.FmtValue("{}", forty);
  EXPECT_EQ(S(data.value), forty.substr(0, 31));

  /* a character that fits whole is kept */
  data.SetComment(std::string(29, 'a') + "\xc3\xb6");
  EXPECT_EQ(data.comment.length(), 31u);
}

TEST(InfoBoxData, TimeTwoLines)
{
  struct Case { double seconds; const char *value, *comment; };
  const Case cases[] = {
    {3725, "01:02", "05"},
    {125, "02'05", ""},
    {-125, "-02'05", ""},
    {-3725, "-01:02", "05"},
    {0, "00'00", ""},
    {59.9, "00'59", ""},
    {86399, "23:59", "59"},
    {86400, ">24h", ""},
    {90000, ">24h", ""},
    {-86399, "-23:59", "59"},
    {-90000, "<-24h", ""},
    {1e12, ">24h", ""},
    {-1e12, "<-24h", ""},
  };

  for (const auto &c : cases) {
    InfoBoxData data;
    data.ClearAll();
    data.SetComment("old");
    data.SetValueFromTimeTwoLines(c.seconds);
    EXPECT_EQ(S(data.value), c.value) << c.seconds;
    EXPECT_EQ(S(data.comment), c.comment) << c.seconds;
  }

  InfoBoxData data;
  data.SetValueFromTimeTwoLines(3725);
  EXPECT_EQ(S(data.value), "01:02");
}

TEST(InfoBoxData, NumberSetters)
{
  struct Case { double ratio; const char *text; };
  for (const auto &c : {Case{45.26, "45.3"}, Case{99.96, "100.0"},
                        Case{150.2, "150"}, Case{-45.26, "-45.3"},
                        Case{-150.2, "-150"}}) {
    InfoBoxData data;
    data.SetValueFromGlideRatio(c.ratio);
    EXPECT_EQ(S(data.value), c.text) << c.ratio;
    EXPECT_EQ(data.value_unit, Unit::GRADIENT);
  }

  InfoBoxData data;
  data.SetValueFromPercent(99.9);
  EXPECT_EQ(S(data.value), "99");
  EXPECT_EQ(data.value_unit, Unit::PERCENT);
  data.SetCommentFromPercent(50.7);
  EXPECT_EQ(S(data.comment), "50 %");
  data.SetValueFromPercent(-0.5);
  EXPECT_EQ(S(data.value), "0");

  data.SetValueFromVoltage(12.345);
  EXPECT_EQ(S(data.value), "12.3");
  EXPECT_EQ(data.value_unit, Unit::VOLT);

  data.SetValueFromBearing(Angle::Degrees(359.7));
  EXPECT_EQ(S(data.value), "360°");
  data.SetValueFromBearingDifference(Angle::Degrees(-20));
  EXPECT_EQ(S(data.value), "«20°");
  data.SetCommentFromBearingDifference(Angle::Degrees(20));
  EXPECT_EQ(S(data.comment), "20°»");
}

TEST(InfoBoxData, UnitSetters)
{
  UnitSetting units = Units::GetUserUnits();
  units.vertical_speed_unit = Unit::METER_PER_SECOND;
  units.altitude_unit = Unit::METER;
  ScopedUnits scoped(units);

  InfoBoxData data;
  data.SetValueFromVerticalSpeed(1.5);
  EXPECT_EQ(S(data.value), "1.5");
  EXPECT_EQ(data.value_unit, Unit::METER_PER_SECOND);
  data.SetValueFromVerticalSpeed(-1.5);
  EXPECT_EQ(S(data.value), "-1.5");

  data.SetValueFromAltitude(1234);
  EXPECT_EQ(S(data.value), "1234");
  EXPECT_EQ(data.value_unit, Unit::METER);

  /* the alternate altitude is in the other one of metres and feet */
  data.SetCommentFromAlternateAltitude(1000);
  EXPECT_EQ(S(data.comment), "3281 ft");
  units.altitude_unit = Unit::FEET;
  Units::SetUserUnits(units);
  data.SetCommentFromAlternateAltitude(1000);
  EXPECT_EQ(S(data.comment), "1000 m");
}

TEST(InfoBoxData, ClearAndInvalid)
{
  InfoBoxData data;
  data.ClearAll();
  data.SetTitle("Title");
  data.SetValue("12", Unit::KNOTS);
  data.SetComment("c");
  data.SetAllColors(InfoBoxData::RED);
  data.custom = 7;
  data.content_serial = 3;

  data.SetValueInvalid();
  EXPECT_EQ(S(data.value), "---");
  EXPECT_EQ(data.value_color, 0);
  EXPECT_EQ(data.value_unit, Unit::UNDEFINED);
  /* the other lines keep their colour */
  EXPECT_EQ(data.title_color, InfoBoxData::RED);
  EXPECT_EQ(data.comment_color, InfoBoxData::RED);

  data.Clear();
  EXPECT_EQ(data.custom, 0u);
  EXPECT_EQ(data.title_color, 0);
  EXPECT_EQ(data.comment_color, 0);
  EXPECT_EQ(S(data.comment), "");
  EXPECT_EQ(S(data.value), "---");
  EXPECT_EQ(S(data.title), "Title");
  EXPECT_EQ(data.content_serial, 3u);

  data.ClearAll();
  EXPECT_EQ(S(data.title), "");

  /* the comparisons see colour and unit changes */
  InfoBoxData a, b;
  a.ClearAll();
  b = a;
  EXPECT_TRUE(a.CompareValue(b));
  b.value_unit = Unit::KNOTS;
  EXPECT_FALSE(a.CompareValue(b));
  b = a;
  b.title_color = InfoBoxData::BLUE;
  EXPECT_FALSE(a.CompareTitle(b));
  b = a;
  b.comment_color = InfoBoxData::GREEN;
  EXPECT_FALSE(a.CompareComment(b));
}

TEST(InfoBoxData, NoReadingFromANonFiniteNumber)
{
  using Setter = void (*)(InfoBoxData &, double);
  struct Case { const char *name; Setter set; bool comment; };
  const Case cases[] = {
    {"altitude", [](InfoBoxData &d, double v) { d.SetValueFromAltitude(v); }, false},
    {"arrival", [](InfoBoxData &d, double v) { d.SetValueFromArrival(v); }, false},
    {"distance", [](InfoBoxData &d, double v) { d.SetValueFromDistance(v); }, false},
    {"speed", [](InfoBoxData &d, double v) { d.SetValueFromSpeed(v); }, false},
    {"task speed", [](InfoBoxData &d, double v) { d.SetValueFromTaskSpeed(v); }, false},
    {"vertical speed", [](InfoBoxData &d, double v) { d.SetValueFromVerticalSpeed(v); }, false},
    {"percent", [](InfoBoxData &d, double v) { d.SetValueFromPercent(v); }, false},
    {"voltage", [](InfoBoxData &d, double v) { d.SetValueFromVoltage(v); }, false},
    {"glide ratio", [](InfoBoxData &d, double v) { d.SetValueFromGlideRatio(v); }, false},
    {"alternate altitude", [](InfoBoxData &d, double v) { d.SetCommentFromAlternateAltitude(v); }, true},
    {"distance comment", [](InfoBoxData &d, double v) { d.SetCommentFromDistance(v); }, true},
    {"speed comment", [](InfoBoxData &d, double v) { d.SetCommentFromSpeed(v); }, true},
    {"task speed comment", [](InfoBoxData &d, double v) { d.SetCommentFromTaskSpeed(v); }, true},
    {"vertical speed comment", [](InfoBoxData &d, double v) { d.SetCommentFromVerticalSpeed(v); }, true},
    {"percent comment", [](InfoBoxData &d, double v) { d.SetCommentFromPercent(v); }, true},
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf};

  for (const auto &c : cases) {
    for (double v : values) {
      SCOPED_TRACE(testing::Message() << c.name << " " << v);
      InfoBoxData data;
      data.ClearAll();
      data.SetValue("1234", Unit::METER);
      data.value_color = InfoBoxData::RED;
      data.SetComment("4049 ft");
      c.set(data, v);
      if (c.comment) {
        EXPECT_EQ(S(data.comment), "");
        EXPECT_EQ(S(data.value), "1234");
      } else {
        EXPECT_EQ(S(data.value), "---");
        EXPECT_EQ(data.value_unit, Unit::UNDEFINED);
        EXPECT_EQ(data.value_color, InfoBoxData::DEFAULT);
      }
    }
  }

  /* a finite altitude still reads */
  InfoBoxData data;
  data.SetValueFromAltitude(1234.4);
  EXPECT_EQ(S(data.value).find_first_not_of("0123456789"), std::string::npos);
}
