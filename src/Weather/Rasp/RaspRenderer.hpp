#pragma once

#include "RaspStore.hpp"
#include "TerrainDisplay/RasterRenderer.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Time/BrokenTime.hpp"

#include <cstdint>
#include <memory>
#include <optional>

class Canvas;
class RasterHeightMap;
class WindowProjection;
class OperationEnvironment;
struct GeoPoint;
struct RaspStyle;

/**
 * Loads the grid of one RASP parameter and time slot into a raster and
 * colours it for the map.  One per map window, made anew when the
 * parameter changes.  UI thread only.
 */
class RaspRenderer {
  std::shared_ptr<const RaspStore> store;
  const int field;

  /** 0: no explicit time */
  unsigned requested_slot = 0;
  unsigned loaded_slot = 0;
  int failed_slot = -1;
  int raster_slot = -1;

  std::unique_ptr<RasterHeightMap> raster;
  /** counts the rasters loaded, so an image knows its raster */
  unsigned raster_serial = 0;

  RasterRenderer renderer;

  /* what the last image was made of */
  bool have_image = false;
  std::uint32_t last_hash = 0;
  bool have_hash = false;
  unsigned image_raster_serial = 0;
  int last_contours = -1, last_contrast = 0, last_brightness = 0;
  double last_scale = 0;
  GeoBounds last_bounds = GeoBounds::Invalid();

public:
  RaspRenderer(std::shared_ptr<const RaspStore> store, int field);
  ~RaspRenderer() noexcept;

  RaspRenderer(const RaspRenderer &) = delete;
  RaspRenderer &operator=(const RaspRenderer &) = delete;

  int GetField() const noexcept {
    return field;
  }

  const RaspStore &GetStore() const noexcept {
    return *store;
  }

  /** The requested slot from @p t when it is a time of day, else none. */
  void SetTime(BrokenTime t) noexcept;

  /**
   * Loads the grid that the requested time (or, without one, @p current)
   * needs, unless it is loaded already or failed last time.
   */
  void Update(BrokenTime current, OperationEnvironment &env);

  [[gnu::pure]] const char *GetFieldName() const noexcept;
  [[gnu::pure]] const char *GetLabel() const noexcept;

  /** The time of the loaded grid; invalid without one. */
  [[gnu::pure]] BrokenTime GetTime() const noexcept;

  bool HasRaster() const noexcept {
    return raster != nullptr;
  }

  [[gnu::pure]] bool IsInside(const GeoPoint &p) const noexcept;

  /** The value at @p p in system units (the style's display factor and
      offset applied); none outside the grid or where it has no value. */
  [[gnu::pure]] std::optional<double> GetValue(const GeoPoint &p) const noexcept;

  [[gnu::pure]] const RaspStyle &GetStyle() const noexcept;

  /**
   * Prepares the image of the view; false when there is nothing to draw.
   * @param contours 0 (off) to 4 (superfine)
   */
  bool Generate(const WindowProjection &projection, int contrast,
                int brightness, int contours);

  /** @param opacity 0..1 */
  void Draw(Canvas &canvas, const WindowProjection &projection,
            float opacity) noexcept;

  RasterRenderer &GetRasterRenderer() noexcept {
    return renderer;
  }
};

/**
 * Colours a legend of @p style into @p renderer: @p width × @p height
 * cells whose heights run along x from the first threshold to the last,
 * with the contour lines of @p contours (0..4) as the map draws them.
 * Kept on the CPU.  Returns whether the overlay ramp (with opacity) was
 * used, so the caller can paint something behind it.
 */
bool
GenerateRaspColorbar(RasterRenderer &renderer, const RaspStyle &style,
                     int contours, unsigned width, unsigned height) noexcept;
