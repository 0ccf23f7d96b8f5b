#include "InputConfig.hpp"
#include "InputNames.hpp"

#include "Foundation/OS/LogFile.hpp"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Bind : std::uint8_t { LABEL, KEY, GESTURE, GCE };

/**
 * One built-in binding.  All modes of a row share one chain; the chain
 * lists its events in the order in which they run, separated by "|",
 * each a handler name and, after one blank, its argument.
 */
struct Row {
  const char *modes;
  Bind type;
  const char *data;
  unsigned location;
  const char *label;
  const char *chain;
  bool center = false;
};

constexpr const char *mode_names[] = {
  "default", "pan", "infobox", "Menu", "Nav1", "Nav2", "Display1",
  "Display2", "Config1", "Config2", "Config3", "Info1", "Info2", "Vario1",
  "Vario2", "default.Traffic", "Display1.Traffic", "Display2.Traffic",
  "wptimg", "mc", "weather", "Info3", "QuickMenu", "Info4", "QuickGround",
  "QuickFlight", "QuickAfter",
};

constexpr Bind K = Bind::KEY, L = Bind::LABEL, G = Bind::GESTURE,
  C = Bind::GCE;

/* chains that several rows run */
#define PEV "PilotEvent|Logger note PEV|StatusMessage Pilot event announced"
#define MARKER "MarkLocation|Logger note Mark|StatusMessage Dropped marker|Mode default"
#define QUIT "Mode default|Exit system"
#define TRAFFIC_MODES "default.Traffic Display1.Traffic Display2.Traffic"

