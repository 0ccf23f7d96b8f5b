#pragma once

/* the input event handlers of the event table, and what they share */

#include <optional>
#include <string_view>

struct GeoPoint;
class Path;

namespace InputEvents {

inline std::string_view
Argument(const char *argument) noexcept
{
  return argument != nullptr ? argument : "";
}

/**
 * May event @p event write the file @p path?  A new one when the event
 * table lets the event run from its source at all; one that exists
 * only on the pilot's yes to @p question_format filled with @p name
 * (asked once per file).
 */
bool MayWriteFile(const char *event, Path path, const char *question_format,
                  std::string_view name);

/** The map settings reach the gauges and the map, which redraws. */
void SendMapSettings() noexcept;

/** "VarioAudioMode" chose the speed-to-fly sound by hand. */
[[gnu::pure]] bool IsManualStfSound() noexcept;

/** The map redraws fully. */
void TriggerMapRedraw() noexcept;

/** Posts the translated "%s: %s" of the translated title and @p value. */
void ShowStatusValue(const char *title, const char *value) noexcept;

/** The calculation runs at once without a position; the map redraws. */
void AfterTaskChange() noexcept;

inline void AfterSettingsChange() noexcept { AfterTaskChange(); }

/** The panned or centred map location, else the aircraft's position. */
std::optional<GeoPoint> GetMapCurrentLocation() noexcept;

/* map, display and traffic */
void eventZoom(const char *);
void eventPan(const char *);
void eventNearestMapItems(const char *);
void eventSnailTrail(const char *);
void eventAirSpace(const char *);
void eventAirspaceLabels(const char *);
void eventAirspaceDisplayMode(const char *);
void eventTerrainTopography(const char *);
void eventDeclutterLabels(const char *);
void eventDistanceRings(const char *);
void eventOrientationCruise(const char *);
void eventOrientationCircling(const char *);
void eventUserDisplayModeForce(const char *);
void eventScreenModes(const char *);
void eventPage(const char *);
void eventDarkMode(const char *);
void eventTextSize(const char *);
void eventInfoBoxGeometry(const char *);
void eventBrightness(const char *);
void eventLockScreen(const char *);
void eventFLARMRadar(const char *);
void eventFlarmTraffic(const char *);
void eventThermalAssistant(const char *);
void eventTraffic(const char *);
void eventAdjustForecastTemperature(const char *);
void eventWeatherOverlay(const char *);

/* task and waypoints */
void eventArmAdvance(const char *);
void eventAdjustWaypoint(const char *);
void eventWaypointDetails(const char *);
void eventClearAirspaceWarnings(const char *);

/* dialogs, system, sound and devices */
void eventSetup(const char *);
void eventExit(const char *);
void eventRun(const char *);
void eventRunLuaFile(const char *);
void eventProfileLoad(const char *);
void eventProfileSave(const char *);
void eventQuickMenu(const char *);
void eventQuickMenuPhase(const char *);
void eventSounds(const char *);
void eventVarioVolume(const char *);
void eventVarioAudioMode(const char *);
void eventAudioDeadband(const char *);
void eventPlaySound(const char *);
void eventBeep(const char *);
void eventAdjustVarioFilter(const char *);
void eventSendNMEA(const char *);
void eventSendNMEAPort1(const char *);
void eventSendNMEAPort2(const char *);
void eventDevice(const char *);
void eventExchangeFrequencies(const char *);
void eventClearStatusMessages(const char *);
void eventRepeatStatusMessage(const char *);

} // namespace InputEvents
