#include "ContentFixture.hpp"
#include "TaskFixture.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"

#include <cstdio>

namespace {

using C = ContentFixture;

/* the task manager's common figures, changed in place */
TaskCommonStats &
Common(TaskFixture &task)
{
  ProtectedTaskManager::ExclusiveLease lease(task.protected_task_manager);
  return const_cast<TaskCommonStats &>(lease->GetCommonStats());
}

void
SolvedOrdered(C &f)
{
  auto &o = f.calculated.ordered_task_stats;
  o.task_valid = true;
  o.total.solution_remaining.Reset();
  o.total.solution_remaining.validity = GlideResult::Validity::Valid;
}

/* an AAT of 300 km at most whose rest can be solved */
void
AAT(C &f)
{
  SolvedOrdered(f);
  f.calculated.ordered_task_stats.has_targets = true;
  f.calculated.ordered_task_stats.distance_max_total = 300000;
}

void
ValidTask(C &f)
{
  auto &t = f.calculated.task_stats;
  t.task_valid = true;
  t.total.solution_remaining.Reset();
  t.total.solution_remaining.validity = GlideResult::Validity::Valid;
}

void
LocalTime(C &f, unsigned hour, unsigned minute, unsigned second)
{
  f.calculated.date_time_local = BrokenDateTime(2026, 6, 1, hour, minute, second);
  f.calculated.date_time_local_available = true;
}

} // namespace

TEST(InfoBoxContent, MacCready)
{
  TaskFixture task;
  task.protected_task_manager.SetGlidePolar(ManagerTest::Polar(1));

  CheckRows({
    {"manual", 10, [&task](C &f) {
       f.settings.polar.glide_polar_task = ManagerTest::Polar(1.5);
       Common(task).V_block = 100 / 3.6;
     }, "1.5", "100 km/h", 3, "MC MANUAL"},
    {"automatic", 10, [](C &f) {
       f.settings.task.auto_mc = true;
       f.settings.polar.glide_polar_task = ManagerTest::Polar(2);
     }, "2.0", nullptr, 2, "MC AUTO"},
  });

  /* abort: the safety polar's MacCready and its glide ratio at that speed */
  {
    C f;
    f.calculated.task_mode = 2;
    f.settings.task.safety_mc = 0.7;
    const GlidePolar safety = task.task_manager.GetSafetyPolar();
    char mc[16], gr[16];
    snprintf(mc, sizeof(mc), "%.1f", safety.GetMC());
    snprintf(gr, sizeof(gr), "%.1f:1", safety.GetBestLD());
    const auto data = f.Run(10);
    EXPECT_EQ(std::string(data.value), mc);
    EXPECT_EQ(std::string(data.comment), gr);
    EXPECT_EQ(data.value_color, 6);
  }

  /* without a safety polar: the setting, no glide ratio */
  decltype(InfoBoxHooks::get_task_manager)::Scoped none{
    InfoBoxHooks::get_task_manager, [] { return (ProtectedTaskManager *)nullptr; }};
  CheckRows({
    {"abort without a safety polar", 10, [](C &f) {
       f.calculated.task_mode = 2;
       f.settings.task.safety_mc = 0.7;
     }, "0.7", "", 6, "Safety MC"},
  });
}

