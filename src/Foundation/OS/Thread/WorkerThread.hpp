#pragma once

#include "SuspensibleThread.hpp"

/**
 * Runs Tick() once per trigger, then keeps a minimum pause and a minimum
 * period between the starts of two steps.  Triggers that arrive before
 * the next step (within the delay, or during Tick()) collapse into one.
 */
class WorkerThread : public SuspensibleThread {
  std::condition_variable trigger_condition;

  /** a trigger arrived */
  bool pending = false;

  const Duration period_min, idle_min, delay;

public:
  WorkerThread(const char *name, Duration period_min, Duration idle_min,
               Duration delay) noexcept;

  void Trigger() noexcept;

  void Suspend() noexcept;
  void BeginStop() noexcept;

protected:
  virtual Duration GetPeriodMin() const noexcept {
    return period_min;
  }

  virtual Duration GetIdleMin() const noexcept {
    return idle_min;
  }

  /** The work step, run without the lock. */
  virtual void Tick() noexcept = 0;

  void Run() noexcept override;
};
