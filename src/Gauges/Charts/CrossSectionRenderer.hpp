#pragma once

#include "ChartRenderer.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class Canvas;
class GlidePolar;
class RasterTerrain;
struct GlideSettings;
struct SpeedVector;
struct ChartLook;
struct CrossSectionLook;

/** What the y axis of the cross-section spans at altitude @p a: at
    least 3300 m, 1000 m kept above the aircraft. */
struct CrossSectionHeights {
  double min, max;
};

[[gnu::const]] CrossSectionHeights
GetCrossSectionHeights(double altitude) noexcept;

constexpr unsigned CROSS_SECTION_SAMPLES = 64;

/** One filled polygon of the terrain profile (chart units). */
struct CrossSectionPolygon {
  bool water;
  std::vector<ChartPoint> points;
};

/**
 * The terrain profile of @p samples over 0..@p x_max, closed at
 * @p y_min: runs of terrain and of water (−32767..−30000, at height 0),
 * split at the midpoints where the kind changes; no-data samples
 * (−32768) leave gaps.
 */
std::vector<CrossSectionPolygon>
BuildCrossSectionPolygons(std::span<const std::int16_t> samples, double x_max,
                          double y_min);

/** The glide line of the cross-section in chart units. */
struct CrossSectionGlideLine {
  ChartPoint from, to;
};

/**
 * The straight glide from @p altitude over @p vector with @p wind: to
 * the arrival height at the end, or to where it meets height 0.
 * Nothing without a valid polar or when the glide cannot be solved.
 */
[[gnu::pure]] std::optional<CrossSectionGlideLine>
GetCrossSectionGlideLine(const GlideSettings &settings,
                         const GlidePolar &polar, const GeoVector &vector,
                         double altitude, const SpeedVector &wind) noexcept;

/**
 * A vertical slice along the track: terrain, thermal heights, the glide
 * line, the aircraft, the grid; the airspaces come from the caller (the
 * map library draws them).  UI thread.
 */
class CrossSectionRenderer {
public:
  using AirspaceDrawer =
    std::function<void(ChartRenderer &chart, const GeoPoint &start,
                       const GeoVector &vector,
                       const CrossSectionRenderer &renderer)>;

private:
  const CrossSectionLook &look;
  const ChartLook &chart_look;
  const bool inverse;

  std::unique_ptr<MoreData> basic;
  std::unique_ptr<DerivedInfo> calculated;
  std::unique_ptr<ComputerSettings> computer;
  std::unique_ptr<MapSettings> map;

  const RasterTerrain *terrain = nullptr;
  AirspaceDrawer airspaces;

  GeoPoint start = GeoPoint::Invalid();
  GeoVector vector{50000, Angle::Zero()};

public:
  CrossSectionRenderer(const CrossSectionLook &look,
                       const ChartLook &chart_look, bool inverse) noexcept;
  ~CrossSectionRenderer() noexcept;

  void SetTerrain(const RasterTerrain *_terrain) noexcept {
    terrain = _terrain;
  }

  void SetAirspaces(AirspaceDrawer drawer) noexcept {
    airspaces = std::move(drawer);
  }

  /** Copies the records; the settings stay as read last. */
  void ReadBlackboard(const MoreData &basic,
                      const DerivedInfo &calculated) noexcept;

  void ReadBlackboard(const MoreData &basic, const DerivedInfo &calculated,
                      const ComputerSettings &computer,
                      const MapSettings &map) noexcept;

  const MoreData &GetBasic() const noexcept { return *basic; }
  const DerivedInfo &GetCalculated() const noexcept { return *calculated; }
  const ComputerSettings &GetComputerSettings() const noexcept {
    return *computer;
  }
  const MapSettings &GetMapSettings() const noexcept { return *map; }
  const GeoPoint &GetStart() const noexcept { return start; }
  const GeoVector &GetVector() const noexcept { return vector; }

  void SetStart(const GeoPoint &p) noexcept { start = p; }
  void SetDirection(Angle bearing) noexcept { vector.bearing = bearing; }
  /** Negative: the aircraft is not moving. */
  void SetLength(double length) noexcept { vector.distance = length; }

  /** From the records read last: along the track, 50 km long, or "Not
      moving" without location or track. */
  void UpdateFromTrack(double length = 50000) noexcept;

  void Draw(Canvas &canvas, const PixelRect &rc) const noexcept;

private:
  std::array<std::int16_t, CROSS_SECTION_SAMPLES> SampleTerrain() const noexcept;
  void DrawGlideLine(ChartRenderer &chart) const noexcept;
  void DrawAircraft(Canvas &canvas, const ChartRenderer &chart,
                    const PixelRect &rc) const noexcept;
};