const Row rows[] = {
  /* the keys that most menu modes share */
  {"default pan Menu Nav1 Nav2 Display1 Display2 Config1 Config2 Config3 "
   "Info1 Info2 Info3 Vario1 Vario2", K, "Q", 0, "", QUIT},
  {"default pan Menu Nav1 Nav2 Display1 Display2 Config1 Config2 Config3 "
   "Info1 Info2 Info3 Vario1 Vario2", K, "X", 0, "", "Mode default|Exit shutdown"},
  {"Menu Nav1 Nav2 Display1 Display2 Config1 Config2 Config3 Info1 Info2 "
   "Vario1 Vario2 mc weather Info4", K, "ESCAPE", 0, "", "Mode default"},

  /* gestures */
  {"default", G, "U", 0, "", "Zoom in"},
  {"default", G, "D", 0, "", "Zoom out"},
  {"default", G, "UD", 0, "", "Zoom auto on|Zoom auto show"},
  {"default", G, "R", 0, "", "ScreenModes previous"},
  {"default", G, "L", 0, "", "ScreenModes next"},
  {"default", G, "DR", 0, "", "WaypointDetails select"},
  {"default", G, "DL", 0, "", "Setup Alternates"},
  {"default", G, "DU", 0, "", "Mode Menu"},
  {"default", G, "RD", 0, "", "Calculator"},
  {"default", G, "URD", 0, "", "Analysis"},
  {"default", G, "LDR", 0, "", "Checklist"},
  {"default", G, "URDL", 0, "", "Pan on"},
  {"default", G, "LDRDL", 0, "", "Status all"},
  {"default", G, "LU", 0, "", "GotoLookup recent"},
  {"default", G, "ULDR", 0, "", "QuickMenu"},

  /* glide-computer events */
  {"default", C, "TASK_START", 0, "", "TaskTransition start|Beep 1"},
  {"default", C, "TASK_FINISH", 0, "", "TaskTransition finish|Beep 1"},
  {"default", C, "TASK_NEXTWAYPOINT", 0, "", "TaskTransition next|Beep 1"},
  {"default", C, "STARTUP_SIMULATOR", 0, "",
   "StatusMessage Simulator: Steer by dragging from the glider, or using "
   "InfoBoxes Altitude and Speed Ground"},
  {"default", C, "TAKEOFF", 0, "", "StatusMessage Takeoff|AutoLogger start"},
  {"default", C, "LANDING", 0, "", "AutoLogger stop|StatusMessage Landing"},
  {"default", C, "FLIGHTMODE_FINALGLIDE_ABOVE", 0, "",
   "StatusMessage Above final glide"},
  {"default", C, "FLIGHTMODE_FINALGLIDE_BELOW", 0, "",
   "StatusMessage Below final glide"},
  {"default", C, "FLIGHTMODE_FINALGLIDE_TERRAIN", 0, "",
   "StatusMessage Final glide through terrain"},
  {"default", C, "LANDABLE_UNREACHABLE", 0, "", "Beep 1"},

  /* mode "default" */
  {"default", K, "ESCAPE", 0, "", "Page restore"},
  {"default", K, "F1", 0, "", "QuickMenu"},
  {"default", K, "F2", 0, "", "Mode default|Checklist"},
  {"default", K, "F3", 0, "", "Mode default|FlarmTraffic"},
  {"default", K, "F4", 0, "", "Mode default|AirspaceWarnings"},
  {"default", K, "F5", 0, "", "Mode default|Setup Alternates"},
  {"default", K, "F6", 0, "", "Mode default|GotoLookup"},
  {"default", K, "F7", 0, "", "Mode default|Setup Target"},
  {"default", K, "F8", 0, "", "Mode default|Setup Task"},
  {"default", K, "F9", 0, "", "Mode default|Analysis"},
  {"default", K, "F10", 0, "", "Mode default|ThermalAssistant"},
  {"default", K, "F11", 0, "", "Mode default|Status all"},
  {"default", K, "F12", 0, "", "Mode default|Setup Basic"},
  {"default", K, "MENU", 0, "", "Mode Menu"},
  {"default", K, "APP1", 0, "", "Mode Nav1"},
  {"default", K, "APP2", 0, "", "Mode Display1"},
  {"default", K, "APP3", 0, "", "Mode Config1"},
  {"default", K, "APP4", 0, "", "Mode Info1"},
  {"default", K, "DOWN", 0, "", "Zoom out"},
  {"default", K, "UP", 0, "", "Zoom in"},
  {"default", K, "RETURN", 0, "",
   "ClearStatusMessages|ClearAirspaceWarnings|Pan on"},
  {"default", K, "LEFT", 0, "", "ScreenModes previous"},
  {"default", K, "RIGHT", 0, "", "ScreenModes next"},
  {"default", K, "N", 0, "", "DarkMode toggle"},
  {"default", K, "L", 0, "", "InfoBoxGeometry next"},
  {"default", K, "K", 0, "", "InfoBoxGeometry previous"},
  {"default", K, "T", 0, "", "TextSize up"},
  {"default", K, "S", 0, "", "TextSize down"},
  {"default", K, "6", 0, "", "Mode default|Setup Basic"},
  {"default", K, "7", 0, "",
   "AdjustWaypoint previousarm|StatusMessage Previous waypoint"},
  {"default", K, "8", 0, "", "AdjustWaypoint nextarm|StatusMessage Next waypoint"},
  {"default", K, "9", 0, "", PEV},
  {"default", K, "5", 0, "", "Mode default|Ballast toggle"},
  {"default", K, "3", 0, "", "Mode mc"},
  {"default", K, "0", 0, "", "ArmAdvance toggle"},

  /* mode "pan" */
  {"pan", L, "", 1, "What's here?", "NearestMapItems"},
  {"pan", K, "APP2", 2, "+", "Zoom in"},
  {"pan", K, "APP3", 3, "-", "Zoom out"},
  {"pan", K, "ESCAPE", 4, "Cancel", "Pan off"},
  {"pan", K, "F2", 5, "", "Zoom in"},
  {"pan", K, "F3", 6, "", "Zoom out"},
  {"pan", K, "RETURN", 7, "", "NearestMapItems"},
  {"pan", K, "APP4", 0, "", "NearestMapItems"},
  {"pan", K, "DOWN", 0, "", "Pan down"},
  {"pan", K, "UP", 0, "", "Pan up"},
  {"pan", K, "LEFT", 0, "", "Pan left"},
  {"pan", K, "RIGHT", 0, "", "Pan right"},

  /* mode "mc" */
  {"mc", L, "", 1, "Exit\n(ESC)", "Mode default"},
  {"mc", K, "RETURN", 6, "$(CheckAutoMc)MC $(MacCreadyToggleActionName)\n(RETURN)",
   "MacCready auto toggle|MacCready auto show"},
  {"mc", K, "UP", 7, "MC+\n(UP)", "MacCready up|MacCready show"},
  {"mc", K, "DOWN", 8, "MC-\n(DOWN)", "MacCready down|MacCready show"},
  {"mc", K, "0", 0, "", "MacCready down|MacCready show"},

  /* mode "weather" */
  {"weather", K, "LEFT", 1, "Time-\n(LEFT)", "WeatherOverlay time -"},
  {"weather", K, "F2", 2, "$(WeatherSecondaryPickerLabel)",
   "WeatherOverlay field picker"},
  {"weather", K, "F3", 3, "$(WeatherSecondaryAutoLabel)",
   "WeatherOverlay field auto toggle"},
  {"weather", K, "RIGHT", 4, "Time+\n(RIGHT)", "WeatherOverlay time +"},
  {"weather", K, "UP", 5, "$(WeatherSecondaryPlusLabel)", "WeatherOverlay field +"},
  {"weather", K, "DOWN", 6, "$(WeatherSecondaryMinusLabel)",
   "WeatherOverlay field -"},
  {"weather", K, "RETURN", 7, "Time\nPicker\n(RETURN)", "WeatherOverlay time picker"},
  {"weather", K, "0", 8, "Weather\nSetup", "WeatherOverlay setup"},

  /* mode "Menu" */
  {"Menu", K, "APP1", 1, "Nav", "Mode Nav1"},
  {"Menu", K, "APP2", 2, "Display", "Mode Display1"},
  {"Menu", K, "APP3", 3, "Config", "Mode Config1"},
  {"Menu", K, "APP4", 4, "Info", "Mode Info1"},
  {"Menu", K, "9", 7, "Lock Screen", "Mode default|LockScreen"},
  {"Menu", L, "", 8, "Cancel", "Mode default"},
  {"Menu", K, "0", 9, "Quit", QUIT},

  /* mode "Nav1" */
  {"Nav1", K, "APP1", 1, "Nav\nPage 2/2", "Mode Nav2"},
  {"Nav1", K, "6", 5, "Task Manager", "Mode default|Calculator"},
  {"Nav1", K, "7", 6, "$(WaypointPreviousArm)", "AdjustWaypoint previousarm"},
  {"Nav1", K, "8", 7, "$(WaypointNextArm)", "AdjustWaypoint nextarm"},
  {"Nav1", K, "9", 8, "Waypoint List$(CheckWaypointFile)",
   "Mode default|WaypointDetails select"},
  {"Nav1", K, "0", 9, "Alternates$(CheckWaypointFile)",
   "Mode default|Setup Alternates"},

  /* mode "Nav2" */
  {"Nav2", L, "", 1, "Cancel", "Mode default"},
  {"Nav2", K, "6", 5, "Task\n$(TaskAbortToggleActionName)$(CheckWaypointFile)",
   "AbortTask toggle|Mode default"},
  {"Nav2", K, "7", 6, "Marker Drop", MARKER},
  {"Nav2", K, "8", 7, "Pilot Event Announce", PEV "|Mode default"},
  {"Nav2", K, "9", 8, "Target$(CheckTask)$(CheckTaskResumed)",
   "Mode default|Setup Target"},

  /* mode "Display1" */
  {"Display1", K, "APP2", 2, "Display\nPage 2/2", "Mode Display2"},
  {"Display1", K, "6", 5, "+", "Zoom in"},
  {"Display1", K, "7", 6, "-", "Zoom out"},
  {"Display1", K, "8", 7, "Zoom\n$(ZoomAutoToggleActionName)",
   "Zoom auto toggle|Zoom auto show"},
  {"Display1", K, "9", 8, "Page Show\n$(NextPageName)", "ScreenModes cycle"},
  {"Display1", K, "0", 9, "Pan Mode", "Pan on"},

  /* mode "Display2" */
  {"Display2", L, "", 2, "Cancel", "Mode default"},
  {"Display2", K, "5", 4,
   "Airspace Labels\n$(AirspaceLabelsToggleActionName)$(CheckAirspace)",
   "AirspaceLabels toggle|AirspaceLabels show"},
  {"Display2", K, "6", 5, "Labels\n$(MapLabelsToggleActionName)",
   "DeclutterLabels toggle|DeclutterLabels show"},
  {"Display2", K, "7", 6, "Trail\n$(SnailTrailToggleName)",
   "SnailTrail toggle|SnailTrail show"},
  {"Display2", K, "8", 7, "Terrain\n$(TerrainToggleActionName)",
   "TerrainTopography terrain toggle"},
  {"Display2", K, "9", 8, "Topo.\n$(TopographyToggleActionName)",
   "TerrainTopography topography toggle"},
  {"Display2", K, "0", 9, "Airspace\n$(AirspaceToggleActionName)",
   "AirSpace toggle"},

  /* mode "Config1" */
  {"Config1", K, "APP3", 3, "Config\nPage 2/3", "Mode Config2"},
  {"Config1", K, "6", 5, "Configuration", "Mode default|Setup System"},
  {"Config1", K, "7", 6, "Planes", "Mode default|Setup Plane"},
  {"Config1", K, "8", 7, "Devices", "Mode default|Device list"},
  {"Config1", K, "9", 8, "Flight Setup", "Mode default|Setup Basic"},
  {"Config1", K, "0", 9, "Wind", "Mode default|Setup Wind"},

  /* mode "Config2" */
  {"Config2", K, "APP3", 3, "Config\nPage 3/3", "Mode Config3"},
  {"Config2", K, "6", 5, "Profiles", "Mode default|Setup Profile"},
  {"Config2", K, "7", 6, "WeGlide Upload", "Mode default|UploadIGCFile"},
  {"Config2", K, "8", 7, "Waypoint Editor", "Mode default|WaypointEditor"},
  {"Config2", K, "9", 8, "Data Management", "Mode default|DataManagement"},
  {"Config2", K, "0", 9, "Replay$(CheckReplay)", "Mode default|Setup Replay"},

  /* mode "Config3" */
  {"Config3", L, "", 3, "Cancel", "Mode default"},
  {"Config3", K, "6", 5, "Logger\n$(LoggerActive)$(CheckLogger)",
   "Logger toggle ask|Logger show"},
  {"Config3", K, "8", 6, "NMEA Logger$(CheckLogger)", "Logger nmea"},
  {"Config3", K, "7", 7, "Lua", "Mode default|RunLuaFile"},
  {"Config3", K, "9", 8, "Vega$(CheckVega)", "Mode Vario1"},
  /* location 10 would lie below the last row of a landscape menu bar */
  {"Config3", K, "0", 9, "Vario Display", "Mode default|Setup VarioDisplay"},

  /* mode "Vario1" */
  {"Vario1", K, "APP3", 3, "Vega\nPage 2/2", "Mode Vario2"},
  {"Vario1", K, "6", 5, "Airframe Switches", "Mode default|Setup Switches"},
  {"Vario1", K, "8", 7, "Manual Demo", "AdjustVarioFilter xdemo"},
  {"Vario1", K, "9", 8, "Setup Stall", "AdjustVarioFilter zero"},
  {"Vario1", K, "0", 9, "Accel", "AdjustVarioFilter accel"},

  /* mode "Vario2" */
  {"Vario2", K, "APP3", 3, "Vega\n2/2", "Mode default"},
  {"Vario2", K, "6", 5, "ASI Zero",
   "StatusMessage Vario ASI zeroed|AdjustVarioFilter zero"},
  {"Vario2", K, "7", 6, "Accel Zero", "StatusMessage Accelerometer leveled"},
  {"Vario2", K, "8", 7, "Store",
   "StatusMessage Stored to EEPROM|AdjustVarioFilter save"},
  {"Vario2", K, "9", 8, "Cruise Demo", "AdjustVarioFilter demostf"},
  {"Vario2", K, "0", 9, "Climb Demo", "AdjustVarioFilter democlimb"},

  /* mode "Info1" */
  {"Info1", K, "APP4", 4, "Info\nPage 2/4", "Mode Info2"},
  {"Info1", K, "6", 5, "FLARM Radar", "Mode default|FlarmTraffic"},
  {"Info1", K, "7", 6, "Weather", "Mode default|Weather"},
  {"Info1", K, "8", 7, "What's here?", "Mode default|NearestMapItems"},
  {"Info1", K, "9", 8, "Checklist", "Mode default|Checklist"},
  {"Info1", K, "0", 9, "Analysis", "Mode default|Analysis"},

  /* mode "Info2" */
  {"Info2", K, "APP4", 4, "Info\nPage 3/4", "Mode Info3"},
  {"Info2", K, "6", 5, "Status", "Mode default|Status all"},
  {"Info2", K, "7", 6, "NOTAMs", "Mode default|NOTAMList"},
  {"Info2", K, "8", 7, "Team Code", "Mode default|Setup Teamcode"},
  {"Info2", K, "9", 8, "Traffic", "Mode default|FlarmDetails"},
  {"Info2", K, "0", 9, "Thermal Assistant", "Mode default|ThermalAssistant"},

  /* mode "Info3" */
  {"Info3", K, "APP4", 4, "Info\nPage 4/4", "Mode Info4"},
  {"Info3", K, "6", 5, "Credits", "Mode default|Credits"},
  {"Info3", K, "7", 6, "Airspaces", "Mode default|AirSpace list"},
  {"Info3", K, "8", 7, "Message Repeat", "RepeatStatusMessage"},
  {"Info3", K, "9", 8, "Gesture Help", "Mode default|GestureHelp"},
  {"Info3", K, "0", 9, "Quick Guide", "Mode default|QuickGuide"},

  /* mode "Info4" */
  {"Info4", L, "", 4, "Cancel", "Mode default"},
  {"Info4", K, "6", 5, "Frequency Card", "Mode default|FrequencyCard"},
  {"Info4", K, "7", 6, "Log book", "Mode default|Logbook"},

  /* the traffic overlays */
  {"default.Traffic", K, "RETURN", 0, "", "Traffic details"},
  {TRAFFIC_MODES, K, "UP", 0, "", "Traffic next"},
  {TRAFFIC_MODES, K, "DOWN", 0, "", "Traffic previous"},
  {TRAFFIC_MODES, K, "F1", 0, "", "Traffic label toggle"},
  {TRAFFIC_MODES, K, "F2", 0, "", "Traffic zoom in"},
  {TRAFFIC_MODES, K, "F3", 0, "", "Traffic zoom out"},
  {TRAFFIC_MODES, K, "F4", 0, "", "Traffic next"},
  {TRAFFIC_MODES, K, "F5", 0, "", "Traffic zoom auto toggle"},
  {TRAFFIC_MODES, K, "F6", 0, "", "Traffic northup toggle"},
  {"Display1.Traffic", K, "6", 5, "+", "Traffic zoom in"},
  {"Display1.Traffic", K, "7", 6, "-", "Traffic zoom out"},
  {"Display1.Traffic", K, "8", 7, "Zoom\n$(TrafficZoomAutoToggleActionName)",
   "Traffic zoom auto toggle"},
  {"Display1.Traffic", K, "0", 9, "$(TrafficNorthUpToggleActionName)",
   "Traffic northup toggle"},
  {"Display2.Traffic", K, "6", 5, "AVG/ALT", "Traffic label toggle"},

  /* mode "wptimg" */
  {"wptimg", K, "F1", 0, "", "WaypointImage reset"},
  {"wptimg", K, "F2", 0, "", "WaypointImage magnify"},
  {"wptimg", K, "F3", 0, "", "WaypointImage shrink"},
  {"wptimg", K, "LEFT", 0, "", "WaypointImage left"},
  {"wptimg", K, "RIGHT", 0, "", "WaypointImage right"},
  {"wptimg", K, "UP", 0, "", "WaypointImage up"},
  {"wptimg", K, "DOWN", 0, "", "WaypointImage down"},

  /* the classic quick menu; 7 to 11, 28 and 30 stay empty */
  {"QuickMenu", L, "", 1, "Flight Setup", "Mode default|Setup Basic"},
  {"QuickMenu", L, "", 2, "Wind", "Mode default|Setup Wind"},
  {"QuickMenu", L, "", 3, "Configuration", "Mode default|Setup System"},
  {"QuickMenu", L, "", 4, "Airspace$(CheckAirspace)", "Mode default|Setup Airspace"},
  {"QuickMenu", L, "", 5, "Planes", "Mode default|Setup Plane"},
  {"QuickMenu", L, "", 6, "Waypoint Editor", "Mode default|WaypointEditor"},
  {"QuickMenu", L, "", 12, "$(WaypointPreviousArm)", "AdjustWaypoint previousarm"},
  {"QuickMenu", L, "", 13, "$(WaypointNextArm)", "AdjustWaypoint nextarm"},
  {"QuickMenu", L, "", 14, "Task Manager", "Mode default|Calculator"},
  {"QuickMenu", L, "", 15, "Task\n$(TaskAbortToggleActionName)$(CheckWaypointFile)",
   "AbortTask toggle|Mode default"},
  {"QuickMenu", L, "", 16, "Pilot Event Announce", PEV "|Mode default"},
  {"QuickMenu", L, "", 17, "Checklist", "Mode default|Checklist"},
  {"QuickMenu", L, "", 18, "Target$(CheckTask)$(CheckTaskResumed)",
   "Mode default|Setup Target"},
  {"QuickMenu", L, "", 19, "MacCready", "Mode mc"},
  {"QuickMenu", L, "", 20, "Map\nDisplay", "MapDisplay"},
  {"QuickMenu", L, "", 21, "Pan Mode", "Pan on"},
  {"QuickMenu", L, "", 22, "Waypoint List$(CheckWaypointFile)",
   "Mode default|WaypointDetails select"},
  {"QuickMenu", L, "", 23, "Alternates$(CheckWaypointFile)",
   "Mode default|Setup Alternates"},
  {"QuickMenu", L, "", 24, "Airspace Warnings", "Mode default|AirspaceWarnings"},
  {"QuickMenu", L, "", 25, "Nearest Airspace$(CheckAirspace)",
   "Mode default|NearestAirspaceDetails"},
  {"QuickMenu", L, "", 26, "Weather", "Mode default|Weather"},
  {"QuickMenu", L, "", 27, "GoTo$(CheckWaypointFile)", "Mode default|GotoLookup"},
  {"QuickMenu", L, "", 29, "Marker Drop", MARKER},
  {"QuickMenu", L, "", 31, "Analysis", "Mode default|Analysis"},
  {"QuickMenu", L, "", 32, "Status", "Mode default|Status all"},
  {"QuickMenu", L, "", 33, "Quick Guide", "Mode default|QuickGuide"},
  {"QuickMenu", L, "", 34, "Recorder 1\nDownload$(CheckRecorder1)",
   "Mode default|RecorderDownload 1"},
  {"QuickMenu", L, "", 35, "Airspaces", "Mode default|AirSpace list"},
  {"QuickMenu", L, "", 36, "Logger\n$(LoggerActive)$(CheckLogger)",
   "Logger toggle ask|Logger show"},
  {"QuickMenu", L, "", 37, "NMEA Logger$(CheckLogger)", "Logger nmea"},
  {"QuickMenu", L, "", 38, "Replay$(CheckReplay)", "Mode default|Setup Replay"},
  {"QuickMenu", L, "", 39, "Devices", "Mode default|Device list"},
  {"QuickMenu", L, "", 40, "Data Management", "Mode default|DataManagement"},
  {"QuickMenu", L, "", 41, "Message Repeat", "RepeatStatusMessage"},
  {"QuickMenu", L, "", 42, "Recorder 2\nDownload$(CheckRecorder2)",
   "Mode default|RecorderDownload 2"},
  {"QuickMenu", L, "", 43, "WeGlide Upload", "Mode default|UploadIGCFile"},
  {"QuickMenu", L, "", 44, "Forecast\nControls", "Mode weather"},
  {"QuickMenu", L, "", 45, "Arrange\nInfoBoxes", "Mode default|ArrangeInfoBoxes"},
  {"QuickMenu", L, "", 46, "Frequency\nCard", "FrequencyCard"},
  {"QuickMenu", K, "0", 47, "Quit", QUIT},

  /* the dynamic quick menu's phases */
  {"QuickGround", L, "", 2, "MacCready", "Mode mc"},
  {"QuickGround", L, "", 5, "Flight Setup", "Mode default|Setup Basic"},
  {"QuickGround", L, "", 6, "Forecast\nControls", "Mode weather"},
  {"QuickGround", L, "", 7, "Weather", "Mode default|Weather"},
  {"QuickGround", L, "", 8, "Configuration", "Mode default|Setup System", true},
  {"QuickGround", L, "", 9, "Map\nDisplay", "MapDisplay"},
  {"QuickGround", L, "", 10, "Pan Mode", "Pan on"},
  {"QuickGround", L, "", 11, "Task Manager", "Mode default|Calculator"},
  {"QuickGround", L, "", 12, "Quick Guide", "Mode default|QuickGuide"},
  {"QuickGround", L, "", 13, "Replay$(CheckReplay)", "Mode default|Setup Replay"},
  {"QuickGround", L, "", 14, "Devices", "Mode default|Device list"},
  {"QuickGround", L, "", 15, "Data Management", "Mode default|DataManagement"},
  {"QuickGround", K, "0", 18, "Quit", QUIT},

  {"QuickFlight", L, "", 1, "Analysis", "Mode default|Analysis"},
  {"QuickFlight", L, "", 2, "MacCready", "Mode mc"},
  {"QuickFlight", L, "", 3, "Configuration", "Mode default|Setup System"},
  {"QuickFlight", L, "", 4, "Map\nDisplay", "MapDisplay"},
  {"QuickFlight", L, "", 5, "Flight Setup", "Mode default|Setup Basic"},
  {"QuickFlight", L, "", 7, "$(WaypointPreviousArm)", "AdjustWaypoint previousarm"},
  {"QuickFlight", L, "", 8, "Alternates$(CheckWaypointFile)",
   "Mode default|Setup Alternates", true},
  {"QuickFlight", L, "", 9, "$(WaypointNextArm)", "AdjustWaypoint nextarm"},
  {"QuickFlight", L, "", 11, "Waypoint List$(CheckWaypointFile)",
   "Mode default|WaypointDetails select"},
  {"QuickFlight", L, "", 13, "Task\nRestart", "StatusMessage Task restarted|ResetTask"},
  {"QuickFlight", L, "", 14, "Task Manager", "Mode default|Calculator"},
  {"QuickFlight", K, "0", 15, "Pilot Event Announce", PEV "|Mode default"},

  {"QuickAfter", L, "", 1, "Upload", "Mode default|UploadIGCFile"},
  {"QuickAfter", L, "", 2, "Recorder 2\nDownload$(CheckRecorder2)",
   "Mode default|RecorderDownload 2"},
  {"QuickAfter", L, "", 3, "Configuration", "Mode default|Setup System"},
  {"QuickAfter", L, "", 5, "Recorder 1\nDownload$(CheckRecorder1)",
   "Mode default|RecorderDownload 1"},
  {"QuickAfter", L, "", 6, "Log book", "Mode default|Logbook"},
  {"QuickAfter", L, "", 7, "Barograph", "Mode default|Analysis barograph"},
  {"QuickAfter", L, "", 8, "Analysis", "Mode default|Analysis", true},
  {"QuickAfter", L, "", 9, "Flight\nOverview", "Mode default|Analysis contest"},
  {"QuickAfter", K, "0", 18, "Quit", QUIT},
};

