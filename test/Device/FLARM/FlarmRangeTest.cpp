#include "Device/FLARM/FlarmRangeFile.hpp"
#include "FlarmTestUtil.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace FlarmTest;

namespace {

/* "sector INDEX TOTAL MAX" and the bins, with @p bins set at their
   indices and every other of the 104 bins 0 */
std::string
SectorLine(unsigned index, std::uint64_t total, std::uint64_t max_range,
           std::vector<std::pair<unsigned, std::uint64_t>> bins,
           unsigned n_bins = 104)
{
  std::vector<std::uint64_t> values(n_bins, 0);
  for (const auto &[i, v] : bins)
    values[i] = v;

  std::string line = "sector " + std::to_string(index) + " " +
    std::to_string(total) + " " + std::to_string(max_range);
  for (auto v : values)
    line += " " + std::to_string(v);
  return line;
}

FlarmRangeEstimate
Read(const std::string &text)
{
  FlarmRangeEstimate e{};
  WithReader(text, [&](BufferedReader &r) {
    ReadFlarmRangeText(r, e, "range.txt");
    return 0;
  });
  return e;
}

std::string
Write(const FlarmRangeEstimate &e)
{
  return Written([&](BufferedOutputStream &out) { WriteFlarmRangeText(out, e); });
}

} // namespace

TEST(FlarmRange, SectorChecks)
{
  const struct {
    const char *what;
    std::string line;
    bool kept;
  } cases[] = {
    {"1000 m: last bin 4", SectorLine(3, 0, 1000, {{0, 5}, {4, 1}}), true},
    {"1000 m with bin 3 last", SectorLine(3, 6, 1000, {{0, 5}, {3, 1}}), false},
    {"1249 m: bin 4", SectorLine(3, 1, 1249, {{4, 1}}), true},
    {"30 km: bin 103", SectorLine(0, 1, 30000, {{103, 1}}), true},
    {"30 km with bin 102 last", SectorLine(0, 1, 30000, {{102, 1}}), false},
    {"26 km: bin 103", SectorLine(0, 1, 26000, {{103, 2}}), true},
    {"no samples", SectorLine(0, 0, 0, {}), false},
    {"103 bins", SectorLine(0, 1, 0, {{0, 1}}, 103), false},
    {"index 19", SectorLine(19, 1, 0, {{0, 1}}), true},
    {"index 20", SectorLine(20, 1, 0, {{0, 1}}), false},
    {"negative bin", SectorLine(0, 1, 0, {{0, 1}}).replace(13, 1, "-1"), false},
    {"bin beyond 32 bits", SectorLine(0, 1, 0, {{0, 4294967296}}), false},
    {"sum beyond 32 bits", SectorLine(0, 1, 250, {{0, 4294967295}, {1, 1}}), false},
    {"range beyond 32 bits", SectorLine(0, 1, 4294967296, {{103, 1}}), false},
    {"text after the bins", SectorLine(0, 1, 0, {{0, 1}}) + " 7 junk", true},
    {"a word for a bin", SectorLine(0, 1, 0, {{0, 1}}).replace(13, 1, "x"), false},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const auto e = Read("# Zeplor FLARM range estimate\n" + c.line + "\n");
    unsigned non_empty = 0;
    for (const auto &s : e.sectors)
      non_empty += !s.IsEmpty();
    EXPECT_EQ(non_empty, c.kept ? 1u : 0u);
  }
}

TEST(FlarmRange, ReadFile)
{
  const auto e = Read("# Zeplor FLARM range estimate\n"
                      "period 1700000000 1700003600\n"
                      + SectorLine(2, 999, 1000, {{0, 5}, {4, 2}}) + "\n"
                      + SectorLine(20, 1, 0, {{0, 1}}) + "\n"
                      + SectorLine(5, 3, 500, {{2, 3}}, 103) + "\n"
                      "Sector 6 1 0 1\n"
                      + SectorLine(7, 1, 0, {{0, 1}}) + "\n"
                      + SectorLine(7, 2, 250, {{1, 4}}) + "\n");

  ASSERT_TRUE(e.period_start);
  EXPECT_EQ(e.period_start->time_since_epoch().count(), 1700000000);
  EXPECT_EQ(e.period_end->time_since_epoch().count(), 1700003600);

  /* the total is recomputed from the bins */
  EXPECT_EQ(e.sectors[2].total, 7u);
  EXPECT_EQ(e.sectors[2].max_range, 1000u);
  EXPECT_EQ(e.sectors[2].bins[4], 2u);
  EXPECT_TRUE(e.sectors[5].IsEmpty());
  EXPECT_TRUE(e.sectors[6].IsEmpty());
  /* a later line replaces the sector */
  EXPECT_EQ(e.sectors[7].total, 4u);
  EXPECT_EQ(e.sectors[7].bins[0], 0u);

  EXPECT_FALSE(Read("period 1 x\n").period_start);
  EXPECT_FALSE(Read("period -1 5\n").period_start);
}

