#include "FlightData/DerivedInfo.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

TEST(DerivedInfo, ResetClearsTheGlideComputerResults)
{
  /* a record full of stale bytes, as after a flight */
  alignas(DerivedInfo) unsigned char storage[sizeof(DerivedInfo)];
  std::memset(storage, 0x5a, sizeof(storage));
  DerivedInfo &d = *std::launder(reinterpret_cast<DerivedInfo *>(storage));
  d.Reset();

  EXPECT_FALSE(d.date_time_local_available);
  EXPECT_FALSE(d.terrain_valid);
  EXPECT_FALSE(d.sun_data_available);
  EXPECT_FALSE(d.head_wind_available);
  EXPECT_FALSE(d.terrain_base_valid);
  EXPECT_FALSE(d.speed_to_fly_available);
  EXPECT_FALSE(d.landable_reachable);

  struct Value {
    const char *name;
    double value, expected;
  };
  const Value values[] = {
    {"terrain altitude", d.terrain_altitude, 0},
    {"sink rate", d.sink_rate, 0},
    {"glide ratio", d.gr, 999},
    {"cruise glide ratio", d.cruise_gr, 999},
    {"vario glide ratio", d.ld_vario, 999},
    {"average glide ratio", d.average_gr, 0},
    {"average", d.average, 0},
    {"netto average", d.netto_average, 0},
    {"next leg climb", d.next_legs_equivalent_climb[0], -1},
    {"next leg climb reverse", d.next_legs_equivalent_climb[1], -1},
    {"head wind", d.head_wind, 0},
    {"working band floor", d.working_band_floor, 0},
    {"working band ceiling", d.working_band_ceiling, 0},
    {"vario scale up", d.vario_scale_positive, 0},
    {"vario scale down", d.vario_scale_negative, 0},
    {"terrain base", d.terrain_base, 0},
    {"speed to fly", d.speed_to_fly, 0},
    {"cruise start time", d.circling.cruise_start_time, -1},
    {"turn rate", d.circling.turn_rate_heading, 0},
  };
  for (const Value &v : values)
    EXPECT_EQ(v.value, v.expected) << v.name;

  for (unsigned i = 0; i < d.vario_by_speed_sum.size(); ++i) {
    ASSERT_EQ(d.vario_by_speed_sum[i], 0) << i;
    ASSERT_EQ(d.vario_by_speed_count[i], 0u) << i;
  }

  EXPECT_FALSE(d.circling.circling);
  EXPECT_FALSE(d.circling.circling_changed);
  EXPECT_FALSE(d.circling.cruise_start_location.IsValid());
  EXPECT_EQ(d.vario_history.size, 0u);
  EXPECT_FALSE(d.vario_history.available);
  EXPECT_FALSE(d.task_stats.task_valid);
  EXPECT_FALSE(d.task_stats.task_finished);
  EXPECT_FALSE(d.ordered_task_stats.task_valid);
  EXPECT_FALSE(d.ordered_task_stats.task_finished);
  EXPECT_EQ(d.planned_route_size, 0u);
  EXPECT_FALSE(d.terrain_warning_location.IsValid());

  /* the parts that were there before stay cleared too */
  EXPECT_FALSE(d.flight.flying);
  EXPECT_FALSE(d.wind_available);
  EXPECT_FALSE(d.auto_mac_cready_available);
  EXPECT_EQ(d.task_mode, 0u);
  EXPECT_TRUE(d.glide_polar_task.IsValid());
  EXPECT_EQ(d.glide_polar_task.GetMC(), 0);
}

TEST(DerivedInfo, VarioHistoryKeepsTheLast30SamplesOldestFirst)
{
  VarioHistory h;
  h.Clear();
  for (unsigned i = 0; i < 45; ++i)
    h.Push(i, -double(i));

  ASSERT_EQ(h.size, VarioHistory::CAPACITY);
  EXPECT_EQ(h.brutto.front(), 15);
  EXPECT_EQ(h.brutto.back(), 44);
  EXPECT_EQ(h.netto.front(), -15);
  EXPECT_EQ(h.netto.back(), -44);
}
