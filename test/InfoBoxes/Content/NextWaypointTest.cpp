#include "ContentFixture.hpp"
#include "TaskFixture.hpp"
#include "InfoBoxes/Content/NextWaypoint.hpp"

namespace {

/* the leg to the active point: @p distance at @p bearing */
void
Leg(ContentFixture &f, double distance, double bearing = 90)
{
  /* a leg is measured from a position */
  f.Location();
  auto &stats = f.calculated.task_stats;
  stats.task_valid = true;
  stats.current_leg.vector_remaining = GeoVector(distance, Angle::Degrees(bearing));
}

} // namespace

TEST(InfoBoxContent, NextWaypoint)
{
  using C = ContentFixture;
  CheckRows({
    {"bearing at 10 m", 3, [](C &f) { Leg(f, 10); }, "---"},
    {"bearing", 3, [](C &f) { Leg(f, 11); }, "90°", nullptr, 0},
    {"bearing inside", 3, [](C &f) {
       Leg(f, 11);
       f.calculated.task_stats.inside_oz = true;
     }, "90°", nullptr, 3},
    {"bearing difference at 10 m", 47, [](C &f) { Leg(f, 10); f.Track(0); }, "---"},
    {"bearing difference", 47, [](C &f) { Leg(f, 5000); f.Track(60); }, "30°»"},
    {"bearing difference without track", 47, [](C &f) { Leg(f, 5000); }, "---"},
    {"radial at 10 m", 102, [](C &f) { Leg(f, 10); }, "---"},
    {"radial", 102, [](C &f) { Leg(f, 5000, 90); }, "270°", "5.00 km"},
    {"VMG at 10 m", 137, [](C &f) { Leg(f, 10); f.Track(90); f.GroundSpeed(30); }, "---"},
    {"VMG straight", 137, [](C &f) { Leg(f, 5000); f.Track(90); f.GroundSpeed(30); }, "108"},
    {"VMG at a right angle", 137, [](C &f) { Leg(f, 5000); f.Track(0); f.GroundSpeed(30); }, "0"},
    {"VMG flying away", 137, [](C &f) { Leg(f, 5000); f.Track(270); f.GroundSpeed(30); }, "-108"},
    {"GR above the glide", 38, [](C &f) {
       Leg(f, 5000);
       f.calculated.task_stats.current_leg.gradient = -4;
     }, "+++"},
    {"GR out of reach", 38, [](C &f) {
       Leg(f, 5000);
       f.calculated.task_stats.current_leg.gradient = 1200;
     }, "---"},
    {"GR", 38, [](C &f) {
       Leg(f, 5000);
       f.calculated.task_stats.current_leg.gradient = 22.5;
     }, "22.5"},
    {"ETE VMG", 87, [](C &f) {
       Leg(f, 5000);
       f.calculated.task_stats.current_leg.remaining.distance = 36000;
       f.GroundSpeed(10);
     }, "01:00", "00"},
    {"ETE VMG standing", 87, [](C &f) {
       Leg(f, 5000);
       f.calculated.task_stats.current_leg.remaining.distance = 36000;
       f.GroundSpeed(0);
     }, "---"},
    {"ETA VMG without local time", 111, [](C &f) {
       Leg(f, 5000);
       f.calculated.task_stats.current_leg.remaining.distance = 3600;
       f.GroundSpeed(10);
     }, "---"},
    {"ETA VMG over midnight", 111, [](C &f) {
       Leg(f, 5000);
       f.calculated.task_stats.current_leg.remaining.distance = 3650;
       f.GroundSpeed(10);
       f.calculated.date_time_local = BrokenDateTime(2026, 6, 1, 23, 58, 0);
       f.calculated.date_time_local_available = true;
     }, "00:04", "05"},
  });
}

TEST(InfoBoxContent, ActiveWaypointNameAndFrequency)
{
  {
    /* no task manager: no waypoint */
    ContentFixture f;
    Leg(f, 5000);
    const InfoBoxData distance = f.Run(11);
    EXPECT_EQ(std::string(distance.title), "WP Dist");
    EXPECT_EQ(std::string(distance.value), "5.00");
    const InfoBoxData next = f.Run(14);
    EXPECT_EQ(std::string(next.title), "Next");
    EXPECT_EQ(std::string(next.value), "---");
  }

  ContentFixture f;
  TaskFixture task;
  Leg(f, 5000);
  EXPECT_EQ(std::string(f.Run(11).title), task.points[0]->name);

  /* a channel goes before the comment */
  ASSERT_TRUE(task.task_manager.DoGoto(task.tower));
  f.Track(0);
  InfoBoxData next = f.Run(14);
  EXPECT_EQ(std::string(next.title), "Tower");
  EXPECT_EQ(std::string(next.comment), "122.500 call first");
  EXPECT_EQ(std::string(next.value), "90°»");

  /* without a track the value goes, name and comment stay */
  f.basic.track_available.Clear();
  next = f.Run(14);
  EXPECT_EQ(std::string(next.title), "Tower");
  EXPECT_EQ(std::string(next.comment), "122.500 call first");
  EXPECT_EQ(std::string(next.value), "---");

  EXPECT_TRUE(IsValidRadioFrequency(22500));
  EXPECT_FALSE(IsValidRadioFrequency(22520));  /* 122.520 is no channel */
  EXPECT_FALSE(IsValidRadioFrequency(0));
}
