#pragma once

#include "Task/Manager/ManagerTestUtil.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"

/*
 * A waypoint database and a task manager behind the InfoBox hooks, with
 * an ordered task through three points 10 km apart going north.
 */
struct TaskFixture {
  Waypoints db;
  std::vector<WaypointPtr> points;
  WaypointPtr tower;
  TaskBehaviour behaviour = ManagerTest::Behaviour();
  TaskManager task_manager{behaviour, db};
  ProtectedTaskManager protected_task_manager{task_manager, behaviour};

  decltype(InfoBoxHooks::get_task_manager)::Scoped task_hook{
    InfoBoxHooks::get_task_manager,
    [this] { return &protected_task_manager; }};
  decltype(InfoBoxHooks::get_waypoints)::Scoped waypoints_hook{
    InfoBoxHooks::get_waypoints, [this] { return &db; }};

  TaskFixture() {
    points = ManagerTest::Line(db, 3);

    Waypoint w(ManagerTest::Offset(ManagerTest::kOrigin, 90, 5000));
    w.name = "Tower";
    w.comment = "call first";
    w.radio_frequency = RadioFrequency::FromRaw(22500);
    tower = db.Append(std::move(w));

    db.Optimise();
    task_manager.Commit(*ManagerTest::MakeTask(behaviour,
                                               TaskFactoryType::Racing,
                                               points));
  }
};