#undef PEV
#undef MARKER
#undef QUIT
#undef TRAFFIC_MODES

/* chains with the same tail share its events, as in the tables that
   the defaults have always been */
unsigned
FindOrAppendEvent(InputConfig &config, InputEvents::Handler handler,
                  std::string_view argument, unsigned next)
{
  for (unsigned i = 1; i < config.n_events; ++i) {
    const auto &e = config.events[i];
    if (e.handler == handler && e.next == next && e.argument == argument)
      return i;
  }
  return config.AppendEvent(handler, std::string(argument), next);
}

/** Appends the chain's events back to front; returns its head. */
unsigned
AppendChain(InputConfig &config, std::string_view chain)
{
  std::vector<std::string_view> events;
  while (!chain.empty()) {
    const auto bar = chain.find('|');
    events.push_back(chain.substr(0, bar));
    chain = bar == chain.npos ? std::string_view{} : chain.substr(bar + 1);
  }

  unsigned head = 0;
  for (auto i = events.rbegin(); i != events.rend(); ++i) {
    const auto blank = i->find(' ');
    const std::string_view name = i->substr(0, blank);
    const std::string_view argument =
      blank == i->npos ? std::string_view{} : i->substr(blank + 1);

    const auto handler = InputEvents::FindEventHandler(name);
    if (handler == nullptr) {
      LogFormat("Unknown built-in input event: {}", name);
      continue;
    }
    head = FindOrAppendEvent(config, handler, argument, head);
  }
  return head;
}

