#include "UISettings.hpp"
#include "Foundation/Units/UnitPresets.hpp"

CommandLineTouchScreen &
GetCommandLineTouchScreen() noexcept
{
  static CommandLineTouchScreen value = CommandLineTouchScreen::NONE;
  return value;
}

void
DisplaySettings::SetDefaults() noexcept
{
  orientation = 0;
  cursor_size = 1;
  invert_cursor_colors = false;
  full_screen = true;
  infobox_area_stretch = 15;
  status_bar = 0;
  display_type = 0;
}

void
VarioSettings::SetDefaults() noexcept
{
  show_average = true;
  show_mc = true;
  show_speed_to_fly = true;
  show_ballast = true;
  show_bugs = true;
  show_gross = true;
  show_average_needle = false;
  show_thermal_average_needle = true;

  circling_center = 1;
  circling_info1 = 0;
  circling_info2 = 18;
  circling_info3 = 1;
  straight_center = 1;
  straight_info1 = 0;
  straight_info2 = 18;
  straight_info3 = 2;
}

void
TrafficSettings::SetDefaults() noexcept
{
  enable_gauge = true;
  auto_close_dialog = false;
  auto_zoom = true;
  north_up = false;
  radar_zoom = 4;
  no_position_target_distance_ring = true;
  spoken_alerts = false;
  gauge_location = 10;
}

void
DialogSettings::SetDefaults() noexcept
{
  text_input_style = 0;
  tab_style = 1;
  expert = false;
}

void
SoundSettings::SetDefaults() noexcept
{
  sound_task_enabled = true;
  sound_modes_enabled = true;
  sound_deadband = 5;
  master_volume = 50;
}

void
VarioSoundSettings::SetDefaults() noexcept
{
  enabled = false;
  volume = 80;
  switching_mode = 0;
  dead_band_enabled = false;
  min_frequency = 200;
  zero_frequency = 500;
  max_frequency = 1500;
  min_period_ms = 150;
  max_period_ms = 600;
  min_dead = -0.3;
  max_dead = 0.1;
}

void
UISettings::SetDefaults() noexcept
{
  display.SetDefaults();

  menu_timeout = 32;
  startup_timeout = 4;
  scale = 100;
  viewing_distance = 0;
  custom_dpi = 0;
  thermal_assistant_position = 2;
  enable_airspace_warning_dialog = true;
  show_menu_button = false;
  show_zoom_button = false;
  show_quick_menu_button =
    GetCommandLineTouchScreen() == CommandLineTouchScreen::FORCE_ON;
  quick_menu_style = 0;
  popup_message_position = 1;
  haptic_feedback = 0;
  dark_mode = 2;
  coordinate_format = 0;

  units = GetUnitPreset(UnitSystem::EUROPEAN);

  map.SetDefaults();
  info_boxes.SetDefaults();
  vario.SetDefaults();
  traffic.SetDefaults();
  pages.SetDefaults();
  dialog.SetDefaults();
  sound.SetDefaults();
  vario_sound.SetDefaults();
}
