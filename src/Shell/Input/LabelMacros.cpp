#include "LabelMacros.hpp"
#include "InputConfig.hpp"

#include "Foundation/OS/Translation.hpp"

#include <cstring>
#include <string>

static const LabelStateProvider *state_provider = nullptr;

void
SetLabelStateProvider(const LabelStateProvider *provider) noexcept
{
  state_provider = provider;
}

static const char *
T(const char *text) noexcept
{
  return TranslateText(text);
}

static const char *
TC(const char *context, const char *text) noexcept
{
  return TranslateTextInContext(context, text);
}

/* the task-group macros; *matched tells whether the name belongs to it */
static const char *
ExpandTaskMacro(std::string_view name, bool &disable, const LabelState &s,
                bool &matched)
{
  matched = true;
  const bool next = name == "WaypointNext", next_arm = name == "WaypointNextArm";
  const bool prev = name == "WaypointPrevious",
    prev_arm = name == "WaypointPreviousArm";

  if (next || next_arm || prev || prev_arm) {
    const bool any_next = next || next_arm;
    if (s.task_mode == 0 || !s.active_task_valid || s.task_mode == 3) {
      disable = true;
      return any_next ? T("Next Turnpoint") : T("Previous Turnpoint");
    }

    if (s.task_mode == 2) {
      if (any_next) {
        if (!s.has_next)
          disable = true;
        return s.next_is_last ? T("Furthest Landpoint") : T("Next Landpoint");
      }
      if (!s.has_previous)
        disable = true;
      return s.previous_is_first ? T("Closest Landpoint")
        : T("Previous Landpoint");
    }

    /* ordered */
    if (next_arm) {
      if (s.advance_state == 3)
        return T("Arm start");
      if (s.advance_state == 5)
        return T("Arm turn");
      if (s.advance_state > 5) {
        matched = true;
        return nullptr;
      }
    }
    if (prev_arm) {
      if (s.advance_state == 2)
        return T("Disarm start");
      if (s.advance_state == 4)
        return T("Disarm turn");
      if (s.advance_state > 5)
        return nullptr;
    }

    if (any_next) {
      if (!s.has_next)
        disable = true;
      return s.next_is_last ? T("Finish Turnpoint") : T("Next Turnpoint");
    }

    if (s.optional_starts && !s.has_previous)
      return T("Next Startpoint");
    if (!s.has_previous)
      disable = true;
    return s.previous_is_first ? T("Start Turnpoint") : T("Previous Turnpoint");
  }

  if (name == "AdvanceArmed") {
    static constexpr const char *texts[] = {
      N_("Advance\n(manual)"), N_("Advance\n(auto)"), N_("Abort\nStart"),
      N_("Arm\nStart"), N_("Abort\nTurn"), N_("Arm\nTurn"),
    };
    if (s.advance_state <= 1)
      disable = true;
    return s.advance_state < 6 ? T(texts[s.advance_state]) : nullptr;
  }

  if (name == "CheckAutoMc") {
    if (!s.active_task_valid && s.auto_mc && s.auto_mc_mode != 1)
      disable = true;
    return "";
  }

  if (name == "TaskAbortToggleActionName")
    return s.task_mode == 2 || (s.task_mode == 3 && s.ordered_task_valid)
      ? T("Resume") : T("Abort");

  if (name == "CheckTaskRestart") {
    if (!(s.task_mode == 1 && s.task_started))
      disable = true;
    return "";
  }

  matched = false;
  return nullptr;
}

static const char *
Star(bool b) noexcept
{
  return b ? "*" : "";
}

/* the traffic page's and the weather controls' labels; *matched as
   above */
static const char *
ExpandPageMacro(std::string_view name, const LabelState &s, bool &matched)
{
  matched = true;
  if (name == "TrafficZoomAutoToggleActionName")
    return s.traffic_flavour
      ? (s.traffic_auto_zoom ? TC("Status", "Manual") : TC("Status", "Auto"))
      : nullptr;
  if (name == "TrafficNorthUpToggleActionName")
    return s.traffic_flavour
      ? (s.traffic_north_up ? T("Track up") : T("North up")) : nullptr;

  const unsigned k = s.overlay_kind;
  if (k < 8) {
    if (name == "WeatherSecondaryPlusLabel")
      return k == 2 ? TC("Weather control", "Level+\n(UP)")
        : k == 3 ? TC("Weather control", "Altitude+\n(UP)")
        : TC("Weather control", "Field+\n(UP)");
    if (name == "WeatherSecondaryMinusLabel")
      return k == 2 ? TC("Weather control", "Level-\n(DOWN)")
        : k == 3 ? TC("Weather control", "Altitude-\n(DOWN)")
        : TC("Weather control", "Field-\n(DOWN)");
    if (name == "WeatherSecondaryPickerLabel")
      return k == 4 ? ""
        : k == 2 ? TC("Weather control", "Level\nList\n(F2/+)")
        : k == 3 ? TC("Weather control", "Altitude\nList\n(F2/+)")
        : TC("Weather control", "Layer\nList\n(F2/+)");
    if (name == "WeatherSecondaryAutoLabel")
      return k == 2 ? TC("Weather control", "Level\nAuto\n(F3/-)")
        : k == 3 ? TC("Weather control", "Altitude\nAuto\n(F3/-)")
        : TC("Weather control", "Time\nAuto\n(F3/-)");
  }

  matched = false;
  return nullptr;
}

