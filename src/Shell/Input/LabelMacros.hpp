#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/**
 * What the menu label macros read of the running program, as plain
 * values; the program fills it through a LabelStateProvider, tests fill
 * it directly.  What a subsystem cannot tell yet stays "not available".
 */
struct LabelState {
  /* task group; read only while the task manager exists */
  bool task_manager = false;
  unsigned task_mode = 0;             /* 0 none, 1 ordered, 2 abort, 3 goto */
  bool active_task_valid = false, ordered_task_valid = false;
  bool has_next = false, has_previous = false;
  bool next_is_last = false, previous_is_first = false;
  bool optional_starts = false;
  unsigned advance_state = 0;         /* 0..5 */
  bool task_started = false;
  bool auto_mc = false;
  unsigned auto_mc_mode = 0;

  bool airspace_loaded = false;
  bool waypoints_loaded = false;
  bool flarm_connected = false;
  bool weather_available = false;
  bool circling = false;
  bool vega = false;
  bool live_gps = false;
  bool recorder[2] = {false, false};
  bool from_replay = false;
  bool terrain_valid = false;
  bool logger_recording = false;
  bool weglide_enabled = false;

  /* the traffic view, while the flavour is "Traffic" */
  bool traffic_flavour = false;
  bool traffic_auto_zoom = false, traffic_north_up = false;

  /* overlay kind of the page in effect (0 without a map) */
  unsigned overlay_kind = 0;

  unsigned trail_length = 0;          /* 0 off, 1 long, 2 short, 3 full */
  bool airspace_drawn = false;
  unsigned airspace_labels = 0;
  bool terrain_drawn = false, topography_drawn = false;
  bool full_screen = false;
  bool auto_zoom = false;
  bool distance_rings = false;
  unsigned waypoint_label_mode = 0;
  bool aux_infoboxes = false;
  unsigned forced_display_mode = 0;
  unsigned airspace_display_mode = 0;
  bool flarm_radar_forced = false;
  std::string next_page_name;
};

class LabelStateProvider {
public:
  virtual ~LabelStateProvider() noexcept = default;
  virtual LabelState GetLabelState() const = 0;
};

/** The program's provider; null: every macro reads an empty state. */
void SetLabelStateProvider(const LabelStateProvider *provider) noexcept;

/** The replacement of one macro, or null (none); may set @p disable. */
const char *
ExpandMacro(std::string_view name, bool &disable, const LabelState &state);

/** Expands @p label into at most @p capacity - 1 bytes; true when a
    macro disables the item. */
bool
ExpandMacros(std::string_view label, std::string &out, std::size_t capacity,
             const LabelState &state);

struct ExpandedLabel {
  bool visible = false, enabled = false;
  std::string text;
};

/** The button-label step of the menu bar and the quick menus. */
ExpandedLabel
ExpandButtonLabel(const char *label, const LabelState &state);

ExpandedLabel
ExpandButtonLabel(const char *label);
