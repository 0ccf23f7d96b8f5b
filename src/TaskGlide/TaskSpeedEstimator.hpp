#pragma once

#include "Foundation/Math/DiffFilter.hpp"
#include "Foundation/Math/LowPassFilter.hpp"
#include "TaskGlide/TaskStats.hpp"

#include <array>

class GlidePolar;
struct AircraftState;

/** Turns successive values of one distance figure into its rate of change. */
class DistanceSpeedEstimator {
  /** Seconds of the day of the last sample fed; -1 when none. */
  double last_time;
  std::array<double, 3> history;
  unsigned count;
  DiffFilter diff_filter;
  LowPassFilter low_pass;
  /** Set for shrinking figures: their speed is the rate of decrease. */
  bool negate;

public:
  explicit DistanceSpeedEstimator(bool negate) noexcept;

  /** Restarts from the record's distance and average speed; incremental speed 0. */
  void Reset(TaskDistanceStats &data) noexcept;

  /** Feeds the figure of the fix at @p time (seconds of the day). */
  void Update(TaskDistanceStats &data, double time) noexcept;
};

/** Rate of change of the altitude difference of a remaining solution. */
class TaskVarioEstimator {
  DiffFilter diff_filter;
  LowPassFilter low_pass;

public:
  TaskVarioEstimator() noexcept;

  void Reset(double &vario, const GlideResult &solution) noexcept;
  void Update(double &vario, const GlideResult &solution) noexcept;
};

/** The speed estimators of one task segment. */
class TaskSpeedEstimator {
  DistanceSpeedEstimator remaining_effective, remaining, planned, travelled;
  TaskVarioEstimator vario;
  bool initialised;

public:
  TaskSpeedEstimator() noexcept;

  /** Back to the warm-up: estimators restart from the record. */
  void Reset(TaskSegmentStats &data) noexcept;

  /** Once per fix at @p time (seconds of the day). */
  void Update(TaskSegmentStats &data, double time) noexcept;

private:
  void ResetEstimators(TaskSegmentStats &data) noexcept;
};

/** Travelled speed over a sliding window of up to 60 samples, about a minute apart. */
class TaskWindowSpeed {
  struct Sample {
    double time, distance;
  };

  std::array<Sample, 60> samples;
  /** Index of the oldest sample. */
  unsigned head;
  unsigned size;

  /** Seconds of the day of the sample clock; -1 when none. */
  double clock;

public:
  TaskWindowSpeed() noexcept;

  void Reset(TaskWindowStats &window) noexcept;

  /** Once per fix; @p time seconds of the day, negative when unknown. */
  void Update(TaskStats &stats, double time) noexcept;

private:
  void AddSample(TaskWindowStats &window, double time, double distance) noexcept;
};

/** Speeds made good towards the goal, filtered over 15 s and 180 s. */
class TaskInstantSpeed {
  LowPassFilter fast, slow;

public:
  TaskInstantSpeed() noexcept;

  void Reset(TaskStats &stats) noexcept;

  /** From the remaining solutions of the task and the leg. */
  void Update(TaskStats &stats, const AircraftState &state, const GlidePolar &polar) noexcept;
};

/** The estimators of one task. */
class TaskStatsComputer {
public:
  TaskSpeedEstimator total, leg;
  TaskWindowSpeed window;
  TaskInstantSpeed inst_speed;

  /** Resets the record and every estimator. */
  void Reset(TaskStats &stats) noexcept;

  /** Average speeds, distance-speed estimators and the window speed, once per fix. */
  void ComputeSpeeds(TaskStats &stats, double time) noexcept;
};
