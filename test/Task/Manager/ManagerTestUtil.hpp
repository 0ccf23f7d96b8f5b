#pragma once

#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/IntermediateTaskPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "Task/Unordered/UnorderedTestUtil.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ManagerTest {

using namespace UnorderedTest;

/** A task of the type through its factory: start, intermediate points, finish. */
inline std::unique_ptr<OrderedTask>
MakeTask(const TaskBehaviour &behaviour, TaskFactoryType type,
         const std::vector<WaypointPtr> &waypoints)
{
  auto task = std::make_unique<OrderedTask>(behaviour);
  task->SetFactory(type);
  AbstractTaskFactory &f = task->GetFactory();
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    std::unique_ptr<OrderedTaskPoint> p;
    if (i == 0)
      p = f.CreateStart(waypoints[i]);
    else if (i + 1 == waypoints.size())
      p = f.CreateFinish(waypoints[i]);
    else
      p = f.CreateIntermediate(waypoints[i]);
    EXPECT_NE(p, nullptr);
    if (p != nullptr) {
      EXPECT_TRUE(f.Append(*p, false));
    }
  }
  task->UpdateGeometry();
  return task;
}

/** Turn points north of the origin every 10 km; all with elevation 0. */
inline std::vector<WaypointPtr>
Line(Waypoints &db, unsigned count, const std::string &prefix = "P")
{
  std::vector<WaypointPtr> v;
  for (unsigned i = 0; i < count; ++i)
    v.push_back(Add(db, Offset(kOrigin, 0, 10000. * i), Waypoint::Type::Turnpoint,
                    prefix + std::to_string(i)));
  return v;
}

inline std::vector<unsigned>
Ids(const OrderedTask &task)
{
  std::vector<unsigned> ids;
  for (const auto &p : task.GetPoints())
    ids.push_back(p->GetWaypoint().id);
  return ids;
}

} // namespace ManagerTest
