#include "TraceManager.hpp"

void
TraceManager::ClearTrace() noexcept
{
  trace_points.clear();
  n_points = 0;
  append_serial = modify_serial = 0;
  trace_dirty = true;
  predicted = TracePoint::None();
}

bool
TraceManager::SetPredicted(const TracePoint &_p)
{
  TracePoint p = _p;
  if (p.HasTime() && !trace.empty())
    p.flat_location = trace.GetProjection().ProjectInteger(p.location);

  bool reset = false;
  if (predicted.HasTime() && n_points > 0 &&
      (!p.HasTime() || trace.empty() || !(p.flat_location == predicted.flat_location))) {
    Reset();
    reset = true;
  }

  predicted = p;
  return reset;
}

void
TraceManager::ProjectPredicted() noexcept
{
  if (predicted.HasTime() && n_points > 0)
    predicted.flat_location =
      trace.GetProjection().ProjectInteger(predicted.location);
}

void
TraceManager::UpdateTraceFull()
{
  trace.GetPoints(trace_points);
  n_points = unsigned(trace_points.size());
  ProjectPredicted();
  append_serial = trace.GetAppendSerial();
  modify_serial = trace.GetModifySerial();
}

bool
TraceManager::UpdateTraceTail()
{
  if (!trace.SyncPoints(trace_points))
    return false;
  n_points = unsigned(trace_points.size());
  ProjectPredicted();
  append_serial = trace.GetAppendSerial();
  return true;
}

bool
TraceManager::CheckMoveTrace(bool continuous) const noexcept
{
  if (trace.GetModifySerial() != modify_serial)
    return true;
  if (continuous)
    return false;
  if (n_points == 0)
    return true;

  const TracePoint &last = *trace_points[n_points - 1];
  const TracePoint &newest = trace.back();
  if (std::uint64_t(last.time) + trace.GetAverageDeltaTime() >= newest.time)
    return false;
  return last.FlatDistanceTo(newest) > trace.GetAverageDeltaDistance();
}