TEST(InfoBoxContent, TaskDistancesAndSpeeds)
{
  CheckRows({
    {"final distance", 18, [](C &f) {
       ValidTask(f);
       f.calculated.task_stats.total.remaining.distance = 123400;
       f.calculated.task_stats.current_leg.vector_remaining = GeoVector(2000, Angle::Zero());
     }, "123"},
    {"final distance after the finish", 18, [](C &f) {
       ValidTask(f);
       f.calculated.task_stats.task_finished = true;
       f.calculated.task_stats.total.remaining.distance = 0;
       f.calculated.task_stats.current_leg.vector_remaining = GeoVector(2500, Angle::Zero());
     }, "2.50"},
    {"final distance without task", 18, nullptr, "---"},
    {"average speed", 17, [](C &f) {
       ValidTask(f);
       f.calculated.task_stats.total.travelled.distance = 1000;
       f.calculated.task_stats.total.travelled.speed = 25;
     }, "90.0"},
    {"average speed unknown distance", 17, [](C &f) {
       ValidTask(f);
       f.calculated.task_stats.total.travelled.distance = -1;
     }, "---"},
    {"estimated speed without solution", 125, [](C &f) {
       ValidTask(f);
       f.calculated.task_stats.total.planned.distance = 1000;
       f.calculated.task_stats.total.planned.speed = 25;
       f.calculated.task_stats.total.solution_remaining.validity =
         GlideResult::Validity::MacCreadyTooLow;
     }, "---"},
    {"instant speeds", 59, [](C &f) {
       ValidTask(f);
       f.calculated.task_stats.inst_speed_fast = 30;
       f.calculated.task_stats.inst_speed_slow = 25;
     }, "108", "90 km/h"},
    {"last hour unknown", 104, nullptr, "---"},
    {"last hour", 104, [](C &f) {
       f.calculated.task_stats.window.duration = 3600;
       f.calculated.task_stats.window.speed = 20;
     }, "72.0"},
    {"time to go over the ground", 86, [](C &f) {
       ValidTask(f);
       f.GroundSpeed(20);
       f.calculated.task_stats.total.remaining.distance = 36000;
     }, "30'00", ""},
    {"time to go at a standstill", 86, [](C &f) {
       ValidTask(f);
       f.GroundSpeed(0);
       f.calculated.task_stats.total.remaining.distance = 36000;
     }, "---"},
    {"arrival time", 45, [](C &f) {
       ValidTask(f);
       LocalTime(f, 13, 10, 5);
       f.calculated.task_stats.total.time_remaining_now = 3600 + 125;
     }, "14:12", "10"},
    {"water ballast without tank", 509, nullptr, "---"},
    {"water ballast", 509, [](C &f) {
       f.settings.plane.max_ballast = 160;
       f.settings.polar.glide_polar_task.SetBallastLitres(40);
     }, "40 l", "25 %"},
  });
}

