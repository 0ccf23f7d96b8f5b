#include "Fixtures.hpp"
#include "RecordingReplay/IgcReplay.hpp"
#include "Recording/IGC/IGCFix.hpp"
#include "Foundation/IO/FileLineReader.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ReplayTest;

namespace {

/** The valid B records of a file as the line parsers see them. */
std::vector<IGCFix>
ValidFixes(const std::string &path)
{
  std::vector<IGCFix> fixes;
  FileLineReaderA reader{Path(path.c_str())};
  IGCExtensions extensions;
  const char *line;
  while ((line = reader.ReadLine()) != nullptr) {
    IGCFix fix;
    if (line[0] == 'I')
      IGCParseExtensions(line, extensions);
    else if (IGCParseFix(line, extensions, fix) && fix.gps_valid)
      fixes.push_back(fix);
  }
  return fixes;
}

std::vector<NMEAInfo>
Play(const std::string &path)
{
  IgcReplay replay{Path(path.c_str())};
  NMEAInfo record;
  record.Reset();
  std::vector<NMEAInfo> records;
  while (replay.Update(record))
    records.push_back(record);
  return records;
}

} // namespace

TEST(IgcReplay, EveryFilePlaysToItsEnd)
{
  unsigned files = 0;
  for (const auto &entry :
         std::filesystem::directory_iterator(ZEPLOR_SHARED_DATA_DIR "/igc")) {
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    ++files;

    const auto fixes = ValidFixes(path);
    const auto records = Play(path);
    ASSERT_EQ(records.size(), fixes.size());
    if (fixes.empty())
      continue;

    const NMEAInfo &last = records.back();
    EXPECT_DOUBLE_EQ(last.time, fixes.back().TimeOfDay());
    EXPECT_NEAR(last.location.latitude.Degrees(),
                fixes.back().location.latitude.Degrees(), 1e-9);
    EXPECT_TRUE(last.gps.replay);
    EXPECT_FALSE(last.gps.real);
  }
  EXPECT_GE(files, 6u);
}

TEST(IgcReplay, AFileCutMidLinePlaysUpToTheCut)
{
  const std::string source = ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC";
  const std::string text = ReadFile(source);
  const auto fixes = ValidFixes(source);
  ASSERT_GT(fixes.size(), 5000u);

  /* killed while writing the 5001st B record */
  std::size_t cut = 0;
  unsigned b = 0;
  for (std::size_t pos = 0; pos < text.size(); pos = text.find('\n', pos) + 1) {
    if (text[pos] == 'B' && ++b == 5001) {
      cut = pos + 20;
      break;
    }
  }
  ASSERT_GT(cut, 0u);

  TempDir dir{"igc-cut"};
  const auto path = (dir / "cut.igc").string();
  WriteFile(path, text.substr(0, cut));

  const auto records = Play(path);
  ASSERT_FALSE(records.empty());
  const auto whole = ValidFixes(path);
  EXPECT_EQ(records.size(), whole.size());
  EXPECT_LE(records.size(), 5000u);
  EXPECT_GT(records.size(), 4900u);
  EXPECT_DOUBLE_EQ(records.back().time, whole.back().TimeOfDay());
}

TEST(IgcReplay, RecordValues)
{
  TempDir dir{"igc"};
  const auto path = (dir / "x.igc").string();
  WriteFile(path, "AXXXABC\nHFDTE040516\nI033638TAS3941IAS4245ENL\n" +
            BRecord(36000, 47, 8, 1000, 1050, 'V', "100") +
            BRecord(36001, 47, 8, 1000, 1050, 'A', "100") +
            BRecord(36002, 47, 8, 1000, 1050, 'A', "100090") +
            BRecord(36003, 47, 8, 0, 0, 'A', "1000900123"));

  const auto records = Play(path);
  ASSERT_EQ(records.size(), 3u);

  /* the 'V' fix is not replayed */
  const NMEAInfo &tas = records[0];
  EXPECT_DOUBLE_EQ(tas.time, 36001);
  EXPECT_EQ(tas.date_time_utc.year, 2016u);
  EXPECT_DOUBLE_EQ(tas.baro_altitude, 1000);
  EXPECT_DOUBLE_EQ(tas.pressure_altitude, 1000);
  /* TAS alone: at the barometric altitude, so the IAS is lower */
  ASSERT_TRUE(tas.airspeed_available);
  EXPECT_NEAR(tas.true_airspeed, 100 / 3.6, 1e-9);
  EXPECT_LT(tas.indicated_airspeed, tas.true_airspeed * 0.97);

  /* both: taken as they are */
  EXPECT_NEAR(records[1].true_airspeed, 100 / 3.6, 1e-9);
  EXPECT_NEAR(records[1].indicated_airspeed, 90 / 3.6, 1e-9);
  EXPECT_TRUE(records[1].airspeed_real);

  /* zero altitudes are none */
  EXPECT_FALSE(records[2].baro_altitude_available);
  EXPECT_FALSE(records[2].pressure_altitude_available);
  EXPECT_FALSE(records[2].gps_altitude_available);
  EXPECT_TRUE(records[2].engine_noise_level_available);
  EXPECT_EQ(records[2].engine_noise_level, 123u);
}
