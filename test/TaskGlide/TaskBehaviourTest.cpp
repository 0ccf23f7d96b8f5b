#include "TaskGlide/TaskBehaviour.hpp"

#include <gtest/gtest.h>

TEST(TaskBehaviour, Defaults)
{
  TaskBehaviour b;
  b.SetDefaults();

  EXPECT_TRUE(b.glide.predict_wind_drift);
  EXPECT_EQ(b.optimise_targets_margin, 300u);
  EXPECT_FALSE(b.auto_mc);
  EXPECT_EQ(b.auto_mc_mode, TaskBehaviour::AutoMcMode::ClimbAverage);
  EXPECT_DOUBLE_EQ(b.task_mc, 0.5);
  EXPECT_DOUBLE_EQ(b.safety_mc, 3.2);
  EXPECT_DOUBLE_EQ(b.safety_height_arrival, 300);
  EXPECT_EQ(b.task_type_default, TaskFactoryType::Racing);
  EXPECT_EQ(uint8_t(b.task_type_default), 4);
  EXPECT_EQ(uint8_t(b.sector_defaults_start_type), 2);
  EXPECT_DOUBLE_EQ(b.sector_defaults_start_radius, 1000);
  EXPECT_EQ(uint8_t(b.sector_defaults_turnpoint_type), 8);
  EXPECT_DOUBLE_EQ(b.sector_defaults_turnpoint_radius, 500);
  EXPECT_EQ(uint8_t(b.sector_defaults_finish_type), 14);
  EXPECT_DOUBLE_EQ(b.sector_defaults_finish_radius, 1000);
  EXPECT_EQ(b.abort_task_mode, TaskBehaviour::AbortTaskMode::Simple);
  EXPECT_FALSE(b.turnback_marker);

  const auto &o = b.ordered_defaults;
  EXPECT_EQ(o.aat_min_time, 10800u);
  EXPECT_FALSE(o.navigate_nearest);
  EXPECT_EQ(o.start_constraints.open_time, -1);
  EXPECT_EQ(o.start_constraints.close_time, -1);
  EXPECT_EQ(o.start_constraints.max_height, 0u);
  EXPECT_TRUE(o.start_constraints.score_exit);
  EXPECT_FALSE(o.start_constraints.require_arm);
  EXPECT_FALSE(o.start_constraints.fai_start);
  EXPECT_EQ(o.finish_constraints.min_height, 0u);
  EXPECT_FALSE(o.finish_constraints.fai_finish);
  EXPECT_FALSE(o.fai_triangle_large_threshold);

  const auto &r = b.route_planner;
  EXPECT_EQ(r.mode, RoutePlannerConfig::Mode::None);
  EXPECT_TRUE(r.allow_climb);
  EXPECT_FALSE(r.use_ceiling);
  EXPECT_DOUBLE_EQ(r.safety_height_terrain, 150);
  EXPECT_EQ(r.reach_calc_mode, RoutePlannerConfig::ReachMode::Straight);
  EXPECT_EQ(r.reach_polar_mode, RoutePlannerConfig::PolarMode::Safety);
}
