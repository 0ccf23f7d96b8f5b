#include "LoggerTestUtil.hpp"
#include "support/IgcChecker.hpp"
#include "RecordingLogger/IGCWriter.hpp"
#include "Recording/IGC/GRecord.hpp"

#include <gtest/gtest.h>

using namespace LoggerTest;

namespace {

std::filesystem::path
Write(const std::string &name, bool simulated, const std::string &pilot,
      bool sign, auto &&body)
{
  /* a directory per file: the tests run in parallel processes */
  const auto path = FreshDirectory("writer-" + name) / name;
  IGCWriter w(path.c_str());
  w.WriteHeader(BrokenDate(2024, 7, 3), pilot, "Co", "ASK 21", "D-1234",
                "XY", "ABC", "Internal GPS", simulated);
  body(w);
  w.Flush();
  if (sign) {
    w.Sign();
    w.Flush();
  }
  return path;
}

} // namespace

TEST(IGCWriter, HeaderOrderAndCleaning)
{
  const auto path = Write("header.igc", false, "Anna!$*\\^~\x01\xc3\xa9 M", true,
                          [](IGCWriter &) {});
  const auto lines = ReadLines(path);
  const std::vector<std::string> expected = {
    "AZPLABC", "HFDTE030724", "HFFXA050", "HFPLTPILOTINCHARGE:Anna M",
    "HFCM2CREW2:Co", "HFGTYGLIDERTYPE:ASK 21", "HFGIDGLIDERID:D-1234",
    "HFCIDCOMPETITIONID:XY", "HFFTYFRTYPE:ZEPLOR,ZEPLOR Linux 1.0",
    "HFGPS:Internal GPS", "HFDTM100DATUM:WGS-1984", "I023638FXA3940SIU",
  };
  ASSERT_GE(lines.size(), expected.size() + 8);
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(lines[i], expected[i]);
  EXPECT_EQ(Records(lines, 'G').size(), 8u);
  EXPECT_EQ(IgcChecker::CheckFile(path), std::vector<std::string>{});
  GRecord g;
  EXPECT_NO_THROW(g.VerifyGRecordInFile(path.c_str()));

  /* simulated: no FXA line; a 300-character name is cut at 255 */
  const auto sim = ReadLines(Write("sim.igc", true, std::string(300, 'p'), false,
                                   [](IGCWriter &) {}));
  EXPECT_EQ(sim[2].rfind("HFPLT", 0), 0u);
  EXPECT_EQ(sim[2].size(), 255u);
  EXPECT_TRUE(Records(sim, 'G').empty());
}

TEST(IGCWriter, DeclarationAndRecords)
{
  const auto path = Write("records.igc", false, "P", true, [](IGCWriter &w) {
    w.StartDeclaration(BrokenDateTime(2024, 7, 3, 9, 0, 0), 3);
    w.AddDeclaration(GeoPoint::FromDegrees(7.25, -45.5), "Start");
    w.AddDeclaration(GeoPoint::FromDegrees(8, 46), "tp one");
    w.AddDeclaration(GeoPoint::FromDegrees(7.25, -45.5), "Finish");
    w.EndDeclaration();

    /* no location before the first fix: nothing */
    NMEAInfo none = MakeFix(36000, HOME);
    none.location_available.Clear();
    EXPECT_FALSE(w.LogPoint(none));

    NMEAInfo b = MakeFix(36000, GeoPoint::FromDegrees(7.25, -45.5));
    b.baro_altitude = 123;
    b.ellipsoid_altitude = 135;
    b.ellipsoid_altitude_available.Update(b.clock);
    b.gps.hdop = 2;
    EXPECT_TRUE(w.LogPoint(b));

    NMEAInfo high = MakeFix(36001, HOME);
    high.baro_altitude = 123456;
    high.ellipsoid_altitude = -12000;
    high.ellipsoid_altitude_available.Update(high.clock);
    EXPECT_TRUE(w.LogPoint(high));

    /* a later record without location repeats the last one, 'V' */
    NMEAInfo lost = MakeFix(36002, HOME);
    lost.location_available.Clear();
    EXPECT_TRUE(w.LogPoint(lost));

    w.LogEvent(MakeFix(36003, HOME), "PEV");
    const int ids[12] = {3, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 22};
    w.LogFRecord(BrokenTime(10, 0, 4), ids);
    w.LogEmptyFRecord(BrokenTime(10, 0, 5));
    w.LoggerNote("hello $world");
    w.LogGPSSourceChange(BrokenTime(10, 0, 6), 'C', "FLARM");
  });

  const auto lines = ReadLines(path);
  const auto c = Records(lines, 'C');
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0], "C030724090000000000000001");
  EXPECT_EQ(c[1], "C0000000N00000000ETAKEOFF");
  EXPECT_EQ(c[3], "C4600000N00800000ETP ONE");
  EXPECT_EQ(c[5], "C0000000N00000000ELANDING");

  const auto b = Records(lines, 'B');
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0], "B1000004530000S00715000EA001230013503608");
  EXPECT_EQ(b[1].substr(24, 11), "A99999-9999");
  EXPECT_EQ(b[2].substr(7, 18), "4630000N00715000EV");
  EXPECT_EQ(Records(lines, 'E'), std::vector<std::string>{"E100003PEV"});
  EXPECT_EQ(Records(lines, 'F'),
            (std::vector<std::string>{"F100004031422", "F100005"}));
  EXPECT_EQ(Records(lines, 'L'),
            (std::vector<std::string>{"LPLThello world", "LZPL100006GPS:C FLARM"}));
  EXPECT_EQ(IgcChecker::CheckFile(path), std::vector<std::string>{});
  GRecord g;
  EXPECT_NO_THROW(g.VerifyGRecordInFile(path.c_str()));

  /* without turn points: no C records; implausible date: no time stamp */
  const auto plain = ReadLines(Write("plain.igc", false, "P", false, [](IGCWriter &) {}));
  EXPECT_TRUE(Records(plain, 'C').empty());
  const auto undated = ReadLines(Write("undated.igc", false, "P", false, [](IGCWriter &w) {
    w.StartDeclaration(BrokenDateTime::Invalid(), 2);
    w.EndDeclaration();
  }));
  EXPECT_EQ(Records(undated, 'C').front(), "C0000000N00000000ETAKEOFF");
}