TEST(InfoBoxContent, AATFigures)
{
  TaskFixture task;
  auto with = [&task](std::function<void(C &, TaskCommonStats &)> fn) {
    return [&task, fn](C &f) {
      Common(task).ResetTask();
      fn(f, Common(task));
    };
  };

  CheckRows({
    {"time remaining", 27, with([](C &f, TaskCommonStats &c) {
       AAT(f);
       c.aat_time_remaining = 1800;
     }), "30'00", nullptr, 0},
    {"time over", 27, with([](C &f, TaskCommonStats &c) {
       AAT(f);
       c.aat_time_remaining = -60;
     }), "-01'00", nullptr, 1},
    {"time of a racing task", 27, with([](C &f, TaskCommonStats &c) {
       SolvedOrdered(f);
       c.aat_time_remaining = 1800;
     }), "---"},
    {"time while the rest cannot be solved", 27, with([](C &f, TaskCommonStats &c) {
       AAT(f);
       f.calculated.ordered_task_stats.total.solution_remaining.validity =
         GlideResult::Validity::MacCreadyTooLow;
       c.aat_time_remaining = 1800;
     }), "---"},
    {"delta 200 s", 62, with([](C &f, TaskCommonStats &c) {
       AAT(f);
       c.aat_time_remaining = 1000;
       f.calculated.ordered_task_stats.total.time_planned = 1200;
     }), "03'20", nullptr, 0},
    {"delta 301 s", 62, with([](C &f, TaskCommonStats &c) {
       AAT(f);
       c.aat_time_remaining = 1000;
       f.calculated.ordered_task_stats.total.time_planned = 1301;
     }), "05'01", nullptr, 2},
    {"delta negative", 62, with([](C &f, TaskCommonStats &c) {
       AAT(f);
       c.aat_time_remaining = 1000;
       f.calculated.ordered_task_stats.total.time_planned = 990;
     }), "-00'10", nullptr, 1},
    {"delta while the rest cannot be solved", 62, with([](C &f, TaskCommonStats &c) {
       AAT(f);
       f.calculated.ordered_task_stats.total.solution_remaining.validity =
         GlideResult::Validity::MacCreadyTooLow;
       c.aat_time_remaining = 1000;
     }), "---"},
    {"ETA of a racing task", 124, with([](C &f, TaskCommonStats &) {
       SolvedOrdered(f);
       ValidTask(f);
       LocalTime(f, 12, 0, 0);
       f.calculated.task_stats.total.time_remaining_now = 3661;
     }), "13:01", "01", {}, "Task arrival time"},
    {"delta of an AAT with the ETA", 124, with([](C &f, TaskCommonStats &c) {
       AAT(f);
       ValidTask(f);
       LocalTime(f, 12, 0, 0);
       f.calculated.task_stats.total.time_remaining_now = 3661;
       c.aat_time_remaining = 1000;
       f.calculated.ordered_task_stats.total.time_planned = 1400;
     }), "06'40", "13:01", 2, "AAT delta time"},
    {"distance around targets at 90 %", 51, with([](C &f, TaskCommonStats &) {
       AAT(f);
       f.ui.map.show_95_percent_rule_helpers = true;
       f.calculated.ordered_task_stats.total.planned.distance = 270000;
     }), "270", "90 %", 4, nullptr, 4},
    {"distance around targets at 95 %", 51, with([](C &f, TaskCommonStats &) {
       AAT(f);
       f.ui.map.show_95_percent_rule_helpers = true;
       f.calculated.ordered_task_stats.total.planned.distance = 285000;
     }), "285", "95 %", 4, nullptr, 4},
    {"distance around targets at 96 %", 51, with([](C &f, TaskCommonStats &) {
       AAT(f);
       f.ui.map.show_95_percent_rule_helpers = true;
       f.calculated.ordered_task_stats.total.planned.distance = 288000;
     }), "288", "96 %", 3, nullptr, 3},
    {"distance around targets without helpers", 51, with([](C &f, TaskCommonStats &) {
       AAT(f);
       f.calculated.ordered_task_stats.total.planned.distance = 288000;
     }), "288", "", 0, nullptr, 0},
    {"maximum distance with helpers", 28, with([](C &f, TaskCommonStats &) {
       AAT(f);
       f.ui.map.show_95_percent_rule_helpers = true;
       f.calculated.ordered_task_stats.distance_max = 250000;
     }), "250", "95% 285 km"},
    {"speed around targets not computed", 52, with([](C &f, TaskCommonStats &c) {
       AAT(f);
       c.aat_speed_target = -1;
     }), "---"},
    {"speed around targets", 52, with([](C &f, TaskCommonStats &c) {
       AAT(f);
       c.aat_speed_target = 25;
     }), "90.0"},
    {"minimum speed of an invalid task", 31, with([](C &f, TaskCommonStats &c) {
       AAT(f);
       f.calculated.ordered_task_stats.task_valid = false;
       c.aat_speed_min = 25;
     }), "---"},
  });
}

