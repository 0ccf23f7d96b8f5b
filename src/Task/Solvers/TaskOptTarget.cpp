#include "Task/Solvers/TaskOptTarget.hpp"
#include "Task/Points/AATPoint.hpp"

#include <algorithm>

double
TaskOptTarget::f(double p)
{
  p = std::clamp(p, 0.02, 0.98);
  tp_current.SetTarget(iso.Parametric(p), true);
  tm.ScanRemaining(aircraft.location);
  res = tm.GlideSolution(aircraft);
  return res.time_elapsed;
}

void
TaskOptTarget::SaveTargets() noexcept
{
  for (unsigned i = 0; i < tm.GetPointCount(); ++i) {
    const TaskPoint *p = tm.GetPoint(i);
    saved_targets[i] = p->GetType() == TaskPointType::Aat
      ? static_cast<const AATPoint *>(p)->GetTargetLocation()
      : GeoPoint::Invalid();
  }
}

void
TaskOptTarget::RestoreTargets() noexcept
{
  for (unsigned i = 0; i < tm.GetPointCount(); ++i) {
    TaskPoint *p = tm.GetPoint(i);
    if (p->GetType() == TaskPointType::Aat && saved_targets[i].IsValid())
      static_cast<AATPoint *>(p)->SetTarget(saved_targets[i], true);
  }
  tm.ScanRemaining(aircraft.location);
}

double
TaskOptTarget::Search(double p)
{
  if (!tm.IsSolvable() || tp_current.IsTargetLocked() || !iso.IsValid())
    return -1;

  SaveTargets();
  const double x = FindMin(p);
  if (res.IsOk())
    return x;

  RestoreTargets();
  return -1;
}
