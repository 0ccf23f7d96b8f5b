#pragma once

#include "Trace.hpp"

#include <cassert>
#include <vector>

/**
 * A solver's view of one trace: its own vector of point pointers, kept in
 * step with the trace through its two serials.
 */
class TraceManager {
protected:
  const Trace &trace;

  unsigned append_serial = 0, modify_serial = 0;

  std::vector<const TracePoint *> trace_points;
  unsigned n_points = 0;

  TracePoint predicted = TracePoint::None();

  bool trace_dirty = true;

public:
  explicit TraceManager(const Trace &_trace) noexcept :trace(_trace) {}

  const Trace &GetTrace() const noexcept { return trace; }

  /** Loads what is new of the trace. */
  virtual void UpdateTrace(bool force) = 0;

  /** Discards search and result. */
  virtual void Reset() = 0;

  void ClearTrace() noexcept;

  /**
   * Stores the predicted finish; returns true when a moved point made the
   * solver reset.
   */
  bool SetPredicted(const TracePoint &p);

  const TracePoint &GetPredicted() const noexcept { return predicted; }

  unsigned GetPointCount() const noexcept { return n_points; }

  const TracePoint &GetPoint(unsigned i) const noexcept {
    assert(i < n_points);
    return *trace_points[i];
  }

protected:
  ~TraceManager() noexcept = default;

  void UpdateTraceFull();
  bool UpdateTraceTail();
  bool CheckMoveTrace(bool continuous) const noexcept;

private:
  void ProjectPredicted() noexcept;
};
