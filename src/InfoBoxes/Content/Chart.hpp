#pragma once

#include "Base.hpp"

#include <array>
#include <optional>
#include <span>

struct CirclingInfo;
struct ClimbPercentLook;
struct LiftDatabase;
struct TaskLook;
struct TaskSummary;
struct VarioHistory;
class Angle;

/* the contents that draw a small chart instead of a number */

/** The altitude of the flight as a barogram. */
class InfoBoxContentBarogram : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
  void OnCustomPaint(Canvas &canvas, const PixelRect &rc) noexcept override;
};

/** The last samples of a trace, oldest first. */
struct TraceSamples {
  std::array<double, 30> values;
  unsigned size = 0;

  std::span<const double> Get() const noexcept {
    return {values.data(), size};
  }
};

/** The vario (@p netto false) or netto trace. */
[[gnu::pure]] TraceSamples
GetVarioTrace(const VarioHistory &history, bool netto) noexcept;

/** The ring of circle averages: from the tail to the head, wrapping. */
[[gnu::pure]] TraceSamples
GetCirclingAverageTrace(const LiftDatabase &database) noexcept;

/** A trace as a spark, its newest sample as comment. */
class InfoBoxContentSpark : public InfoBoxContent {
public:
  bool HandleClick() noexcept override;

protected:
  /** An empty trace shows the invalid display. */
  static void UpdateTrace(InfoBoxData &data, const TraceSamples &trace,
                          std::uint64_t serial) noexcept;
  static void PaintTrace(Canvas &canvas, const PixelRect &rc,
                         const TraceSamples &trace, bool centred) noexcept;
};

class InfoBoxContentVarioSpark : public InfoBoxContentSpark {
public:
  void Update(InfoBoxData &data) noexcept override;
  void OnCustomPaint(Canvas &canvas, const PixelRect &rc) noexcept override;
};

class InfoBoxContentNettoVarioSpark : public InfoBoxContentSpark {
public:
  void Update(InfoBoxData &data) noexcept override;
  void OnCustomPaint(Canvas &canvas, const PixelRect &rc) noexcept override;
};

class InfoBoxContentCirclingAverageSpark : public InfoBoxContentSpark {
public:
  void Update(InfoBoxData &data) noexcept override;
  void OnCustomPaint(Canvas &canvas, const PixelRect &rc) noexcept override;
};

/** The climb band of the flight's thermals. */
class InfoBoxContentThermalBand : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
  void OnCustomPaint(Canvas &canvas, const PixelRect &rc) noexcept override;
};

/** Where the aircraft is along the task, as a clock. */
class InfoBoxContentTaskProgress : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
  void OnCustomPaint(Canvas &canvas, const PixelRect &rc) noexcept override;
};

/** The shares of circling and climbing as a pie. */
class InfoBoxContentClimbPercent : public InfoBoxContent {
public:
  void Update(InfoBoxData &data) noexcept override;
  bool HandleClick() noexcept override;
  void OnCustomPaint(Canvas &canvas, const PixelRect &rc) noexcept override;
};

/** The whole task spans 0.97 of a turn on the clock. */
inline constexpr double TASK_PROGRESS_TURN = 6.0946897479646;

/** The end of the flown arc for the fraction @p p still to fly; none
    from 0.99 on (at the start). */
[[gnu::const]] std::optional<double>
GetTaskProgressArc(double p) noexcept;

/** The centre and radius of the pie and the clock in @p rc. */
struct ChartCircle {
  PixelPoint centre;
  unsigned radius;
};

[[gnu::pure]] ChartCircle
GetChartCircle(const PixelRect &rc) noexcept;

void
DrawClimbPercentChart(Canvas &canvas, const PixelRect &rc,
                      const ClimbPercentLook &look,
                      const CirclingInfo &circling, bool inverse) noexcept;

void
DrawTaskProgress(Canvas &canvas, const PixelRect &rc, const TaskLook &look,
                 const TaskSummary &summary, bool inverse) noexcept;