/* the checks that only disable; *matched as above */
static void
ExpandCheckMacro(std::string_view name, bool &disable, const LabelState &s,
                 bool &matched)
{
  struct Check {
    const char *name;
    bool disables;
  };
  const Check checks[] = {
    {"CheckFLARM", !s.flarm_connected},
    {"CheckWeather", !s.weather_available},
    {"CheckCircling", !s.circling},
    {"CheckVega", !s.vega},
    {"CheckReplay", s.live_gps},
    {"CheckWaypointFile", !s.waypoints_loaded},
    {"CheckRecorder1", !s.recorder[0]},
    {"CheckRecorder2", !s.recorder[1]},
    {"CheckLogger", s.from_replay},
    {"CheckNet", false},
    {"CheckTerrain", !s.terrain_valid},
  };
  for (const auto &c : checks)
    if (name == c.name) {
      if (c.disables)
        disable = true;
      matched = true;
      return;
    }
  matched = false;
}

/* the map's toggles and the menus' indicators; *matched as above */
static const char *
ExpandMapMacro(std::string_view name, const LabelState &s, bool &matched)
{
  matched = true;
  if (name == "LoggerActive")
    return s.logger_recording ? T("Stop") : TC("Logger", "Start");

  if (name == "SnailTrailToggleName") {
    static constexpr const char *t[] = {
      N_("Long"), N_("Short"), N_("Full"), N_("Off"),
    };
    return T(t[s.trail_length & 3]);
  }

  if (name == "AirSpaceToggleName")
    return s.airspace_drawn ? T("Off") : T("On");

  if (name == "TerrainTopologyToggleName" || name == "TerrainTopographyToggleName")
    return s.terrain_drawn
      ? (s.topography_drawn ? T("Terrain Off") : T("Terrain + Topography"))
      : (s.topography_drawn ? T("Terrain On") : T("Topography On"));

  if (name == "FullScreenToggleActionName")
    return s.full_screen ? T("Off") : T("On");
  if (name == "ZoomAutoToggleActionName")
    return s.auto_zoom ? TC("Status", "Manual") : TC("Status", "Auto");
  if (name == "TopologyToggleActionName" || name == "TopographyToggleActionName")
    return s.topography_drawn ? T("Hide") : T("Show");
  if (name == "TerrainToggleActionName")
    return s.terrain_drawn ? T("Hide") : T("Show");
  if (name == "AirspaceToggleActionName")
    return s.airspace_drawn ? T("Hide") : T("Show");
  if (name == "AirspaceLabelsToggleActionName")
    return s.airspace_labels == 1 ? T("Hide") : T("Show");
  if (name == "DistanceRingsToggleActionName")
    return s.distance_rings ? T("Hide") : T("Show");

  if (name == "MapLabelsToggleActionName") {
    static constexpr const char *t[] = {
      N_("All"), N_("Task & Landables"), N_("Task"), N_("None"),
      N_("Task & Airfields"),
    };
    return T(t[(s.waypoint_label_mode + 1) % 5]);
  }

  if (name == "MacCreadyToggleActionName")
    return s.auto_mc ? TC("Status", "Manual") : TC("Status", "Auto");
  if (name == "AuxInfoToggleActionName")
    return s.aux_infoboxes ? T("Off") : T("On");

  if (name == "DispModeClimbShortIndicator")
    return Star(s.forced_display_mode == 1);
  if (name == "DispModeCruiseShortIndicator")
    return Star(s.forced_display_mode == 2);
  if (name == "DispModeAutoShortIndicator")
    return Star(s.forced_display_mode == 0);
  if (name == "DispModeFinalShortIndicator")
    return Star(s.forced_display_mode == 3);

  if (name == "AirspaceModeAllShortIndicator")
    return Star(s.airspace_display_mode == 0);
  if (name == "AirspaceModeClipShortIndicator")
    return Star(s.airspace_display_mode == 1);
  if (name == "AirspaceModeAutoShortIndicator")
    return Star(s.airspace_display_mode == 2);
  if (name == "AirspaceModeBelowShortIndicator")
    return Star(s.airspace_display_mode == 3);
  if (name == "AirspaceModeAllOffIndicator")
    return Star(s.airspace_display_mode == 5);

  if (name == "SnailTrailOffShortIndicator")
    return Star(s.trail_length == 0);
  if (name == "SnailTrailShortShortIndicator")
    return Star(s.trail_length == 2);
  if (name == "SnailTrailLongShortIndicator")
    return Star(s.trail_length == 1);
  if (name == "SnailTrailFullShortIndicator")
    return Star(s.trail_length == 3);

  if (name == "AirSpaceOffShortIndicator")
    return Star(!s.airspace_drawn);
  if (name == "AirSpaceOnShortIndicator")
    return Star(s.airspace_drawn);

  if (name == "FlarmDispToggleActionName")
    return s.flarm_radar_forced ? T("Off") : T("On");

  if (name == "NextPageName")
    return s.next_page_name.c_str();

  matched = false;
  return nullptr;
}
const char *
ExpandMacro(std::string_view name, bool &disable, const LabelState &s)
{
  /* without the task manager no macro label is usable */
  if (!s.task_manager)
    disable = true;

  if (name == "CheckAirspace") {
    if (!s.airspace_loaded)
      disable = true;
    return nullptr;
  }

  if (name == "CheckTaskResumed") {
    if (s.task_mode == 2 || s.task_mode == 3)
      disable = true;
    return "";
  }

  if (name == "CheckTask") {
    if (!s.active_task_valid)
      disable = true;
    return "";
  }

  if (s.task_manager) {
    bool matched;
    const char *r = ExpandTaskMacro(name, disable, s, matched);
    if (matched)
      return r;
  }

  bool matched;
  if (const char *r = ExpandPageMacro(name, s, matched); matched)
    return r;

  ExpandCheckMacro(name, disable, s, matched);
  if (matched)
    return nullptr;

  if (const char *r = ExpandMapMacro(name, s, matched); matched)
    return r;

  if (name == "CheckWeGlide") {
    if (!s.weglide_enabled)
      disable = true;
    return nullptr;
  }

  return nullptr;
}

