#pragma once

#include "TaskGlide/SpeedVector.hpp"

struct MoreData;
struct DerivedInfo;
struct ComputerSettings;
struct TaskInfo;

/** What the condition monitors read, all of one fix. */
struct ConditionMonitorInput {
  const MoreData &basic;
  const DerivedInfo &calculated;
  const ComputerSettings &settings;
  const TaskInfo &task;
};

/**
 * A condition checked at most every check interval while flying, and
 * announced at most every notification interval; times are the fix's.
 * After a first run (or a clock that went back) the state is only noted,
 * so that a condition already true at take-off is not announced.
 */
class ConditionMonitor {
protected:
  double notification_interval;
  const double check_interval;

private:
  double last_notification = -1;
  double last_check = -1;
  bool announce = true;

public:
  ConditionMonitor(double _notification_interval,
                   double _check_interval) noexcept
    :notification_interval(_notification_interval),
     check_interval(_check_interval) {}

  virtual ~ConditionMonitor() noexcept = default;

  void Update(const ConditionMonitorInput &input) noexcept;

  /** Off: the conditions are followed as before, but nothing is
      announced (a computer over a recorded flight). */
  void SetAnnounce(bool on) noexcept {
    announce = on;
  }

protected:
  virtual bool Evaluate(const ConditionMonitorInput &input) noexcept = 0;
  virtual void Announce() noexcept = 0;
  virtual void RememberState() noexcept = 0;
};

class ConditionMonitorWind final : public ConditionMonitor {
  SpeedVector wind = SpeedVector::Zero(), last_wind = SpeedVector::Zero();

public:
  ConditionMonitorWind() noexcept :ConditionMonitor(300, 10) {}

protected:
  bool Evaluate(const ConditionMonitorInput &input) noexcept override;
  void Announce() noexcept override;
  void RememberState() noexcept override;
};

class ConditionMonitorFinalGlide final : public ConditionMonitor {
  double filtered = 0, saved = 0;

public:
  ConditionMonitorFinalGlide() noexcept :ConditionMonitor(300, 1) {}

protected:
  bool Evaluate(const ConditionMonitorInput &input) noexcept override;
  void Announce() noexcept override;
  void RememberState() noexcept override;
};

class ConditionMonitorSunset final : public ConditionMonitor {
public:
  ConditionMonitorSunset() noexcept :ConditionMonitor(1800, 60) {}

protected:
  bool Evaluate(const ConditionMonitorInput &input) noexcept override;
  void Announce() noexcept override;
  void RememberState() noexcept override {}
};

class ConditionMonitorAATTime final : public ConditionMonitor {
public:
  ConditionMonitorAATTime() noexcept :ConditionMonitor(900, 10) {}

protected:
  bool Evaluate(const ConditionMonitorInput &input) noexcept override;
  void Announce() noexcept override;
  void RememberState() noexcept override {}
};

class ConditionMonitorGlideTerrain final : public ConditionMonitor {
public:
  ConditionMonitorGlideTerrain() noexcept :ConditionMonitor(300, 1) {}

protected:
  bool Evaluate(const ConditionMonitorInput &input) noexcept override;
  void Announce() noexcept override;
  void RememberState() noexcept override {}
};

class ConditionMonitorLandableReachable final : public ConditionMonitor {
  bool now_reachable = false, last_reachable = false;

public:
  ConditionMonitorLandableReachable() noexcept :ConditionMonitor(300, 1) {}

protected:
  bool Evaluate(const ConditionMonitorInput &input) noexcept override;
  void Announce() noexcept override;
  void RememberState() noexcept override;
};

/** The six monitors, updated in a fixed order after each fix. */
class ConditionMonitorSet {
  ConditionMonitorWind wind;
  ConditionMonitorFinalGlide final_glide;
  ConditionMonitorSunset sunset;
  ConditionMonitorAATTime aat_time;
  ConditionMonitorGlideTerrain glide_terrain;
  ConditionMonitorLandableReachable landable_reachable;

public:
  void Update(const ConditionMonitorInput &input) noexcept;

  /** See ConditionMonitor::SetAnnounce(). */
  void SetAnnounce(bool on) noexcept;
};