TEST(InfoBoxContent, ContestAndBallast)
{
  TaskFixture task;
  auto result = [](C &f, unsigned i, double score, double distance,
                   double time) {
    f.settings.contest.enable = true;
    f.calculated.contest_stats.result[i] = {score, distance, time};
  };

  CheckRows({
    {"best of the results", 73, [&](C &f) {
       result(f, 0, 100, 100000, 3600);
       result(f, 2, 250.44, 260000, 3600);
     }, "260", "250.4 pts"},
    {"best score below one", 73, [&](C &f) { result(f, 1, 0.5, 1000, 60); }, "---"},
    {"contest off", 73, [&](C &f) {
       result(f, 0, 100, 100000, 3600);
       f.settings.contest.enable = false;
     }, "---"},
    {"league shows the first result", 73, [&](C &f) {
       result(f, 0, 80, 100000, 3600);
       result(f, 2, 250, 260000, 3600);
       f.settings.contest.contest = 3;
     }, "100", "80.0 pts"},
    {"contest speed", 108, [&](C &f) { result(f, 0, 100, 90000, 3600); },
     "90.0", "100.0 pts"},
    {"ballast dumping", 136, [](C &f) {
       f.settings.polar.glide_polar_task = ManagerTest::Polar(1);
       f.settings.polar.glide_polar_task.SetBallastLitres(80.4);
       f.settings.polar.ballast_timer_active = true;
     }, "80", nullptr, 2},
  });

  /* the comment turns red only above a maximum take-off mass that is set */
  for (const double max_mass : {0., 100., 1e6}) {
    SCOPED_TRACE(max_mass);
    C f;
    f.settings.polar.glide_polar_task = ManagerTest::Polar(1);
    f.settings.polar.glide_polar_task.SetBallastLitres(100);
    f.settings.plane.max_takeoff_mass = max_mass;
    EXPECT_EQ(f.Run(136).comment_color, max_mass == 100. ? 1 : 0);
  }

  /* without a task manager the contest is not shown */
  ContentFixture f;
  result(f, 0, 100, 100000, 3600);
  decltype(InfoBoxHooks::get_task_manager)::Scoped none{
    InfoBoxHooks::get_task_manager, [] { return (ProtectedTaskManager *)nullptr; }};
  EXPECT_EQ(std::string(f.Run(73).value), "---");
}

TEST(InfoBoxContent, StartGate)
{
  TaskFixture task;
  auto gate = [&task](int open, int close, double now) {
    return [&task, open, close, now](C &f) {
      Common(task).ResetTask();
      Common(task).ordered_start_window = {open, close};
      f.basic.time = now;
      f.basic.time_available = C::Now();
      f.calculated.ordered_task_stats.task_valid = true;
    };
  };
  constexpr int noon = 12 * 3600;

  CheckRows({
    {"before opening", 100, gate(noon, noon + 3600, noon - 90),
     "1:30", "Waiting", 2, "Start open"},
    {"at opening", 100, gate(noon, noon + 3600, noon),
     "60:00", "Open", 3, "Start open"},
    {"closed", 100, gate(noon, noon + 3600, noon + 3700),
     "-1:40", "Closed", 1},
    {"open without closing", 100, gate(noon, -1, noon + 3700),
     "---", "Open", 3},
    {"no gate", 100, gate(-1, -1, noon), "---", "", 0, "Start unknown"},
    {"reach by ground speed", 101, [&](C &f) {
       gate(noon, noon + 3600, noon - 600)(f);
       f.calculated.ordered_task_stats.current_leg.vector_remaining =
         GeoVector(6000, Angle::Zero());
       f.GroundSpeed(20);
     }, "5:00", "Too early", 2, "Start reach"},
    {"reach by the glide", 101, [&](C &f) {
       gate(noon, noon + 3600, noon - 600)(f);
       auto &r = f.calculated.ordered_task_stats.current_leg.solution_remaining;
       r.Reset();
       r.validity = GlideResult::Validity::Valid;
       r.time_elapsed = 700;
     }, "11:40", "Can start", 3},
    {"reach at 1 m/s", 101, [&](C &f) {
       gate(noon, noon + 3600, noon - 600)(f);
       f.calculated.ordered_task_stats.current_leg.vector_remaining =
         GeoVector(600, Angle::Zero());
       f.GroundSpeed(1);
     }, "---", "", 0, "Start reach"},
    {"time below without a maximum height", 85, [&](C &f) {
       gate(noon, noon + 3600, noon)(f);
       Common(task).time_under_max_start_height = noon - 60;
     }, "---"},
  });

  /* a maximum start height in the task */
  auto settings = task.task_manager.GetOrderedTask().GetOrderedTaskSettings();
  settings.start_constraints.max_height = 1000;
  task.task_manager.GetOrderedTask().SetOrderedTaskSettings(settings);
  CheckRows({
    {"time below the maximum height", 85, [&](C &f) {
       gate(noon, noon + 3600, noon)(f);
       Common(task).time_under_max_start_height = noon - 75;
     }, "01'15", "Time Below"},
  });
}
