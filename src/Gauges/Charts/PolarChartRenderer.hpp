#pragma once

#include "ChartRenderer.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <optional>
#include <vector>

class Canvas;
class CuSonde;
class GlidePolar;
struct ChartLook;

/** The measured climb by whole speed (m/s): sums of vario samples and
    their counts, as the glide computer keeps them. */
struct ClimbBySpeed {
  const std::array<double, 100> &sum;
  const std::array<unsigned, 100> &count;
};

/** The speed-to-fly curve of the polar chart (m/s against m/s). */
struct DolphinCurve {
  std::vector<ChartPoint> points;
  /** where the "Dolphin" tag goes; none when the curve never falls below
      0.8 of the sink at Vmax (then the tag would label nothing) */
  std::optional<ChartPoint> label;
};

/** The dolphin curve of a valid polar at its MacCready value. */
DolphinCurve
ComputeDolphinCurve(const GlidePolar &polar) noexcept;

/** The optimum and average cross-country speed against MacCready
    0..5.2 m/s, 26 points each. */
struct MacCreadyCurves {
  std::vector<ChartPoint> optimum, average;
};

MacCreadyCurves
ComputeMacCreadyCurves(const GlidePolar &polar) noexcept;

/** What the temperature chart spans (kelvin, level indexes). */
struct SoundingRange {
  double min, max;
  unsigned lowest, highest;
  bool found;

  /** the chart draws only a sounding over at least two levels */
  bool IsDrawable() const noexcept { return found && lowest < highest; }
};

SoundingRange
ScanSounding(const CuSonde &sonde) noexcept;

/** The overweight colour of the wing-loading line: red, light red on a
    white chart text. */
Color
OverweightColor(const ChartLook &look) noexcept;

void
DrawPolarChart(Canvas &canvas, const PixelRect &rc, const ChartLook &look,
               const ClimbBySpeed &climb, const GlidePolar &polar,
               bool overweight) noexcept;

void
DrawMacCreadyChart(Canvas &canvas, const PixelRect &rc, const ChartLook &look,
                   const GlidePolar &polar, bool overweight) noexcept;

/** Mass and wing loading, two lines near the bottom of @p rc. */
void
DrawPolarInfoText(Canvas &canvas, const PixelRect &rc, const ChartLook &look,
                  const GlidePolar &polar, bool overweight) noexcept;

/** @p sonde is a copy taken under its lock. */
void
DrawTemperatureChart(Canvas &canvas, const PixelRect &rc,
                     const ChartLook &look, const CuSonde &sonde) noexcept;
