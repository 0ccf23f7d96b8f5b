#include "Forms/Entry/DigitColumns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

const char *const DEG = "\xc2\xb0";

std::string
Deg(const char *before, const char *after)
{
  return std::string(before) + DEG + after;
}

} // namespace

/* One table: a layout, a start, an action, what the columns show. */
TEST(DigitColumns, Table)
{
  struct Case {
    const char *name;
    std::function<void(DigitColumns &)> run;
    std::string shown;
  } const cases[] = {
    {"time carry wraps the hour", [](DigitColumns &d) {
       d.CreateTime(); d.SetTime(23 * 60 + 59); d.Increment(3);
     }, "00:00"},
    {"time borrow", [](DigitColumns &d) {
       d.CreateTime(); d.SetTime(0); d.Decrement(3);
     }, "23:59"},
    {"day stays at 31", [](DigitColumns &d) {
       d.CreateDate(); d.SetDate({2024, 12, 31}); d.Increment(4);
     }, "2024:12:31"},
    {"month stays at 01", [](DigitColumns &d) {
       d.CreateDate(); d.SetDate({2024, 1, 15}); d.Decrement(2);
     }, "2024:01:15"},
    {"signed drops digits that do not fit", [](DigitColumns &d) {
       d.CreateSigned(3, 0); d.SetValue(123); d.SetValue(-4567);
     }, "-567"},
    {"unsigned takes a negative as 0", [](DigitColumns &d) {
       d.CreateUnsigned(3, 0); d.SetValue(-5);
     }, "000"},
    {"decimals are cleared", [](DigitColumns &d) {
       d.CreateUnsigned(4, 2); d.SetValue(12.9);
     }, "12.00"},
    {"47.999999 in DDMMSS rounds up", [](DigitColumns &d) {
       d.CreateLatitude(CoordinateFormat::DDMMSS);
       d.SetLatitude(Angle::Degrees(47.999999), CoordinateFormat::DDMMSS);
     }, Deg("N48", "00'00\"")},
    {"south in DDMM.mmm", [](DigitColumns &d) {
       d.CreateLatitude(CoordinateFormat::DDMM_MMM);
       d.SetLatitude(Angle::Degrees(-12.5), CoordinateFormat::DDMM_MMM);
     }, Deg("S12", "30.000'")},
    {"west longitude in DD.ddddd", [](DigitColumns &d) {
       d.CreateLongitude(CoordinateFormat::DD_DDDDD);
       d.SetLongitude(Angle::Degrees(-123.45678), CoordinateFormat::DD_DDDDD);
     }, Deg("W123.45678", "")},
    {"clear blanks the columns", [](DigitColumns &d) {
       d.CreateDate(); d.SetDate({2020, 5, 6}); d.SetInvalid();
      }, " : : "},
    {"clear then a date stays blank", [](DigitColumns &d) {
       d.CreateDate(); d.SetInvalid(); d.SetDate({2020, 5, 6});
      }, " : : "},
    {"a step shows the stored digits", [](DigitColumns &d) {
       d.CreateDate(); d.SetDate({2020, 5, 6}); d.SetInvalid();
       d.Increment(4);
     }, "2020:05:07"},
    /* the year column holds 1900..2099: clamped, not wrapped */
    {"2200 clamps to 2099", [](DigitColumns &d) {
       d.CreateDate(); d.SetDate({2200, 3, 1});
     }, "2099:03:01"},
    {"1850 clamps to 1900", [](DigitColumns &d) {
       d.CreateDate(); d.SetDate({1850, 3, 1});
     }, "1900:03:01"},
  };

  for (const auto &c : cases) {
    DigitColumns d;
    c.run(d);
    EXPECT_EQ(d.ToString(), c.shown) << c.name;
  }
}

TEST(DigitColumns, ReadBack)
{
  DigitColumns d;
  d.CreateSigned(4, 0);
  d.SetValue(-42);
  EXPECT_TRUE(d.IsNegative());
  EXPECT_EQ(d.GetIntegerValue(), -42);

  d.CreateUnsigned(5, 2);
  EXPECT_EQ(d.cursor, 2u);              // last digit before the point
  d.Increment(5);
  d.Increment(5);
  EXPECT_NEAR(d.GetValue(), 0.02, 1e-9);

  d.CreateAngle();
  d.SetAngle(Angle::Degrees(359.6));    // rounds to 360, shown as 000
  EXPECT_EQ(d.ToString(), Deg("000", ""));
  d.SetAngle(Angle::Degrees(275));
  EXPECT_NEAR(d.GetAngle().Degrees(), 275, 1e-9);

  d.CreateTime();
  d.SetTime(0xFFFF);
  EXPECT_FALSE(d.valid);
  EXPECT_EQ(d.GetTime(), 0xFFFFu);
  d.SetTime(13 * 60 + 7);
  EXPECT_EQ(d.GetTime(), 13u * 60 + 7);

  for (auto format : {CoordinateFormat::DDMMSS, CoordinateFormat::DDMMSS_S,
                      CoordinateFormat::DDMM_MMM, CoordinateFormat::DD_DDDDD}) {
    d.CreateLongitude(format);
    d.SetLongitude(Angle::Degrees(-7.25), format);
    EXPECT_NEAR(d.GetLongitude(format).Degrees(), -7.25, 1e-4)
      << unsigned(format);
  }
}

TEST(DigitColumns, InvalidValuesNeverLeave)
{
  DigitColumns d;

  /* 31 February: the day is clamped to the month on read-back */
  d.CreateDate();
  d.SetDate({2023, 2, 28});
  for (int i = 0; i < 5; ++i)
    d.Increment(4);
  EXPECT_EQ(d.ToString(), "2023:02:31");
  const BrokenDate date = d.GetDate();
  EXPECT_EQ(date.year, 2023);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day, 28);

  d.SetDate({2024, 2, 31});
  EXPECT_EQ(d.GetDate().day, 29);       // leap year

  d.SetInvalid();
  EXPECT_EQ(d.GetDate().year, 0);

  /* 99° latitude and 189° longitude can be stepped to, never read back */
  d.CreateLatitude(CoordinateFormat::DDMMSS);
  d.SetLatitude(Angle::Degrees(89.5), CoordinateFormat::DDMMSS);
  d.Increment(2);                         // 89 -> 90 -> carry
  d.Increment(1);
  d.Increment(1);
  d.Decrement(0);                         // south
  EXPECT_LE(std::fabs(d.GetLatitude(CoordinateFormat::DDMMSS).Degrees()),
            90.);
  EXPECT_LT(d.GetLatitude(CoordinateFormat::DDMMSS).Degrees(), 0);

  d.CreateLongitude(CoordinateFormat::DDMMSS);
  d.SetLongitude(Angle::Degrees(179.9), CoordinateFormat::DDMMSS);
  d.Increment(1);
  EXPECT_EQ(d.ToString().substr(0, 4), "E189");
  EXPECT_NEAR(d.GetLongitude(CoordinateFormat::DDMMSS).Degrees(), 180., 1e-9);

  /* not valid: the invalid-position marker */
  d.SetInvalid();
  EXPECT_GT(d.GetLongitude(CoordinateFormat::DDMMSS).Radians(), 6.28);
}

TEST(DigitColumns, CursorMoves)
{
  DigitColumns d;
  d.CreateTime();
  EXPECT_EQ(d.NextEditable(0), 2u);     // over the colon
  EXPECT_EQ(d.NextEditable(3), 3u);     // none after
  EXPECT_EQ(d.PreviousEditable(2), 0u);
  EXPECT_EQ(d.PreviousEditable(0), 0u);
}
