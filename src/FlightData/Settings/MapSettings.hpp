#pragma once

#include "AirspaceClass.hpp"
#include "FlightData/Profile/RGB8Color.hpp"

#include <array>
#include <cstdint>

struct TerrainRendererSettings {
  /** "DrawTerrain" */
  bool enable;

  /** "SlopeShadingType", 0..4 */
  std::uint8_t slope_shading;

  /** "TerrainContrast", "TerrainBrightness" */
  std::int16_t contrast, brightness;

  /** "TerrainRamp", at most 17 */
  std::uint16_t ramp;

  /** "TerrainContours", at most 7 */
  std::uint8_t contours;

  static constexpr std::uint8_t MAX_SLOPE_SHADING = 4;
  static constexpr std::uint16_t MAX_RAMP = 17;
  static constexpr std::uint8_t MAX_CONTOURS = 7;

  void SetDefaults() noexcept;
};

struct WaypointRendererSettings {
  /** "DisplayText" */
  std::uint8_t display_text_type;

  /** "WaypointArrivalHeightDisplay" */
  std::uint8_t arrival_height_display;

  /** "WayPointLabelSelection" */
  std::uint8_t label_selection;

  /** "WayPointLabelStyle" */
  std::uint8_t landable_render_mode;

  /** "AppIndLandable" */
  std::uint8_t landable_style;

  /** "AppUseSWLandablesRendering" */
  bool vector_landable_rendering;

  /** "AppScaleRunwayLength" */
  bool scale_runway_length;

  /** "AppLandableRenderingScale", percent */
  std::uint32_t landable_rendering_scale;

  /** "MapWaypointIconScale", percent */
  std::uint32_t waypoint_icon_scale;

  void SetDefaults() noexcept;
};

/** How one airspace class is drawn. */
struct AirspaceClassRendererSettings {
  /** "AirspaceDisplay<class>" */
  bool display;

  /** "AirspaceBorderColor<class>", "AirspaceFillColor<class>" */
  RGB8Color border_color, fill_color;

  /** "AirspaceBorderWidth<class>" */
  std::uint32_t border_width;

  /** "AirspaceFillMode<class>" */
  std::uint8_t fill_mode;

  void SetDefaults() noexcept;
};

struct AirspaceRendererSettings {
  /** airspaces are drawn at all */
  bool enable;

  /** "AirspaceBlackOutline" */
  bool black_outline;

  /** "AltitudeMode" */
  std::uint8_t altitude_mode;

  /** "ClipAlt", metres */
  std::uint32_t clip_altitude;

  /** "AirspaceFillMode" */
  std::uint8_t fill_mode;

  /** "AirspaceLabelSelection" */
  std::uint8_t label_selection;

  /** "AirspaceShowNOTAMLabels" */
  bool show_notam_labels;

  std::array<AirspaceClassRendererSettings, AIRSPACECLASSCOUNT> classes;

  void SetDefaults() noexcept;
};

struct MapSettings {
  /** "CircleZoom" */
  bool circle_zoom_enabled;

  /** "MaxAutoZoomDistance", metres */
  double max_auto_zoom_distance;

  /** "DrawTopology" */
  bool topography_enabled;

  TerrainRendererSettings terrain;

  /** "AircraftSymbol" */
  std::uint8_t aircraft_symbol;

  /** "DetourCostMarker" */
  bool detour_cost_markers_enabled;

  /** "DisplayTrackBearing" */
  std::uint8_t display_ground_track;

  /** "AutoZoom" */
  bool auto_zoom_enabled;

  /** "WindArrowStyle" */
  std::uint8_t wind_arrow_style;

  WaypointRendererSettings waypoint;

  AirspaceRendererSettings airspace;

  /** "GliderScreenPosition", percent from the bottom */
  std::int32_t glider_screen_position;

  /** "OrientationCruise", "OrientationCircling", 0..4 */
  std::uint8_t cruise_orientation, circling_orientation;

  /** "CruiseMapScale", "ClimbMapScale": the stored scales */
  double cruise_scale, circling_scale;

  /** "MapShiftBias" */
  std::uint8_t map_shift_bias;

  /** "EnableFLARMDisplay" */
  bool show_flarm_on_map;

  /** traffic without a position is shown too */
  bool show_flarm_alarm_level;

  /** "FadeTraffic" */
  bool fade_traffic;

  /** "EnableThermalProfile" */
  bool show_thermal_profile;

  /** "DistanceRingsEnabled" */
  bool show_distance_rings;

  /** "EnableFinalGlideBarMC0" */
  bool final_glide_bar_mc0_enabled;

  /** "FinalGlideBarDisplayMode" */
  std::uint8_t final_glide_bar_display_mode;

  /** "EnableVarioBar" */
  bool vario_bar_enabled;

  /** "ShowFAITriangleAreas" */
  bool show_fai_triangle_areas;

  /** "OnlineTrafficMapMode" */
  std::uint8_t skylines_traffic_map_mode;

  /** "FAITriangleThreshold" (0 or 1) */
  std::uint8_t fai_triangle_threshold;

  struct Trail {
    /** "TrailDrift" */
    bool wind_drift_enabled;

    /** "SnailWidthScale" */
    bool scaling_enabled;

    /** "SnailType" */
    std::uint8_t type;

    /** "SnailTrail" */
    std::uint8_t length;

    void SetDefaults() noexcept;
  } trail;

  struct ItemList {
    /** "EnableLocationMapItem" */
    bool add_location;

    /** "EnableArrivalAltitudeMapItem" */
    bool add_arrival_altitude;

    void SetDefaults() noexcept;
  } item_list;

  /** "Show95PercentRuleHelpers" */
  bool show_95_percent_rule_helpers;

  /** "RaspLayerOpacity", percent */
  std::uint8_t rasp_layer_opacity;

  /** "RaspContours" */
  std::int32_t rasp_contours;

  static constexpr unsigned MAX_ORIENTATION = 4;

  /** A record with the defaults. */
  MapSettings() noexcept {
    SetDefaults();
  }

  void SetDefaults() noexcept;
};
