#include "Recording/IGC/IGCFix.hpp"
#include "Foundation/Geo/Geoid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(IgcDateRecord, Forms)
{
  struct Case {
    const char *line;
    bool ok;
    unsigned year, month, day;
  } const cases[] = {
    {"HFDTE040516", true, 2016, 5, 4},
    {"HFDTEDATE:311299", true, 1999, 12, 31},
    {"HFDTEDATE311289", true, 2089, 12, 31},
    {"HFDTE:010190,01", true, 1990, 1, 1},
    {"HFDTE010100", true, 2000, 1, 1},
    {"HFDTE321299", false, 0, 0, 0},   /* day 32 */
    {"HFDTE011399", false, 0, 0, 0},   /* month 13 */
    {"HFDTE01019", false, 0, 0, 0},    /* five digits */
    {"HFDTE0101999", false, 0, 0, 0},  /* seven digits */
    {"HFDTM100DATUM:WGS-1984", false, 0, 0, 0},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    BrokenDate date = BrokenDate::Invalid();
    ASSERT_EQ(IGCParseDateRecord(c.line, date), c.ok);
    if (c.ok) {
      EXPECT_EQ(date.year, c.year);
      EXPECT_EQ(date.month, c.month);
      EXPECT_EQ(date.day, c.day);
    }
  }
}

TEST(IgcExtensions, ParsedAndRejected)
{
  IGCExtensions e;
  ASSERT_TRUE(IGCParseExtensions("I033638FXA3940SIU4143ENL", e));
  ASSERT_EQ(e.count, 3u);
  EXPECT_EQ(e.extensions[2].start, 41u);
  EXPECT_EQ(e.extensions[2].finish, 43u);
  EXPECT_STREQ(e.extensions[2].code, "ENL");

  /* each failure empties the list */
  for (const char *bad : {"I023638FXA", "I010738FXA", "I013635FXA", "I013638F!A",
                          "I013638F-A", "I17"}) {
    SCOPED_TRACE(bad);
    ASSERT_TRUE(IGCParseExtensions("I013638FXA", e));
    EXPECT_FALSE(IGCParseExtensions(bad, e));
    EXPECT_EQ(e.count, 0u);
  }

  std::string seventeen = "I17";
  for (unsigned i = 0; i < 17; ++i)
    seventeen += "3638FXA";
  EXPECT_FALSE(IGCParseExtensions(seventeen, e));
}

TEST(IgcFix, RecordFields)
{
  IGCExtensions e;
  ASSERT_TRUE(IGCParseExtensions("I063638FXA3940SIU4143ENL4446GSP4749TAS5053TRT", e));

  IGCFix fix;
  ASSERT_TRUE(IGCParseFix("B0810425049315N00610899EA-00480023000208009104085 123",
                          e, fix));
  EXPECT_EQ(fix.TimeOfDay(), 8u * 3600 + 10 * 60 + 42);
  EXPECT_NEAR(fix.location.latitude.Degrees(), 50 + 49.315 / 60, 1e-9);
  EXPECT_NEAR(fix.location.longitude.Degrees(), 6 + 10.899 / 60, 1e-9);
  EXPECT_TRUE(fix.gps_valid);
  EXPECT_EQ(fix.pressure_altitude, -48);
  EXPECT_TRUE(fix.ellipsoid_valid);
  EXPECT_EQ(fix.ellipsoid_altitude, 230);
  EXPECT_EQ(fix.gps_altitude,
            230 - int(std::lround(GetGeoidSeparation(fix.location))));
  EXPECT_EQ(fix.siu, 8);
  EXPECT_EQ(fix.enl, 9);
  EXPECT_EQ(fix.gsp, 104);
  EXPECT_EQ(fix.tas, 85);
  /* " 123" holds a blank: not a number */
  EXPECT_EQ(fix.trt, -1);
  EXPECT_EQ(fix.ias, -1);

  /* extensions past the end of a short line stay absent */
  ASSERT_TRUE(IGCParseFix("B0810425049315S00610899WV000480023000202", e, fix));
  EXPECT_FALSE(fix.gps_valid);
  EXPECT_LT(fix.location.latitude.Degrees(), 0);
  EXPECT_LT(fix.location.longitude.Degrees(), 0);
  EXPECT_EQ(fix.siu, 2);
  EXPECT_EQ(fix.enl, -1);
  EXPECT_EQ(fix.gsp, -1);
}

TEST(IgcFix, MalformedRecordsAreRefused)
{
  const IGCExtensions none{};
  for (const char *bad : {
      "B0810425049315N00610899EA000480023",    /* 34 characters */
      "B2410425049315N00610899EA0004800230",   /* hour 24 */
      "B0860425049315N00610899EA0004800230",   /* minute 60 */
      "B0810425049315X00610899EA0004800230",   /* hemisphere */
      "B0810429049315N00610899EA0004800230",   /* 90 degrees latitude */
      "B0810425049315N00610899EX0004800230",   /* validity */
      "B0810425049315N00610899EA00048002-0",   /* altitude */
      "C0810425049315N00610899EA0004800230",
    }) {
    SCOPED_TRACE(bad);
    IGCFix fix;
    EXPECT_FALSE(IGCParseFix(bad, none, fix));
    EXPECT_FALSE(fix.IsTimePlausible());
  }
}
