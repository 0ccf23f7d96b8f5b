#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/DataField/DataField.hpp"
#include "FlightData/Settings/MapSettings.hpp"

#include <memory>

class Widget;
class TerrainRenderer;
class TopographyRenderer;
class TerrainPreviewWindow;

/** "Map Display > Elements": what the map draws besides the terrain. */
class SymbolsConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    GROUND_TRACK, TURN_BACK_MARKER, FLARM_TRAFFIC, FADE_TRAFFIC,
    TRAIL_LENGTH, TRAIL_DRIFT, TRAIL_TYPE, TRAIL_SCALED, DETOUR_COST,
    AIRCRAFT_SYMBOL, WIND_ARROW, ONLINE_TRAFFIC, DISTANCE_RINGS,
  };

  SymbolsConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

  /** "Trail type" and "Trail scaled" only with a trail. */
  void UpdateAvailability() noexcept;

private:
  void OnModified(DataField &df) noexcept override;
};

/** "Map Display > Orientation": rotation, shift and zoom. */
class MapDisplayConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    CRUISE_ORIENTATION, CIRCLING_ORIENTATION, CIRCLING_ZOOM, SHIFT_BIAS,
    GLIDER_POSITION, MAX_AUTO_ZOOM_DISTANCE, DISTINCT_ZOOM,
  };

  MapDisplayConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

  /** "Map shift reference" only with "North up" or "Wind up" in cruise. */
  void UpdateAvailability() noexcept;

private:
  void OnModified(DataField &df) noexcept override;
};

/** "Map Display > Overlays": thermal band, final glide and vario bars. */
class MapOverlaysConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    THERMAL_BAND, FINAL_GLIDE_BAR, FINAL_GLIDE_BAR_MC0, VARIO_BAR,
  };

  MapOverlaysConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

  void UpdateAvailability() noexcept;

private:
  void OnModified(DataField &df) noexcept override;
};

/** The percent of a stored terrain contrast or brightness. */
[[gnu::const]] int
TerrainPercent(int stored) noexcept;

/** The stored contrast or brightness of a percent (0 % is 1). */
[[gnu::const]] int
TerrainStoredValue(int percent) noexcept;

/**
 * "Map Display > Terrain": how terrain and topography are drawn, with a
 * preview while terrain is loaded.  The two switches act on the running
 * settings at once; the rest reaches the map on Save().
 */
class TerrainDisplayConfigPanel final : public RowFormWidget,
                                        DataFieldListener {
public:
  enum Row : unsigned {
    ENABLE, TOPOGRAPHY, SPACER, RAMP, SLOPE_SHADING, CONTRAST, BRIGHTNESS,
    CONTOURS, PREVIEW_SPACER, PREVIEW,
  };

private:
  TerrainRendererSettings working{}, start{};
  bool start_topography = false;

  std::unique_ptr<TerrainRenderer> preview_renderer;
  std::unique_ptr<TopographyRenderer> preview_topography;
  TerrainPreviewWindow *preview = nullptr;

public:
  TerrainDisplayConfigPanel() noexcept;
  ~TerrainDisplayConfigPanel() noexcept override;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

  bool HasPreview() const noexcept { return preview != nullptr; }
  const TerrainRendererSettings &GetWorkingCopy() const noexcept {
    return working;
  }

  void UpdateAvailability() noexcept;

private:
  void ReadWorkingCopy() noexcept;
  void UpdatePreview() noexcept;
  void OnModified(DataField &df) noexcept override;
};

std::unique_ptr<Widget>
CreateSymbolsConfigPanel();

std::unique_ptr<Widget>
CreateMapDisplayConfigPanel();

std::unique_ptr<Widget>
CreateMapOverlaysConfigPanel();

std::unique_ptr<Widget>
CreateTerrainDisplayConfigPanel();
