#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Toolkit/Canvas/Color.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Canvas;
class Font;
struct FlarmRangeSector;

/** One sector of the range plot; the sectors share 360° starting
    straight ahead and run clockwise. */
struct FlarmPlotSector {
  /** measured or estimated range, metres */
  std::optional<std::uint32_t> range;
  /** enough data behind the range */
  bool reliable = false;
  /** the largest distance seen (the estimate only), metres */
  std::optional<std::uint32_t> largest;
};

using FlarmPlotSectors = std::vector<FlarmPlotSector>;

/** FLARM's minimum range at @p bearing from the heading (radians):
    2 nm ahead, 1 nm to the sides and behind. */
[[gnu::const]] double
FlarmReferenceRange(double bearing) noexcept;

/** A reliable sector @p i of @p n with a range below the reference. */
[[gnu::pure]] bool
IsShortSector(const FlarmPlotSector &sector, unsigned i, unsigned n) noexcept;

/** The short reliable sectors and the reliable ones. */
struct ShortSectorCount {
  unsigned short_count = 0, reliable = 0;
};

[[gnu::pure]] ShortSectorCount
CountShortSectors(const FlarmPlotSectors &sectors) noexcept;

/** "short / reliable"; empty without a reliable sector. */
std::string
FormatShortSectors(const FlarmPlotSectors &sectors);

/** The rings of a plot whose largest range is @p largest metres. */
struct FlarmRangeScale {
  /** ring step in the user's distance unit */
  double step;
  unsigned rings;
  /** the plot radius, metres */
  double radius;
};

FlarmRangeScale
ComputeFlarmRangeScale(double largest) noexcept;

/** The mean of the larger half of a sector's contacts, metres; none
    without contacts. */
[[gnu::pure]] std::optional<std::uint32_t>
EstimatedRange(const FlarmRangeSector &sector) noexcept;

/** The colours, pens and font the plot draws with. */
struct FlarmRangePlotLook {
  Color background, text;
  /** short sectors */
  Color warning{254, 132, 56};
  Color neutral{128, 128, 128};
  /** the own aircraft */
  Color aircraft{0, 0, 0};
  const Font *font = nullptr;
};

/** The plot in @p rc: sectors, largest-range arcs, the reference, rings,
    the range setting and the own aircraft; "No data" without ranges. */
void
DrawFlarmRangePlot(Canvas &canvas, const PixelRect &rc,
                   const FlarmRangePlotLook &look,
                   const FlarmPlotSectors &sectors,
                   std::optional<unsigned> range_setting) noexcept;

/** The plot as a window of the range dialogs. */
class FlarmRangePlot final : public PaintWindow {
  FlarmRangePlotLook look;
  FlarmPlotSectors sectors;
  std::optional<unsigned> range_setting;

public:
  explicit FlarmRangePlot(const FlarmRangePlotLook &_look) noexcept
    :look(_look) {}

  void SetSectors(FlarmPlotSectors &&list) noexcept {
    sectors = std::move(list);
    Invalidate();
  }

  void SetRangeSetting(std::optional<unsigned> setting) noexcept {
    range_setting = setting;
    Invalidate();
  }

  const FlarmPlotSectors &GetSectors() const noexcept { return sectors; }
  std::optional<unsigned> GetRangeSetting() const noexcept {
    return range_setting;
  }

  void OnPaint(Canvas &canvas) override;
};
