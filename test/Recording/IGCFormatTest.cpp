#include "Recording/IGC/IGCFormat.hpp"
#include "Recording/IGC/IGCFix.hpp"
#include "Recording/IGC/IGCDeclaration.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(IGCFormat, Locations)
{
  EXPECT_EQ(FormatIGCLocation(GeoPoint::FromDegrees(7.25, -45.5)),
            "4530000S00715000E");
  EXPECT_EQ(FormatIGCLocation(GeoPoint::FromDegrees(-122.5, 37.75)),
            "3745000N12230000W");
  /* 59.9999' rounds into the next degree, never to "60000" */
  EXPECT_EQ(FormatIGCLocation(GeoPoint::FromDegrees(10 + 59.9999 / 60,
                                                    45 + 59.9999 / 60)),
            "4600000N01100000E");

  /* what is written reads back to the same thousandth of a minute */
  const GeoPoint p = GeoPoint::FromDegrees(-3.123456, 51.987654);
  const auto back = ParseIGCLocation(FormatIGCLocation(p));
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->latitude.Degrees(), p.latitude.Degrees(), 1e-5);
  EXPECT_NEAR(back->longitude.Degrees(), p.longitude.Degrees(), 1e-5);
}

TEST(IGCFormat, FileNamesAndDeclaration)
{
  EXPECT_EQ(FormatIGCFilename(BrokenDate(2024, 7, 3), "ZPL", "ABC", 2),
            "2024-07-03-ZPL-ABC-02.igc");
  EXPECT_EQ(FormatIGCFilenameShort(BrokenDate(2024, 10, 31), 'Z', "ABC", 11),
            "4AVZABCB.igc");
  EXPECT_EQ(FormatIGCTaskTimestamp(BrokenDateTime(2024, 7, 3, 9, 8, 7), 4),
            "C030724090807000000000002");

  const std::string tp =
    FormatIGCTaskTurnPoint(GeoPoint::FromDegrees(7.25, -45.5),
                           "m\xc3\xbcnchen " + std::string(80, 'x'));
  EXPECT_EQ(tp.size(), 63u);
  EXPECT_EQ(tp.substr(0, 26), "C4530000S00715000EMNCHEN X");
}

TEST(IGCFormat, ARecords)
{
  struct Case {
    const char *line;
    bool ok;
    const char *manufacturer, *id;
    unsigned flight;
  } cases[] = {
    {"AABC12345", true, "ABC", "9IX", 0},
    {"AABCXYZ:3", true, "ABC", "XYZ", 3},
    {"AZPLABCFLIGHT:12", true, "ZPL", "ABC", 12},
    {"AXGD Flymaster F1, V1.21, S/N 3556", true, "XGD", " Fl", 0},
    {"AABC", false, "", "", 0},
    {"BABC12345", false, "", "", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    IGCHeader h;
    ASSERT_EQ(IGCParseHeader(c.line, h), c.ok);
    if (!c.ok)
      continue;
    EXPECT_STREQ(h.manufacturer, c.manufacturer);
    EXPECT_STREQ(h.id, c.id);
    EXPECT_EQ(h.flight, c.flight);
  }
}

TEST(IGCFormat, DateRecordCenturies)
{
  struct Case { const char *line; unsigned year; } cases[] = {
    {"HFDTE010199", 1999}, {"HFDTEDATE:010100", 2000},
    {"HFDTE:010189", 2089}, {"HFDTEDATE010124", 2024},
  };
  for (const auto &c : cases) {
    BrokenDate d;
    ASSERT_TRUE(IGCParseDateRecord(c.line, d)) << c.line;
    EXPECT_EQ(d.year, c.year) << c.line;
    EXPECT_EQ(d.month, 1u);
    EXPECT_EQ(d.day, 1u);
  }
}

TEST(IGCFormat, ReadMetaData)
{
  const auto dir = std::filesystem::path(::testing::TempDir()) / "igc-meta";
  std::filesystem::create_directories(dir);

  const auto good = dir / "good.igc";
  std::ofstream(good) << "AZPLXYZ:2\nHFDTE030724\nB...";
  IGCHeader h;
  BrokenDate d;
  ReadIGCMetaData(good.c_str(), h, d);
  EXPECT_STREQ(h.manufacturer, "ZPL");
  EXPECT_STREQ(h.id, "XYZ");
  EXPECT_EQ(h.flight, 2u);
  EXPECT_EQ(d, BrokenDate(2024, 7, 3));

  /* no date record, no file: today */
  const BrokenDate today = BrokenDateTime::NowUTC();
  const auto undated = dir / "undated.igc";
  std::ofstream(undated) << "AZPLXYZ\nHFPLTPILOT:x\n";
  ReadIGCMetaData(undated.c_str(), h, d);
  EXPECT_EQ(d, today);
  ReadIGCMetaData((dir / "missing.igc").c_str(), h, d);
  EXPECT_STREQ(h.manufacturer, "XXX");
  EXPECT_STREQ(h.id, "000");
  EXPECT_EQ(d, today);

  /* a damaged A record in a real file still gives its date */
  ReadIGCMetaData(ZEPLOR_SHARED_DATA_DIR "/igc/invalid_a_field.igc", h, d);
  EXPECT_EQ(d, BrokenDate(2019, 9, 16));
}
