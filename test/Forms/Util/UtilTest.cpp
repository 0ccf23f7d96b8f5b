#include "Forms/Util/DrawingUtil.hpp"
#include "Forms/Util/FormatUtil.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

TEST(FormsUtil, PointScale)
{
  const struct {
    int v;
    unsigned scale;
    int expected;
  } cases[] = {
    {-3, 1536, -4},
    {3, 1536, 4},
    {0, 1536, 0},
    {-1, 1024, -1},
    {10, 1365, 13},
    {-10, 1365, -13},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Layout::PtScaleSigned(c.v, c.scale), c.expected)
      << c.v << " at " << c.scale;

  EXPECT_EQ(Layout::PtScale(3, 1536), 4u);
  /* a 32-bit product */
  EXPECT_EQ(Layout::PtScale(0x100000u, 0x1000u), 0u);

  const unsigned saved = Layout::pt_scale;
  Layout::pt_scale = 1536;
  EXPECT_EQ(Layout::PtScaleSigned(-3), -4);
  EXPECT_EQ(Layout::PtScale(3u), 4u);
  Layout::pt_scale = saved;
}

TEST(FormsUtil, DegreesMinutes1000)
{
  const struct {
    double degrees;
    unsigned whole, minutes1000;
    bool negative;
  } cases[] = {
    {47.5, 47, 30000, false},
    {-0.25 * 180 / std::numbers::pi, 14, 19436, true},
    {0, 0, 0, false},
    {179.999, 179, 59940, false},
  };

  for (const auto &c : cases) {
    DegreesMinutes1000 d;
    d.Set(c.degrees * std::numbers::pi / 180);
    EXPECT_EQ(d.GetDegrees(), c.whole) << c.degrees;
    EXPECT_NEAR(d.GetMinutes1000(), c.minutes1000, 1) << c.degrees;
    EXPECT_EQ(d.IsNegative(), c.negative) << c.degrees;
  }

  /* little-endian on every machine; the other flag bits are kept */
  DegreesMinutes1000 d;
  d.bytes[3] = 0x80;
  d.Set(47.5 * std::numbers::pi / 180);
  EXPECT_EQ(d.bytes[0], 30000 & 0xff);
  EXPECT_EQ(d.bytes[1], 30000 >> 8);
  EXPECT_EQ(d.bytes[3], 0x80);
  d.Set(-0.25);
  EXPECT_EQ(d.bytes[3], 0x81);
}

TEST(FormsUtil, TimeZoneNameAndCoordinates)
{
  EXPECT_EQ(GetTimeZoneName(nullptr), "UTC");
  EXPECT_EQ(GetTimeZoneName(""), "UTC");
  EXPECT_EQ(GetTimeZoneName("Europe/Berlin"), "Europe/Berlin");

  const CoordinateFormat saved = GetUserCoordinateFormat();
  char a[32], b[32];
  for (CoordinateFormat f : {CoordinateFormat::DDMMSS,
                             CoordinateFormat::DD_DDDDD}) {
    SetUserCoordinateFormat(f);
    const Angle lat = Angle::Degrees(47.5), lon = Angle::Degrees(-8.25);
    ASSERT_TRUE(FormatUserLatitude(lat, a, sizeof(a)));
    ASSERT_TRUE(FormatLatitude(lat, b, sizeof(b), f));
    EXPECT_STREQ(a, b);
    ASSERT_TRUE(FormatUserLongitude(lon, a, sizeof(a)));
    ASSERT_TRUE(FormatLongitude(lon, b, sizeof(b), f));
    EXPECT_STREQ(a, b);
  }
  SetUserCoordinateFormat(saved);
}

TEST(FormsUtil, ParentClientRect)
{
  UiTest::Driver ui;
  PanelControl panel(ui.GetMainWindow(), {20, 30, 220, 130});
  PanelControl child(panel, {5, 5, 50, 50});
  EXPECT_EQ(GetParentClientRect(child), (PixelRect{0, 0, 200, 100}));
  EXPECT_EQ(GetParentClientRect(panel), (PixelRect{0, 0, 640, 480}));
}

TEST(FormatCountsText, CountsCutAndFormats)
{
  char buffer[128];

  FormatCountsText(buffer, "%u files, %d errors", 12, -1);
  EXPECT_STREQ(buffer, "12 files, -1 errors");

  /* 120 bytes of text, then "é" from byte 126: the cut at 127 bytes
     ends on a whole character */
  std::string format(120, 'x');
  format += "%u\xc3\xa9\xc3\xa9%d";
  FormatCountsText(buffer, format.c_str(), 123456, 7);
  EXPECT_EQ(std::strlen(buffer), 126u);
  EXPECT_EQ(std::string{buffer}, std::string(120, 'x') + "123456");
  EXPECT_TRUE(ValidateUTF8(buffer));

  /* exactly 127 bytes fit */
  format = std::string(125, 'y') + "%u";
  FormatCountsText(buffer, format.c_str(), 42, 0);
  EXPECT_EQ(std::strlen(buffer), 127u);

  /* a format (from a user's catalogue) that would read anything but
     two integers is not used */
  const struct {
    const char *format;
    const char *expected;
  } cases[] = {
    {"%s files", "3 -4"},
    {"%u %d %d", "3 -4"},
    {"%n", "3 -4"},
    {"%lu", "3 -4"},
    {"%*d", "3 -4"},
    {"%", "3 -4"},
    {"%05u%%, %+d", "00003%, -4"},
    {"%x", "3"},
    {"none", "none"},
  };
  for (const auto &c : cases) {
    FormatCountsText(buffer, c.format, 3, -4);
    EXPECT_STREQ(buffer, c.expected) << c.format;
  }
  FormatCountsText(buffer, nullptr, 3, -4);
  EXPECT_STREQ(buffer, "3 -4");
}
