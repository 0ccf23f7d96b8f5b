#pragma once

#include "MovingMap/AirspaceFillRenderer.hpp"
#include "MovingMap/CachedLayer.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Geodata/Airspace/AirspaceWarningCopy.hpp"
#include "TaskGlide/AircraftState.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class Canvas;
class WindowProjection;
class Airspaces;
class AbstractAirspace;
class ProtectedAirspaceWarningManager;
struct AirspaceLook;
struct AirspaceRendererSettings;
struct AirspaceWarningConfig;
struct MoreData;
struct DerivedInfo;
struct ComputerSettings;

/**
 * The airspaces on the map: per-class borders and fills by the fill
 * mode, warned airspaces and those the aircraft is inside emphasised,
 * acknowledged ones without fill, cleared ones kept free of fill, and
 * the intercept markers.  Where off-screen buffers have a stencil, the
 * layer is rendered into a cached texture and reused while the view and
 * the content do not change.  UI thread only.
 */
class AirspaceRenderer {
public:
  struct Counters {
    unsigned renders = 0, reuses = 0, directs = 0, scrolls = 0;
    /* frames without an airspace near the screen: nothing drawn */
    unsigned empty = 0;
  };

private:
  const AirspaceLook &look;
  const Airspaces *airspaces = nullptr;
  const ProtectedAirspaceWarningManager *warning_manager = nullptr;

  AirspaceWarningCopy::FixedList<GeoPoint, 32> intersections;

  /* airspaces draw the same at the same place whatever part of the
     layer is rendered: a pan scrolls it */
  CachedLayer layer{true, true};
  unsigned database_serial = ~0u, warnings_serial = ~0u;

  AirspaceFillBuffers buffers;
  std::vector<const AbstractAirspace *> visible;

  /* the airspaces the layer was rendered with and their state words,
     ordered by address, and the hash of its settings */
  using Content = std::vector<std::pair<const AbstractAirspace *, std::uint64_t>>;
  Content layer_content, current_content;
  std::uint64_t layer_settings_hash = 0;

  /* the boxes of airspaces that came into or left the list */
  std::unordered_map<const AbstractAirspace *, GeoBounds> bounds_cache;

  /* tests force these */
  std::optional<bool> offscreen_stencil;
  std::optional<unsigned> stencil_bits;
  bool one_call_per_shape = false;

  Counters counters;

public:
  explicit AirspaceRenderer(const AirspaceLook &_look) noexcept;

  void SetAirspaces(const Airspaces *_airspaces) noexcept {
    airspaces = _airspaces;
    layer.Invalidate();
    bounds_cache.clear();
  }

  void SetWarningManager(const ProtectedAirspaceWarningManager *m) noexcept {
    warning_manager = m;
    layer.Invalidate();
  }

  /** Every airspace in range, without the visibility filter. */
  void Draw(Canvas &canvas, const WindowProjection &projection,
            const AirspaceRendererSettings &settings);

  /**
   * Every airspace in range with a given warnings copy and warning
   * classes (may be null).
   */
  void DrawWith(Canvas &canvas, const WindowProjection &projection,
                const AirspaceRendererSettings &settings,
                AirspaceWarningCopy &copy,
                const AirspaceWarningConfig *warning_config);

  /** The airspaces the visibility filter passes, and all warned ones. */
  void DrawFiltered(Canvas &canvas, const WindowProjection &projection,
                    const MoreData &basic, const DerivedInfo &calculated,
                    const ComputerSettings &computer,
                    const AirspaceRendererSettings &settings);

  /** The intercept markers of the last draw. */
  void DrawIntersections(Canvas &canvas,
                         const WindowProjection &projection) const noexcept;

  /** Forces whether off-screen buffers have a stencil (tests). */
  void ForceOffscreenStencil(std::optional<bool> v) noexcept {
    offscreen_stencil = v;
  }

  /** Forces the stencil depth the pass sees (tests). */
  void ForceStencilBits(std::optional<unsigned> bits) noexcept {
    stencil_bits = bits;
  }

  /** Draws each airspace in its own calls, as before batching (tests). */
  void ForceOneCallPerShape(bool v) noexcept {
    one_call_per_shape = v;
  }

  const Counters &GetCounters() const noexcept { return counters; }
  CachedLayer &GetLayer() noexcept { return layer; }

  /** The content hash of a frame (settings, airspaces and their state). */
  [[gnu::pure]] static std::uint64_t
  ContentHash(const AirspaceRendererSettings &settings,
              const std::vector<const AbstractAirspace *> &airspaces,
              const AirspaceWarningCopy &warnings) noexcept;

private:
  template<typename P>
  void DrawCommon(Canvas &canvas, const WindowProjection &projection,
                  const AirspaceRendererSettings &settings,
                  AirspaceWarningCopy &copy,
                  const AirspaceWarningConfig *warning_config, P &&predicate);

  void RenderPass(Canvas &canvas, const WindowProjection &projection,
                  const AirspaceRendererSettings &settings,
                  const AirspaceWarningCopy &copy,
                  const AirspaceWarningConfig *warning_config,
                  const std::vector<const AbstractAirspace *> &list);

  unsigned GetStencilBits() const noexcept;

  /* current_content from the list and the copy */
  void CollectContent(const AirspaceWarningCopy &copy);

  /**
   * Whether the layer still shows the current content where it reaches,
   * although the hash changed: only airspaces that do not touch the
   * layer came into or left the list (a pan along the query's edge).
   */
  bool SameContentInLayer(const AirspaceRendererSettings &settings,
                          const AirspaceWarningCopy &copy);

  void StoreLayerContent(const AirspaceRendererSettings &settings,
                         const AirspaceWarningCopy &copy, std::uint64_t hash);
};