/** Appends @p text when it fits in @p capacity - 1 bytes. */
static bool
AppendIfFits(std::string &out, std::string_view text, std::size_t capacity)
{
  if (out.size() + text.size() + 1 > capacity)
    return false;
  out.append(text);
  return true;
}

bool
ExpandMacros(std::string_view label, std::string &out, std::size_t capacity,
             const LabelState &state)
{
  out.clear();
  bool disable = false;

  for (;;) {
    const auto start = label.find("$(");
    if (start == label.npos)
      break;
    const auto end = label.find(')', start + 2);
    if (end == label.npos)
      break;

    if (!AppendIfFits(out, label.substr(0, start), capacity))
      break;

    const std::string_view name = label.substr(start + 2, end - start - 2);
    const char *r = ExpandMacro(name, disable, state);
    label.remove_prefix(end + 1);
    if (r != nullptr && !AppendIfFits(out, r, capacity))
      break;
  }

  if (capacity > out.size() + 1)
    out.append(CutUTF8(label, capacity - 1 - out.size()));
  return disable;
}

static constexpr std::size_t LABEL_BUFFER = 100;

/** null for more than 255 bytes */
static const char *
TranslateLabelPart(std::string_view part, std::string &scratch)
{
  if (part.empty())
    return "";
  if (part.size() > 255)
    return nullptr;
  scratch.assign(part);
  return TranslateText(scratch.c_str());
}

ExpandedLabel
ExpandButtonLabel(const char *label, const LabelState &state)
{
  ExpandedLabel r;
  if (label == nullptr || *label == 0 || *label == ' ')
    return r;

  const std::string_view l(label);
  std::string scratch;

  if (const auto dollar = l.find('$'); dollar != l.npos) {
    std::string_view prefix = l.substr(0, dollar);
    while (!prefix.empty() && (unsigned char)prefix.back() <= 32)
      prefix.remove_suffix(1);

    std::string expanded;
    r.enabled = !ExpandMacros(l, expanded, LABEL_BUFFER, state);
    if (expanded.empty() || expanded.front() == ' ')
      return r;

    const char *t = TranslateLabelPart(prefix, scratch);
    if (t == nullptr)
      return r;

    r.visible = true;
    r.text = t;
    r.text.append(std::string_view(expanded).substr(std::min(prefix.size(),
                                                             expanded.size())));
    return r;
  }

  r.visible = r.enabled = true;

  if (const auto lf = l.find('\n'); lf != l.npos) {
    const std::string_view rest = l.substr(lf);
    const bool letter = rest.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "abcdefghijklmnopqrstuvwxyz") != rest.npos;
    if (!letter) {
      if (lf > 255) {
        r.text = l;
        return r;
      }
      const char *t = TranslateLabelPart(l.substr(0, lf), scratch);
      std::string text = t != nullptr ? t : std::string(l.substr(0, lf));
      text.append(rest);
      if (text.size() < LABEL_BUFFER) {
        r.text = std::move(text);
        return r;
      }
    }
  }

  r.text = TranslateText(label);
  return r;
}

ExpandedLabel
ExpandButtonLabel(const char *label)
{
  return ExpandButtonLabel(label, state_provider != nullptr
                           ? state_provider->GetLabelState()
                           : LabelState{});
}
