#include "MapSettings.hpp"

void
TerrainRendererSettings::SetDefaults() noexcept
{
  enable = true;
  slope_shading = 3;
  contrast = 65;
  brightness = 192;
  ramp = 0;
  contours = 0;
}

void
WaypointRendererSettings::SetDefaults() noexcept
{
  display_text_type = 7;
  arrival_height_display = 1;
  label_selection = 0;
  landable_render_mode = 5;
  landable_style = 0;
  vector_landable_rendering = true;
  scale_runway_length = false;
  landable_rendering_scale = 100;
  waypoint_icon_scale = 100;
}

void
AirspaceClassRendererSettings::SetDefaults() noexcept
{
  display = true;
  border_color = fill_color = RGB8Color{};
  border_width = 2;
  fill_mode = 1;
}

/** The colour of each class, border and fill alike. */
static constexpr RGB8Color
DefaultAirspaceColor(AirspaceClass c) noexcept
{
  constexpr RGB8Color red{255, 0, 0}, blue{0, 0, 255};

  switch (c) {
  case AirspaceClass::OTHER:
    return {255, 0, 255};

  case AirspaceClass::CLASSB:
  case AirspaceClass::CLASSC:
  case AirspaceClass::CLASSD:
  case AirspaceClass::CTR:
  case AirspaceClass::CLASSE:
  case AirspaceClass::CLASSF:
  case AirspaceClass::TMA:
  case AirspaceClass::AWY:
  case AirspaceClass::VFR_SECTOR:
  case AirspaceClass::FIS_SECTOR:
  case AirspaceClass::LTA:
  case AirspaceClass::UTA:
    return blue;

  case AirspaceClass::WAVE:
    return {127, 127, 0};

  case AirspaceClass::AATASK:
    return {255, 255, 0};

  case AirspaceClass::TMZ:
  case AirspaceClass::RMZ:
    return {23, 73, 135};

  case AirspaceClass::CLASSG:
  case AirspaceClass::MATZ:
  case AirspaceClass::FIR:
  case AirspaceClass::UIR:
  case AirspaceClass::ATZ:
  case AirspaceClass::CTA:
  case AirspaceClass::ACC_SECTOR:
  case AirspaceClass::NOTAM:
    return {179, 168, 208};

  case AirspaceClass::UNCLASSIFIED:
    return {127, 0, 127};

  case AirspaceClass::MTR:
    return {192, 192, 192};

  case AirspaceClass::ALERT:
  case AirspaceClass::WARNING:
  case AirspaceClass::TIZ:
  case AirspaceClass::TIA:
  case AirspaceClass::MTA:
    return {64, 64, 64};

  case AirspaceClass::PROTECTED:
  case AirspaceClass::HTZ:
  case AirspaceClass::GLIDING_SECTOR:
    return {0, 127, 0};

  case AirspaceClass::AERIAL_SPORTING_RECREATIONAL:
    return {127, 0, 0};

  default:
    /* R, P, Q, A, GP, TTRA, TSA, ADIZ, TRP, OverFl_Restr, MRT, TFR,
       ASRA, NOTYPE, TRA/TSA, TRZ, VFRROUTE */
    return red;
  }
}

void
AirspaceRendererSettings::SetDefaults() noexcept
{
  enable = true;
  black_outline = false;
  altitude_mode = 0;
  clip_altitude = 1000;
  fill_mode = 0;
  label_selection = 0;
  show_notam_labels = true;

  for (unsigned i = 0; i < AIRSPACECLASSCOUNT; ++i) {
    auto &c = classes[i];
    c.SetDefaults();
    c.border_color = c.fill_color = DefaultAirspaceColor(AirspaceClass(i));
  }

  classes[unsigned(AirspaceClass::CLASSG)].display = false;
}

void
MapSettings::Trail::SetDefaults() noexcept
{
  wind_drift_enabled = false;
  scaling_enabled = true;
  type = 1;
  length = 1;
}

void
MapSettings::ItemList::SetDefaults() noexcept
{
  add_location = true;
  add_arrival_altitude = true;
}

void
MapSettings::SetDefaults() noexcept
{
  circle_zoom_enabled = true;
  max_auto_zoom_distance = 100000;
  topography_enabled = true;
  terrain.SetDefaults();
  aircraft_symbol = 0;
  detour_cost_markers_enabled = false;
  display_ground_track = 2;
  auto_zoom_enabled = false;
  wind_arrow_style = 0;
  waypoint.SetDefaults();
  airspace.SetDefaults();
  glider_screen_position = 20;
  cruise_orientation = 1;
  circling_orientation = 1;
  cruise_scale = 1. / 60.;
  circling_scale = 0.5;
  map_shift_bias = 0;
  show_flarm_on_map = true;
  show_flarm_alarm_level = true;
  fade_traffic = true;
  show_thermal_profile = true;
  show_distance_rings = false;
  final_glide_bar_mc0_enabled = true;
  final_glide_bar_display_mode = 1;
  vario_bar_enabled = false;
  show_fai_triangle_areas = false;
  skylines_traffic_map_mode = 1;
  /* no default of its own: the value of a zeroed record */
  fai_triangle_threshold = 0;
  trail.SetDefaults();
  item_list.SetDefaults();
  show_95_percent_rule_helpers = false;
  rasp_layer_opacity = 70;
  rasp_contours = 0;
}
