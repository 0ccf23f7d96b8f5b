#pragma once

#include "InfoBoxSettings.hpp"
#include "MapSettings.hpp"
#include "PageSettings.hpp"
#include "Foundation/Units/UnitSetting.hpp"

#include <cstdint>

/**
 * The touch-screen choice of the command line: set while the command
 * line is parsed, read by UISettings::SetDefaults().
 */
enum class CommandLineTouchScreen : std::uint8_t {
  NONE = 0,
  /** "-touchscreen" */
  FORCE_ON = 1,
  /** "-notouchscreen" */
  FORCE_OFF = 2,
};

/** The process-wide value (start-up thread, before any other). */
CommandLineTouchScreen &
GetCommandLineTouchScreen() noexcept;

struct DisplaySettings {
  /** "DisplayOrientation" */
  std::uint8_t orientation;

  /** "CursorSize" */
  std::uint8_t cursor_size;

  /** "CursorColorsInverted" */
  bool invert_cursor_colors;

  /** "FullScreen" */
  bool full_screen;

  /** "InfoBoxAreaStretch": one bit per screen edge */
  std::uint8_t infobox_area_stretch;

  /** "StatusBar" */
  std::uint8_t status_bar;

  /** "DisplayType" */
  std::uint8_t display_type;

  void SetDefaults() noexcept;
};

struct VarioSettings {
  /** "AppGaugeVarioAvgText", "AppGaugeVarioMc", "AppGaugeVarioSpeedToFly",
      "AppGaugeVarioBallast", "AppGaugeVarioBugs", "AppGaugeVarioGross",
      "AppAveNeedle", "AppAveThermalNeedle" */
  bool show_average, show_mc, show_speed_to_fly, show_ballast, show_bugs;
  bool show_gross, show_average_needle, show_thermal_average_needle;

  /** "VarioDisplayCirclingCenter", "VarioDisplayCirclingInfo1..3",
      "VarioDisplayStraightCenter", "VarioDisplayStraightInfo1..3" */
  std::uint8_t circling_center, circling_info1, circling_info2, circling_info3;
  std::uint8_t straight_center, straight_info1, straight_info2, straight_info3;

  void SetDefaults() noexcept;
};

struct TrafficSettings {
  /** "EnableFLARMGauge" */
  bool enable_gauge;

  /** "AutoCloseFlarmDialog" */
  bool auto_close_dialog;

  /** "FlarmRadarAutoZoom" */
  bool auto_zoom;

  /** "FlarmRadarNorthUp" */
  bool north_up;

  /** "FlarmRadarZoom" */
  std::uint32_t radar_zoom;

  /** "NoPositionTargetDistanceRing" */
  bool no_position_target_distance_ring;

  /** "FlarmSpokenAlerts" */
  bool spoken_alerts;

  /** "FlarmLocation" */
  std::uint8_t gauge_location;

  void SetDefaults() noexcept;
};

struct DialogSettings {
  /** "AppTextInputStyle" */
  std::uint8_t text_input_style;

  /** "AppDialogTabStyle" */
  std::uint8_t tab_style;

  /** "UserLevel": expert mode */
  bool expert;

  void SetDefaults() noexcept;
};

struct SoundSettings {
  /** "SoundTask", "SoundModes" */
  bool sound_task_enabled, sound_modes_enabled;

  /** "SoundDeadband" */
  std::uint8_t sound_deadband;

  /** "MasterAudioVolume" */
  std::uint8_t master_volume;

  void SetDefaults() noexcept;
};

struct VarioSoundSettings {
  /** "AudioVario2" */
  bool enabled;

  /** "SoundVolume" */
  std::uint8_t volume;

  /** "VarioSoundSwitchingMode" */
  std::uint8_t switching_mode;

  /** "VarioDeadBandEnabled" */
  bool dead_band_enabled;

  /** "VarioMinFrequency", "VarioZeroFrequency", "VarioMaxFrequency", Hz */
  std::uint32_t min_frequency, zero_frequency, max_frequency;

  /** "VarioMinPeriod", "VarioMaxPeriod", ms */
  std::uint32_t min_period_ms, max_period_ms;

  /** "VarioDeadBandMin", "VarioDeadBandMax", m/s */
  double min_dead, max_dead;

  void SetDefaults() noexcept;
};

/** How the screen looks and behaves. */
struct UISettings {
  DisplaySettings display;

  /** "MenuTimeout" */
  std::uint32_t menu_timeout;

  /** "StartupTimeout" */
  std::uint32_t startup_timeout;

  /** "UIScale", percent 50..200 */
  std::uint32_t scale;

  /** "ViewingDistance", 0..2 */
  std::uint32_t viewing_distance;

  /** "CustomDPI": 0 or 120..520 */
  std::uint32_t custom_dpi;

  /** "TAPosition" */
  std::uint8_t thermal_assistant_position;

  /** "AirspaceWarnDialog" */
  bool enable_airspace_warning_dialog;

  /** "ShowMenuButton", "ShowZoomButton", "ShowQuickMenuButton" */
  bool show_menu_button, show_zoom_button, show_quick_menu_button;

  /** "QuickMenuStyle" */
  std::uint8_t quick_menu_style;

  /** "AppStatusMessageAlignment" */
  std::uint8_t popup_message_position;

  /** "HapticFeedback" */
  std::uint8_t haptic_feedback;

  /** "DarkMode": 0 off, 1 on, 2 follow the system */
  std::uint8_t dark_mode;

  /** "LatLonUnits" */
  std::uint8_t coordinate_format;

  UnitSetting units;

  MapSettings map;

  InfoBoxSettings info_boxes;

  VarioSettings vario;

  TrafficSettings traffic;

  PageSettings pages;

  DialogSettings dialog;

  SoundSettings sound;

  VarioSoundSettings vario_sound;

  static constexpr std::uint32_t MIN_SCALE = 50;
  static constexpr std::uint32_t MAX_SCALE = 200;
  static constexpr std::uint32_t MIN_CUSTOM_DPI = 120;
  static constexpr std::uint32_t MAX_CUSTOM_DPI = 520;

  /** A record with the defaults. */
  UISettings() noexcept {
    SetDefaults();
  }

  void SetDefaults() noexcept;
};