void
ApplyRow(InputConfig &config, const Row &row)
{
  const unsigned event = AppendChain(config, row.chain);

  std::string_view modes = row.modes;
  while (!modes.empty()) {
    const auto blank = modes.find(' ');
    const std::string_view name = modes.substr(0, blank);
    modes = blank == modes.npos ? std::string_view{} : modes.substr(blank + 1);

    const int m = config.FindMode(name);
    if (m < 0) {
      LogFormat("Unknown built-in input mode: {}", name);
      continue;
    }

    if (row.location != 0)
      config.menus[m].Add(row.location, row.label, event, {}, {}, row.center);

    switch (row.type) {
    case Bind::LABEL:
      break;
    case Bind::KEY:
      if (const unsigned key = InputEvents::ParseKeyName(row.data); key != 0)
        config.SetKeyEvent(unsigned(m), key, event);
      break;
    case Bind::GESTURE:
      config.gestures.Add(row.data, event);
      break;
    case Bind::GCE:
      if (const int i = InputEvents::FindGCE(row.data); i >= 0)
        config.gc2event[unsigned(i)] = std::int16_t(event);
      break;
    }
  }
}

} // namespace

void
InputConfig::SetDefaults() noexcept
{
  Clear();

  /* the first four are there already */
  for (unsigned i = n_modes; i < std::size(mode_names); ++i)
    AppendMode(mode_names[i]);

  for (const Row &row : rows)
    ApplyRow(*this, row);
  n_builtin_events = n_events;
}
