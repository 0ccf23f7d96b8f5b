#include "Shell/LocationMarks.hpp"

#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "support/TempDir.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string
ReadAll(const std::filesystem::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

/* The exact bytes: tabs between fields, a single LF, signs for west and
   south; each mark appends and an existing file is kept. */
TEST(LocationMarks, AppendsExactLines)
{
  const TestUtil::TempDir dir{"marks"};
  const auto path = dir / "zeplor-marks.txt";
  TestUtil::WriteFile(path, "old line\n");

  WriteMarkToFile(Path(path.c_str()), GeoPoint::FromDegrees(7.5, 46.25),
                  BrokenDateTime(2026, 3, 3, 9, 5, 7));
  WriteMarkToFile(Path(path.c_str()), GeoPoint::FromDegrees(-0.1, -51.5),
                  BrokenDateTime(2026, 12, 31, 23, 59, 0));

  EXPECT_EQ(ReadAll(path),
            "old line\n"
            "03.03.2026\t09:05:07\tLon:7.500000\tLat:46.250000\n"
            "31.12.2026\t23:59:00\tLon:-0.100000\tLat:-51.500000\n");
}

/* A folder that is not there loses the mark quietly. */
TEST(LocationMarks, UnwritableFileIsIgnored)
{
  const TestUtil::TempDir dir{"marks"};
  const auto path = dir / "missing" / "zeplor-marks.txt";
  WriteMarkToFile(Path(path.c_str()), GeoPoint::FromDegrees(1, 2),
                  BrokenDateTime(2026, 1, 1));
  EXPECT_FALSE(std::filesystem::exists(path));
}

namespace {

/* The primary data directory in a temporary folder for one test. */
class MarksFixture : public testing::Test {
protected:
  const TestUtil::TempDir dir{"marks-data"};
  Waypoints waypoints;
  unsigned suspended = 0, resumed = 0;
  Hook<void()>::Scoped suspend{suspend_all_threads, [this] { ++suspended; }};
  Hook<void()>::Scoped resume{resume_all_threads, [this] { ++resumed; }};

  void SetUp() override { SetSingleDataPath(dir.c_str()); }
  void TearDown() override { DeinitialiseDataPath(); }
};

} // namespace

TEST_F(MarksFixture, DropAndReset)
{
  const BrokenDateTime utc(2026, 3, 3, 9, 5, 7);
  const auto a = DropMark(waypoints, GeoPoint::FromDegrees(7.5, 46.25), 512.,
                          utc, &utc);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, "Marker 2026-03-03T09:05:07Z");
  EXPECT_EQ(a->type, Waypoint::Type::Marker);
  EXPECT_EQ(a->origin, Waypoint::Origin::User);
  EXPECT_DOUBLE_EQ(a->GetElevationOr0(), 512);

  /* without a plausible time the name is bare; no elevation stays none */
  const auto b = DropMark(waypoints, GeoPoint::FromDegrees(-0.1, -51.5),
                          std::nullopt, utc, nullptr);
  EXPECT_EQ(b->name, "Marker");
  EXPECT_FALSE(b->HasElevation());

  EXPECT_EQ(ReadAll(dir / "zeplor-marks.txt"),
            "03.03.2026\t09:05:07\tLon:7.500000\tLat:46.250000\n"
            "03.03.2026\t09:05:07\tLon:-0.100000\tLat:-51.500000\n");

  Waypoint hill(GeoPoint::FromDegrees(7, 46));
  hill.name = "Hill";
  waypoints.Append(std::move(hill));
  const unsigned suspended_before = suspended;
  RemoveMarks(waypoints);
  EXPECT_EQ(suspended, suspended_before + 1);
  EXPECT_EQ(resumed, suspended);
  EXPECT_EQ(waypoints.size(), 1u);
  EXPECT_NE(waypoints.LookupName("Hill"), nullptr);
}

/* No map and no fix: nothing is marked. */
TEST_F(MarksFixture, EventWithoutLocationDoesNothing)
{
  DataComponents data;
  data.waypoints = std::make_unique<Waypoints>();
  data_components = &data;
  InputEvents::FindEventHandler("MarkLocation")("");
  data_components = nullptr;
  EXPECT_TRUE(data.waypoints->IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(dir / "zeplor-marks.txt"));
}

/* With a fix and no map the aircraft's position is marked. */
TEST_F(MarksFixture, EventMarksAircraftPosition)
{
  DataComponents data;
  data.waypoints = std::make_unique<Waypoints>();
  data_components = &data;
  auto &basic = GetUIBlackboard().SetBasic();
  basic.location = GeoPoint::FromDegrees(7.5, 46.25);
  basic.location_available.Update(1);
  basic.date_time_utc = BrokenDateTime(2026, 3, 3, 9, 5, 7);
  basic.time_available.Update(1);

  InputEvents::FindEventHandler("MarkLocation")("");
  EXPECT_EQ(data.waypoints->size(), 1u);
  EXPECT_NE(data.waypoints->LookupName("Marker 2026-03-03T09:05:07Z"), nullptr);

  InputEvents::FindEventHandler("MarkLocation")("reset");
  EXPECT_TRUE(data.waypoints->IsEmpty());
  data_components = nullptr;
  basic.location_available.Clear();

  EXPECT_EQ(ReadAll(dir / "zeplor-marks.txt"),
            "03.03.2026\t09:05:07\tLon:7.500000\tLat:46.250000\n");
}
