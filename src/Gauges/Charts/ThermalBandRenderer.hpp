#pragma once

#include "ChartRenderer.hpp"

#include <optional>
#include <vector>

struct ThermalBandLook;
struct ThermalBand;
struct MoreData;
struct DerivedInfo;
struct ComputerSettings;
struct TaskBehaviour;
struct OrderedTaskSettings;

/* the glide computer's thermal bands as the charts read them */

/** Two slices or more, the top one reached after more than 30 s. */
[[gnu::pure]] bool
IsThermalBandValid(const ThermalBand &band) noexcept;

/** The middle of slice @p i; the top slice by how far it was filled. */
[[gnu::pure]] double
GetThermalBandHeight(const ThermalBand &band, unsigned i) noexcept;

/** The best climb below the top slice. */
[[gnu::pure]] double
GetThermalBandMaxClimb(const ThermalBand &band) noexcept;

/** The polygon of a band: climbs smoothed with half the neighbours'
    weight, heights above @p e. */
std::vector<ChartPoint>
ThermalBandPolygon(const ThermalBand &band, double e) noexcept;

/** The MacCready value scaled by height over a range of heights. */
struct MacCreadyRiskCurve {
  std::vector<ChartPoint> points;
  /** where the tag goes: none when no point reaches 0.3 × MC */
  std::optional<ChartPoint> tag;
};

/**
 * The curve over heights @p y_min .. @p y_max above @p e in 32 steps:
 * empty for a MacCready value not above 0 or an empty range.
 * @p ceiling is the maximum thermal height, @p safety the arrival
 * safety height.
 */
MacCreadyRiskCurve
ComputeMacCreadyRiskCurve(double mc, double risk_gamma, double safety,
                          double ceiling, double e, double y_min,
                          double y_max) noexcept;

/**
 * The climb by height of the flight's thermals: as the analysis chart,
 * as the map's compact overlay and as the InfoBox spark.
 */
class ThermalBandRenderer {
  const ThermalBandLook &look;
  const ChartLook &chart_look;

public:
  ThermalBandRenderer(const ThermalBandLook &_look,
                      const ChartLook &_chart_look) noexcept
    :look(_look), chart_look(_chart_look) {}

  /**
   * The analysis chart (@p compact false) or the map overlay (@p compact
   * true).  @p ordered_settings may be null.
   */
  void DrawBandChart(const MoreData &basic, const DerivedInfo &calculated,
                     const ComputerSettings &settings, Canvas &canvas,
                     const PixelRect &rc, const TaskBehaviour &task_behaviour,
                     bool compact,
                     const OrderedTaskSettings *ordered_settings) const noexcept;

  /** The InfoBox form: no titles, the caller's background stays. */
  void DrawBandSpark(const MoreData &basic, const DerivedInfo &calculated,
                     const ComputerSettings &settings, Canvas &canvas,
                     const PixelRect &rc,
                     const TaskBehaviour &task_behaviour) const noexcept;

  /** Ranges, bands, risk curve, height lines and the aircraft into
      @p chart. */
  void DrawBand(ChartRenderer &chart, const MoreData &basic,
                const DerivedInfo &calculated, const ComputerSettings &settings,
                const TaskBehaviour &task_behaviour, bool spark, bool compact,
                const OrderedTaskSettings *ordered_settings) const noexcept;

private:
  void DrawBandPolygon(ChartRenderer &chart, const ThermalBand &band,
                       double e, bool primary, bool spark) const noexcept;
  void DrawHeightLines(ChartRenderer &chart, const DerivedInfo &calculated,
                       double e) const noexcept;
};

/** The height the thermal band is drawn above: the reach's terrain base
    when known, else the terrain altitude. */
[[gnu::pure]] double
GetThermalBandReference(const DerivedInfo &calculated) noexcept;
