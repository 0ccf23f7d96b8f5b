#pragma once

#include "Task/Factory/AbstractTaskFactory.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Task/TaskTestUtil.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace TaskFactoryTest {

using T = TaskPointFactoryType;

/** A task of one type, with numbered waypoints 10 to 100 km around a centre. */
class Fixture {
protected:
  const GeoPoint centre = GeoPoint::FromDegrees(8.0, 47.0);
  TaskBehaviour behaviour;
  std::unique_ptr<OrderedTask> task;
  std::map<unsigned, WaypointPtr> waypoints;

  Fixture() { behaviour.SetDefaults(); }

  /** Takes the behaviour as it is now. */
  void Make(TaskFactoryType type) {
    task = std::make_unique<OrderedTask>(behaviour);
    task->SetFactory(type);
  }

  AbstractTaskFactory &Factory() { return task->GetFactory(); }

  /** Waypoint number @p n (id n), each at its own place; the same object on every call. */
  WaypointPtr Wp(unsigned n) {
    auto &wp = waypoints[n];
    if (wp == nullptr)
      wp = TaskTest::MakeWaypoint(
        TaskTest::Offset(centre, (n * 47) % 360, 10000. + 3000. * n), 0, n);
    return wp;
  }

  /** Appends points of the given types at the given waypoints, bypassing the factory's rules. */
  void Build(std::initializer_list<std::pair<T, unsigned>> points) {
    for (const auto &[type, n] : points)
      AppendRaw(type, n);
  }

  void AppendRaw(T type, unsigned n, double size = -1) {
    auto point = Factory().CreatePoint(type, Wp(n), size, size, size);
    ASSERT_NE(point, nullptr);
    ASSERT_TRUE(task->Append(*point));
  }

  std::vector<T> Types() const {
    std::vector<T> result;
    for (unsigned i = 0; i < task->TaskSize(); ++i)
      result.push_back(AbstractTaskFactory::GetType(*task->GetPoint(i)));
    return result;
  }

  std::vector<unsigned> Ids() const {
    std::vector<unsigned> result;
    for (unsigned i = 0; i < task->TaskSize(); ++i)
      result.push_back(task->GetPoint(i)->GetWaypoint().id);
    return result;
  }
};

} // namespace TaskFactoryTest
