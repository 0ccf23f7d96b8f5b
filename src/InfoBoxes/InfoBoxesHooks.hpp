#pragma once

#include "Foundation/Util/Hook.hpp"

#include "Foundation/Util/StaticString.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstdint>
#include <memory>
#include <optional>

struct InfoBoxSettings;
struct ComputerSettings;
struct InfoBoxPanel;
struct Look;
class ProfileMap;
class UIBlackboard;
class ProtectedTaskManager;
class Waypoints;
class Airspaces;
class ProtectedAirspaceWarningManager;
class FlightStatistics;
class DeviceBlackboard;
class Widget;

/*
 * What the InfoBoxes need from the shell above them.  The shell installs
 * these at start-up; tests install fakes.
 */
namespace InfoBoxHooks {

/**
 * The InfoBox settings in use (those of the UI settings).
 * Default: a record of this library's own, with the defaults.
 */
extern Hook<InfoBoxSettings &()> get_settings;

/**
 * The index of the set in effect (0..7), kept in the UI state by the
 * pages.  Default: 0.
 */
extern Hook<unsigned()> get_panel_in_effect;

/** Whether the main window holds back InfoBox refreshes.  Default: no. */
extern Hook<bool()> is_display_suppressed;

/** The profile the sets are saved to.  Default: none, nothing saved. */
extern Hook<ProfileMap *()> get_profile;

/**
 * The UI thread's copies of the records and settings, which the contents
 * read without locks on the UI thread.  Default: a blackboard of this
 * library's own with reset records.
 */
extern Hook<UIBlackboard &()> get_ui_blackboard;

/**
 * The computer settings that the program keeps and hands to the
 * blackboards: what a click changes.  Default: those of the UI
 * blackboard (get_ui_blackboard).
 */
extern Hook<ComputerSettings &()> get_computer_settings;

/** The running task manager.  Default: none (null). */
extern Hook<ProtectedTaskManager *()> get_task_manager;

/**
 * The glide computer's flight statistics (read under their own lock).
 * Default: none (null), the barogram paints nothing.
 */
extern Hook<const FlightStatistics *()> get_flight_statistics;

/** The waypoint database.  Default: none (null). */
extern Hook<Waypoints *()> get_waypoints;

/** The airspace database.  Default: none (null). */
extern Hook<const Airspaces *()> get_airspaces;

/** The airspace warning manager of the backend.  Default: none (null). */
extern Hook<ProtectedAirspaceWarningManager *()> get_airspace_warnings;

/** The system's power supply. */
struct PowerStatus {
  /** 0..100; 255 when undetermined */
  unsigned battery_percent = 255;
  /** 0 unknown, 1 on battery, 2 on external power */
  std::uint8_t external = 0;
};

/** Reads the power supply.  Default: undetermined. */
extern Hook<PowerStatus()> get_power_status;

/** The page on display. */
struct PageStatus {
  unsigned index = 0;
  /** the pages in use */
  unsigned count = 0;
  StaticString<32> title;
};

/** The page on display.  Default: none (no pages). */
extern Hook<PageStatus()> get_page_status;

/**
 * The looks of the screen, for the contents that paint.  Default: none
 * (null), nothing painted.
 */
extern Hook<const Look *()> get_look;

/**
 * A key no InfoBox uses, for the input events in mode "infobox"; true
 * when an event is bound to it.  Default: not handled.
 */
// Installed by the input events (mode "infobox").
extern Hook<bool(unsigned key_code)> process_key;

/** Opens the arrange overlay with box @p id selected.  Default: nothing. */
// Installed by the shell: the InfoBox arrange overlay.
extern Hook<void(unsigned id)> open_arrange_overlay;

/**
 * Closes an open arrange overlay and saves the set it edits.
 * Default: nothing (no overlay).
 */
// Installed by the shell: the InfoBox arrange overlay.
extern Hook<void()> close_arrange_overlay;

/** Destroys the arrange overlay without saving.  Default: nothing. */
// Installed by the shell: the InfoBox arrange overlay.
extern Hook<void()> destroy_arrange_overlay;

/**
 * Opens the access dialog of box @p id with its pages and returns when
 * it was closed.  Default: nothing.
 */
// Installed by the shell: the InfoBox access dialog.
extern Hook<void(unsigned id, const InfoBoxPanel *panels)> show_access_dialog;

/**
 * The type picker: returns the type chosen with Select, nothing when
 * cancelled.  Default: cancelled.
 */
// Installed by the shell: the InfoBox type picker.
extern Hook<std::optional<unsigned>(const char *caption, unsigned current)>
  pick_type;

/**
 * The rectangle of the main window that the InfoBox layout leaves to
 * the map.  Default: empty.
 */
extern Hook<PixelRect()> get_map_area;

/** What the InfoBox access dialog needs to know of the map window. */
struct MapView {
  /** in the main window's coordinates */
  PixelRect position;
  /** the client rectangle of the map's parent */
  PixelRect parent_client;
  bool panning;
};

/** The map window, none without one.  Default: none. */
extern Hook<std::optional<MapView>()> get_map_view;

/** How many pixels at the map's bottom are hidden.  Default: nothing. */
extern Hook<void(int margin)> set_map_bottom_margin;

/**
 * Lays the main window out again, after the set in effect got another
 * geometry.  Default: nothing.
 */
extern Hook<void()> relayout_main_window;

/**
 * The device blackboard, whose simulated fix the simulator pages move.
 * Default: none (null), the simulator buttons do nothing.
 */
extern Hook<DeviceBlackboard *()> get_device_blackboard;

/** The configuration pages that some access dialogs show as tabs. */
enum class ConfigPage : std::uint8_t {
  ALTITUDE_INFO,
  ALTITUDE_SETUP,
  ATC_REFERENCE,
  ATC_SETUP,
  ACTIVE_FREQUENCY_EDIT,
  STANDBY_FREQUENCY_EDIT,
  /** the title, value and comment of a fixed-text box */
  CUSTOM_TEXT,
};

/**
 * Makes configuration page @p page for InfoBox @p id.  Default: none
 * (null), the tab is left out.
 */
// Installed by the flight dialogs (Dialogs/Flight/Install.cpp).
extern Hook<std::unique_ptr<Widget>(ConfigPage page, unsigned id)>
  load_config_page;

} // namespace InfoBoxHooks
