#pragma once

#include "GlideComputerHooks.hpp"
#include "Contest/Trace.hpp"

#include <array>
#include <mutex>
#include <vector>

struct MoreData;
struct DerivedInfo;
struct ContestSettings;

/** A climb-rate sample of the trail between trace points. */
struct TrailVarioSample {
  /** whole seconds */
  unsigned time;
  float vario;
};

/**
 * The glide computer's three flight traces (full, contest, sprint) and
 * the fine climb-rate samples of the trail.  The full trace and the
 * samples are written and read under the recorder's lock; the contest and
 * sprint traces belong to the calculation thread.
 */
class TraceRecorder final : public TrailVarioSink {
public:
  static constexpr unsigned RING_SIZE = 512;
  static constexpr unsigned FULL_SIZE = 25200;
  static constexpr unsigned FULL_SIZE_SLOW_CPU = 1024;

private:
  mutable std::mutex mutex;

  Trace full;
  Trace contest;
  Trace sprint;

  std::array<TrailVarioSample, RING_SIZE> ring;
  unsigned head = 0, tail = 0;

  std::vector<TrailVarioSample> archive;

public:
  explicit TraceRecorder(bool slow_cpu) noexcept;

  /** The full trace's capacity follows IsSlowCPU(). */
  TraceRecorder() noexcept;

  TraceRecorder(const TraceRecorder &) = delete;
  TraceRecorder &operator=(const TraceRecorder &) = delete;

  /** Take-off and a new flight: every trace and sample is dropped. */
  void Reset() noexcept;

  /** The merge thread's climb-rate sample. */
  void AddVarioSample(unsigned time, double vario) noexcept override;

  /** One fix of the calculation thread. */
  void Update(const ContestSettings &settings, const MoreData &basic,
              const DerivedInfo &calculated);

  /** The lock of the full trace and the samples. */
  [[nodiscard]] std::unique_lock<std::mutex> Lock() const noexcept {
    return std::unique_lock<std::mutex>{mutex};
  }

  /** Read under Lock() from other threads. */
  const Trace &GetFullTrace() const noexcept { return full; }

  /** The calculation thread's own. */
  const Trace &GetContestTrace() const noexcept { return contest; }
  const Trace &GetSprintTrace() const noexcept { return sprint; }

  /**
   * Appends the samples from @p time on to @p dest; the caller holds
   * Lock().
   */
  void CopySamplesSince(unsigned time,
                        std::vector<TrailVarioSample> &dest) const;

  /** The ring's samples, oldest first (tests; under Lock()). */
  std::vector<TrailVarioSample> GetRingSamples() const;

  const std::vector<TrailVarioSample> &GetArchive() const noexcept {
    return archive;
  }

private:
  bool RingEmpty() const noexcept { return head == tail; }
  const TrailVarioSample &RingNewest() const noexcept {
    return ring[(tail + RING_SIZE - 1) % RING_SIZE];
  }
};

/**
 * Cuts a time-ordered copy to at most @p max_points (the newest kept
 * whole, the older ones decimated), with at least the step @p decimation.
 */
void
LimitTraceCount(std::vector<TracePoint> &points, unsigned max_points,
                unsigned decimation) noexcept;