TEST(FlarmRange, Write)
{
  /* only the header for an empty estimate, and it reads back empty */
  FlarmRangeEstimate empty{};
  EXPECT_EQ(Write(empty), "# Zeplor FLARM range estimate\n");
  const auto e0 = Read(Write(empty));
  EXPECT_FALSE(e0.period_start);
  for (const auto &s : e0.sectors)
    EXPECT_TRUE(s.IsEmpty());

  FlarmRangeEstimate e{};
  e.period_start = std::chrono::sys_seconds{std::chrono::seconds{100}};
  /* no period line without both ends */
  EXPECT_EQ(Write(e), "# Zeplor FLARM range estimate\n");
  e.period_end = std::chrono::sys_seconds{std::chrono::seconds{200}};

  e.sectors[19].bins[103] = 2;
  e.sectors[19].bins[0] = 1;
  e.sectors[19].total = 3;
  e.sectors[19].max_range = 40000;

  const std::string text = Write(e);
  EXPECT_EQ(text, "# Zeplor FLARM range estimate\nperiod 100 200\n" +
            SectorLine(19, 3, 40000, {{0, 1}, {103, 2}}) + "\n");

  const auto back = Read(text);
  EXPECT_EQ(back.period_end, e.period_end);
  EXPECT_EQ(back.sectors[19].bins, e.sectors[19].bins);
  EXPECT_EQ(back.sectors[19].total, 3u);
}

namespace {

class FlarmRangeFileTest : public DataDirTest {};

} // namespace

TEST_F(FlarmRangeFileTest, LoadAndSave)
{
  const fs::path file = data / "flarm-range.txt";
  WriteFile(file, "# Zeplor FLARM range estimate\n" +
            SectorLine(1, 1, 300, {{1, 9}}) + "\n" +
            SectorLine(2, 1, 300, {{0, 9}}) + "\n");

  FlarmRangeStore store;
  store.changed = true;
  ReadFlarmRangeFile(store, Path{file.c_str()});
  EXPECT_FALSE(store.changed);
  EXPECT_EQ(store.estimate.sectors[1].total, 9u);
  EXPECT_TRUE(store.estimate.sectors[2].IsEmpty());
  EXPECT_NE(NewLog().find(":3: invalid sector"), std::string::npos);

  /* unchanged: nothing is written */
  fs::remove(file);
  SaveFlarmRangeEstimate(store);
  EXPECT_FALSE(fs::exists(file));

  store.estimate.sectors[1].bins[1] = 10;
  store.estimate.sectors[1].total = 10;
  store.changed = true;
  SaveFlarmRangeEstimate(store);
  EXPECT_FALSE(store.changed);
  EXPECT_EQ(ReadFile(file), "# Zeplor FLARM range estimate\n" +
            SectorLine(1, 10, 300, {{1, 10}}) + "\n");

  /* a failed save keeps the flag and the old file */
  store.path = AllocatedPath::FromUTF8((data / "no-such-dir" / "x.txt").string());
  store.changed = true;
  SaveFlarmRangeEstimate(store);
  EXPECT_TRUE(store.changed);
  EXPECT_NE(NewLog().find("Failed to save the FLARM range estimate"), std::string::npos);

  /* a missing file keeps the estimate, but its path is remembered */
  FlarmRangeStore other;
  other.estimate.sectors[0].total = 1;
  ReadFlarmRangeFile(other, Path{(data / "missing.txt").c_str()});
  EXPECT_EQ(other.estimate.sectors[0].total, 1u);
  EXPECT_STREQ(other.path.c_str(), (data / "missing.txt").c_str());

  /* no path: saving does nothing */
  FlarmRangeStore none;
  none.changed = true;
  SaveFlarmRangeEstimate(none);
  EXPECT_TRUE(none.changed);
}
