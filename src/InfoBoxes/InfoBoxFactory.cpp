#include "InfoBoxFactory.hpp"
#include "Content/Base.hpp"
#include "Content/Panels.hpp"
#include "Content/InfoBoxContentAirspace.hpp"
#include "Content/Alternate.hpp"
#include "Content/Altitude.hpp"
#include "Content/Chart.hpp"
#include "Content/Glide.hpp"
#include "Content/NextWaypoint.hpp"
#include "Content/Other.hpp"
#include "Content/Speed.hpp"
#include "Content/Task.hpp"
#include "Content/Vario.hpp"
#include "Content/Waypoint.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "Foundation/OS/Translation.hpp"

#include <array>

namespace InfoBoxFactory {

namespace {

using ContentFactory = std::unique_ptr<InfoBoxContent> (*)();

struct Entry {
  Group group;
  const char *name, *caption, *description;
  /** exactly one of factory and update is set */
  ContentFactory factory;
  InfoBoxUpdateFunction update;
  const InfoBoxPanel *panels;
};

struct ExtendedEntry {
  Group group;
  const char *name, *caption, *description;
  InfoBoxUpdateFunction update;
  Type replacement;
};

template<typename T>
std::unique_ptr<InfoBoxContent>
Make()
{
  return std::make_unique<T>();
}

template<typename T, AlternateInfoBoxSlot slot>
std::unique_ptr<InfoBoxContent>
MakeAlternate()
{
  return std::make_unique<T>(slot);
}

constexpr auto altitude_panels = InfoBoxPanels::altitude;
constexpr auto atc_radial_panels = InfoBoxPanels::atc_radial;

const std::array<Entry, NUM_TYPES> content_table{{
  /* 0 */ {0, N_("Altitude GPS"), N_("Alt GPS"),
    N_("Altitude reported by the GPS. Touch to set the simulated altitude in simulator mode."),
    Make<InfoBoxContentAltitudeGPS>, nullptr, nullptr},
  /* 1 */ {0, N_("Height AGL"), N_("H AGL"),
    N_("Height above the terrain below the glider, from the terrain model."),
    nullptr, UpdateInfoBoxAltitudeAGL, altitude_panels},
  /* 2 */ {1, N_("Thermal climb, last 30 s"), N_("TC 30s"),
    N_("Average climb rate over the last 30 seconds of circling."),
    nullptr, UpdateInfoBoxThermal30s, nullptr},
  /* 3 */ {5, N_("Next bearing"), N_("Bearing"),
    N_("True bearing to the next waypoint."),
    Make<InfoBoxContentBearing>, nullptr, nullptr},
  /* 4 */ {2, N_("GR instantaneous"), N_("GR Inst"),
    N_("Instantaneous glide ratio over ground, from ground speed and vertical speed over the last 20 seconds."),
    nullptr, UpdateInfoBoxGRInstant, nullptr},
  /* 5 */ {2, N_("GR cruise"), N_("GR Cruise"),
    N_("Distance covered since the last thermal divided by the height lost."),
    nullptr, UpdateInfoBoxGRCruise, nullptr},
  /* 6 */ {3, N_("Speed ground"), N_("V GND"),
    N_("Ground speed measured by the GPS."),
    Make<InfoBoxContentSpeedGround>, nullptr, nullptr},
  /* 7 */ {1, N_("Last thermal average"), N_("TL Avg"),
    N_("Average climb rate of the last thermal."),
    nullptr, UpdateInfoBoxThermalLastAvg, nullptr},
  /* 8 */ {1, N_("Last thermal gain"), N_("TL Gain"),
    N_("Height gained in the last thermal."),
    nullptr, UpdateInfoBoxThermalLastGain, nullptr},
  /* 9 */ {1, N_("Last thermal duration"), N_("TL duration"),
    N_("Time spent circling in the last thermal."),
    nullptr, UpdateInfoBoxThermalLastTime, nullptr},
  /* 10 */ {6, N_("MacCready setting"), N_("MC"),
    N_("The MacCready setting. Touch to change it or to switch the automatic MacCready on and off."),
    Make<InfoBoxContentMacCready>, nullptr, nullptr},
  /* 11 */ {5, N_("Next distance"), N_("WP Dist"),
    N_("Distance to the next waypoint, with its name in the comment."),
    Make<InfoBoxContentNextDistance>, nullptr, nullptr},
  /* 12 */ {2, N_("Next altitude difference"), N_("WP AltD"),
    N_("Arrival altitude at the next waypoint above the safety arrival height, at the MacCready setting."),
    Make<InfoBoxContentNextAltitudeDiff>, nullptr, nullptr},
  /* 13 */ {2, N_("Next altitude required"), N_("WP AltR"),
    N_("Altitude needed to reach the next waypoint at the MacCready setting."),
    Make<InfoBoxContentNextAltitudeRequire>, nullptr, nullptr},
  /* 14 */ {5, N_("Next waypoint"), N_("Next WP"),
    N_("Name of the next waypoint, with its bearing and distance in the comment."),
    Make<InfoBoxContentNextWaypoint>, nullptr, nullptr},
  /* 15 */ {2, N_("Final altitude difference"), N_("Fin AltD"),
    N_("Arrival altitude at the finish above the safety arrival height, at the MacCready setting."),
    nullptr, UpdateInfoBoxFinalAltitudeDiff, nullptr},
  /* 16 */ {2, N_("Final altitude required"), N_("Fin AltR"),
    N_("Altitude needed to finish the task at the MacCready setting."),
    nullptr, UpdateInfoBoxFinalAltitudeRequire, nullptr},
  /* 17 */ {6, N_("Speed task average"), N_("V Task Avg"),
    N_("Average cross-country speed since the start of the task."),
    nullptr, UpdateInfoBoxTaskSpeed, nullptr},
  /* 18 */ {6, N_("Final distance"), N_("Fin Dist"),
    N_("Distance to go to the finish of the task."),
    nullptr, UpdateInfoBoxFinalDistance, nullptr},
  /* 19 */ {2, N_("Final GR (TE) deprecated"), N_("---"),
    N_("Deprecated, there is no TE compensation on GR, you should switch to the \"Final GR\" info box."),
    nullptr, UpdateInfoBoxFinalGR, nullptr},
  /* 20 */ {0, N_("Terrain elevation"), N_("Terr Elev"),
    N_("Elevation of the terrain below the glider."),
    nullptr, UpdateInfoBoxTerrainHeight, nullptr},
  /* 21 */ {1, N_("Thermal average"), N_("TC Avg"),
    N_("Average climb rate of the current thermal."),
    nullptr, UpdateInfoBoxThermalAvg, nullptr},
  /* 22 */ {1, N_("Thermal gain"), N_("TC Gain"),
    N_("Height gained in the current thermal."),
    nullptr, UpdateInfoBoxThermalGain, nullptr},
  /* 23 */ {3, N_("Track"), N_("Track"),
    N_("True track over ground from the GPS."),
    Make<InfoBoxContentTrack>, nullptr, nullptr},
  /* 24 */ {1, N_("Vario"), N_("Vario"),
    N_("Instantaneous vertical speed from the vario or from the GPS."),
    nullptr, UpdateInfoBoxVario, nullptr},
  /* 25 */ {4, N_("Wind speed"), N_("Wind"),
    N_("Speed of the wind in use. Touch to set the wind."),
    Make<InfoBoxContentWindSpeed>, nullptr, nullptr},
  /* 26 */ {4, N_("Wind bearing"), N_("Wind"),
    N_("Direction the wind in use blows from. Touch to set the wind."),
    Make<InfoBoxContentWindBearing>, nullptr, nullptr},
  /* 27 */ {6, N_("AAT time"), N_("AAT Time"),
    N_("Assigned area task time remaining."),
    nullptr, UpdateInfoBoxTaskAATime, nullptr},
  /* 28 */ {6, N_("AAT max. distance "), N_("AAT Dmax"),
    N_("Distance to go of the assigned area task through the farthest points of the remaining areas."),
    nullptr, UpdateInfoBoxTaskAADistanceMax, nullptr},
  /* 29 */ {6, N_("AAT min. distance"), N_("AAT Dmin"),
    N_("Distance to go of the assigned area task through the nearest points of the remaining areas."),
    nullptr, UpdateInfoBoxTaskAADistanceMin, nullptr},
  /* 30 */ {6, N_("AAT speed max. distance"), N_("AAT Vmax"),
    N_("Speed needed to fly the maximum distance in the remaining time."),
    nullptr, UpdateInfoBoxTaskAASpeedMax, nullptr},
  /* 31 */ {6, N_("AAT speed min. distance"), N_("AAT Vmin"),
    N_("Speed needed to fly the minimum distance in the remaining time."),
    nullptr, UpdateInfoBoxTaskAASpeedMin, nullptr},
  /* 32 */ {3, N_("Airspeed IAS"), N_("V IAS"),
    N_("Indicated airspeed from a connected instrument."),
    nullptr, UpdateInfoBoxSpeedIndicated, nullptr},
  /* 33 */ {0, N_("Barometric altitude"), N_("Alt Baro"),
    N_("Altitude from the barometric sensor of a connected device, with the QNH applied."),
    nullptr, UpdateInfoBoxAltitudeBaro, altitude_panels},
  /* 34 */ {5, N_("Speed MacCready"), N_("V MC"),
    N_("Speed to fly between thermals at the MacCready setting."),
    nullptr, UpdateInfoBoxSpeedMacCready, nullptr},
  /* 35 */ {1, N_("Percentage climb"), /* xgettext:no-c-format */ N_("% Climb"),
    N_("Share of the flight time spent circling."),
    Make<InfoBoxContentThermalRatio>, nullptr, nullptr},
  /* 36 */ {7, N_("Flight duration"), N_("Flt Duration"),
    N_("Time since take-off."),
    Make<InfoBoxContentTimeFlight>, nullptr, nullptr},
  /* 37 */ {3, N_("G load"), "G",
    N_("Load factor from the accelerometer of a connected device, or estimated from the turn rate."),
    nullptr, UpdateInfoBoxGLoad, nullptr},
  /* 38 */ {2, N_("Next GR"), N_("WP GR"),
    N_("Glide ratio needed to reach the next waypoint."),
    Make<InfoBoxContentNextGR>, nullptr, nullptr},
  /* 39 */ {7, N_("Time local"), N_("Time loc"),
    N_("Local time of day."),
    Make<InfoBoxContentTimeLocal>, nullptr, nullptr},
  /* 40 */ {7, N_("Time UTC"), N_("Time UTC"),
    N_("Time of day in UTC."),
    Make<InfoBoxContentTimeUTC>, nullptr, nullptr},
  /* 41 */ {6, N_("Task time to go"), N_("Fin ETE"),
    N_("Estimated time to finish the task at the MacCready setting."),
    nullptr, UpdateInfoBoxFinalETE, nullptr},
  /* 42 */ {5, N_("Next time to go"), N_("WP ETE"),
    N_("Estimated time to reach the next waypoint at the MacCready setting."),
    Make<InfoBoxContentNextETE>, nullptr, nullptr},
  /* 43 */ {3, N_("Speed dolphin"), N_("Vopt"),
    N_("Speed to fly for the current sink or climb and the MacCready setting."),
    nullptr, UpdateInfoBoxSpeedDolphin, nullptr},
  /* 44 */ {1, N_("Netto vario"), N_("Netto"),
    N_("Vertical speed of the air mass, the glider's own sink removed."),
    nullptr, UpdateInfoBoxVarioNetto, nullptr},
  /* 45 */ {6, N_("Task arrival time"), N_("Fin ETA"),
    N_("Estimated time of day of the finish."),
    nullptr, UpdateInfoBoxFinalETA, nullptr},
  /* 46 */ {5, N_("Next arrival time"), N_("WP ETA"),
    N_("Estimated time of day of arrival at the next waypoint."),
    Make<InfoBoxContentNextETA>, nullptr, nullptr},
  /* 47 */ {5, N_("Bearing difference"), N_("Brng D"),
    N_("Angle between the track and the bearing to the next waypoint."),
    Make<InfoBoxContentBearingDiff>, nullptr, nullptr},
  /* 48 */ {4, N_("Outside air temperature"), N_("OAT"),
    N_("Outside air temperature from a connected sensor."),
    Make<InfoBoxContentTemperature>, nullptr, nullptr},
  /* 49 */ {4, N_("Relative humidity"), N_("Rel Hum"),
    N_("Relative humidity from a connected sensor."),
    Make<InfoBoxContentHumidity>, nullptr, nullptr},
  /* 50 */ {4, N_("Forecast temperature"), N_("Max Temp"),
    N_("The forecast maximum temperature of the day. Touch to change it."),
    Make<InfoBoxContentTemperatureForecast>, nullptr, nullptr},
  /* 51 */ {6, N_("AAT distance around target"), N_("AAT Dtgt"),
    N_("Distance to go of the assigned area task through the targets."),
    nullptr, UpdateInfoBoxTaskAADistance, nullptr},
  /* 52 */ {6, N_("AAT speed around target"), N_("AAT Vtgt"),
    N_("Speed needed to fly through the targets in the remaining time."),
    nullptr, UpdateInfoBoxTaskAASpeed, nullptr},
  /* 53 */ {2, N_("L/D vario"), N_("L/D Vario"),
    N_("Glide ratio through the air from airspeed and vertical speed."),
    nullptr, UpdateInfoBoxLDVario, nullptr},
  /* 54 */ {3, N_("Airspeed TAS"), N_("V TAS"),
    N_("True airspeed from a connected instrument, or estimated."),
    nullptr, UpdateInfoBoxSpeed, nullptr},
  /* 55 */ {8, N_("Team code"), N_("Team Code"),
    N_("Own team code and the team code of the team mate."),
    Make<InfoBoxContentTeamCode>, nullptr, nullptr},
  /* 56 */ {8, N_("Team bearing"), N_("Team Brng"),
    N_("Bearing to the team mate."),
    Make<InfoBoxContentTeamBearing>, nullptr, nullptr},
  /* 57 */ {8, N_("Team bearing difference"), N_("Team BrngD"),
    N_("Angle between the track and the bearing to the team mate."),
    Make<InfoBoxContentTeamBearingDiff>, nullptr, nullptr},
  /* 58 */ {8, N_("Team range"), N_("Team Dist"),
    N_("Distance to the team mate."),
    Make<InfoBoxContentTeamDistance>, nullptr, nullptr},
  /* 59 */ {6, N_("Speed task instantaneous"), N_("V Task Inst"),
    N_("Instantaneous task speed, the rate of progress along the task."),
    nullptr, UpdateInfoBoxTaskSpeedInstant, nullptr},
  /* 60 */ {5, N_("Distance home"), N_("Home Dist"),
    N_("Distance to the home waypoint."),
    nullptr, UpdateInfoBoxHomeDistance, nullptr},
  /* 61 */ {6, N_("Speed task achieved"), N_("V Task Ach"),
    N_("Task speed achieved so far, corrected for the height difference."),
    nullptr, UpdateInfoBoxTaskSpeedAchieved, nullptr},
  /* 62 */ {6, N_("AAT delta time"), N_("AAT dT"),
    N_("Difference between the estimated task time and the assigned minimum time."),
    nullptr, UpdateInfoBoxTaskAATimeDelta, nullptr},
  /* 63 */ {1, N_("Thermal average over all"), N_("T Avg"),
    N_("Average climb rate of all thermals of the flight."),
    nullptr, UpdateInfoBoxThermalAllAvg, nullptr},
  /* 64 */ {2, N_("Task req. total height trend"), N_("RH Trend"),
    N_("Trend of the total height needed to finish the task."),
    nullptr, UpdateInfoBoxTaskAltitudeTrend, nullptr},
  /* 65 */ {10, N_("Battery percent"), N_("Battery"),
    N_("Charge of the battery, or the supply voltage."),
    nullptr, UpdateInfoBoxBattery, nullptr},
  /* 66 */ {2, N_("Final GR"), N_("Fin GR"),
    N_("Glide ratio needed to reach the finish."),
    nullptr, UpdateInfoBoxFinalGR, nullptr},
  /* 67 */ {5, N_("Alternate 1"), N_("Altn 1"),
    N_("Name of the best alternate landing place, with its bearing and distance."),
    MakeAlternate<InfoBoxContentAlternateName, 0>, nullptr, nullptr},
  /* 68 */ {5, N_("Alternate 2"), N_("Altn 2"),
    N_("Name of the second best alternate landing place, with its bearing and distance."),
    MakeAlternate<InfoBoxContentAlternateName, 1>, nullptr, nullptr},
  /* 69 */ {5, N_("Alternate 1 GR"), N_("Altn 1 GR"),
    N_("Glide ratio needed to reach the best alternate landing place."),
    MakeAlternate<InfoBoxContentAlternateGR, 0>, nullptr, nullptr},
  /* 70 */ {0, N_("Height above take-off"), N_("H T/O"),
    N_("Height above the take-off place."),
    nullptr, UpdateInfoBoxHeightAboveTakeoff, altitude_panels},
  /* 71 */ {2, N_("GR average"), N_("GR Avg"),
    N_("Average glide ratio over ground along the recent flight path."),
    nullptr, UpdateInfoBoxGRAvg, nullptr},
  /* 72 */ {11, N_("Experimental 1"), N_("Exp1"),
    "",
    nullptr, UpdateInfoBoxExperimental, nullptr},
  /* 73 */ {6, N_("Contest distance"), N_("Cont Dist"),
    N_("Distance scored so far under the selected contest rules."),
    Make<InfoBoxContentContest>, nullptr, nullptr},
  /* 74 */ {11, N_("Experimental 2"), N_("Exp2"),
    "",
    nullptr, UpdateInfoBoxExperimental, nullptr},
  /* 75 */ {10, N_("CPU load"), N_("CPU"),
    N_("Load of the processor."),
    nullptr, UpdateInfoBoxCPULoad, nullptr},
  /* 76 */ {0, N_("Next altitude arrival"), N_("WP AltA"),
    N_("Arrival altitude at the next waypoint at the MacCready setting."),
    Make<InfoBoxContentNextAltitudeArrival>, nullptr, nullptr},
  /* 77 */ {10, N_("Free RAM"), N_("Free RAM"),
    N_("Free memory of the system."),
    nullptr, UpdateInfoBoxFreeRAM, nullptr},
  /* 78 */ {0, N_("Flight level"), N_("FL"),
    N_("Pressure altitude as a flight level."),
    nullptr, UpdateInfoBoxAltitudeFlightLevel, altitude_panels},
  /* 79 */ {0, N_("Barogram"), N_("Barogram"),
    N_("Trace of the altitude over the last hours. Touch to open the analysis."),
    Make<InfoBoxContentBarogram>, nullptr, nullptr},
  /* 80 */ {1, N_("Vario trace"), N_("Vario Trace"),
    N_("Trace of the vertical speed over the last minutes."),
    Make<InfoBoxContentVarioSpark>, nullptr, nullptr},
  /* 81 */ {1, N_("Netto vario trace"), N_("Netto Trace"),
    N_("Trace of the netto vertical speed over the last minutes."),
    Make<InfoBoxContentNettoVarioSpark>, nullptr, nullptr},
  /* 82 */ {1, N_("Thermal climb trace"), N_("TC Trace"),
    N_("Trace of the average climb of the recent thermals."),
    Make<InfoBoxContentCirclingAverageSpark>, nullptr, nullptr},
  /* 83 */ {1, N_("Climb band"), N_("Climb Band"),
    N_("Climb rate over height from the thermals of the flight."),
    Make<InfoBoxContentThermalBand>, nullptr, nullptr},
  /* 84 */ {6, N_("Task progress"), N_("Progress"),
    N_("Position along the task as a clock."),
    Make<InfoBoxContentTaskProgress>, nullptr, nullptr},
  /* 85 */ {6, N_("Time under max. start height"), N_("Start Height"),
    N_("Time spent below the maximum start height."),
    nullptr, UpdateInfoBoxStartHeight, nullptr},
  /* 86 */ {6, N_("Task time to go (ground speed)"), N_("Fin ETE VMG"),
    N_("Estimated time to finish at the current speed made good."),
    nullptr, UpdateInfoBoxFinalETEVMG, nullptr},
  /* 87 */ {5, N_("Next time to go (ground speed)"), N_("WP ETE VMG"),
    N_("Estimated time to reach the next waypoint at the current speed made good."),
    Make<InfoBoxContentNextETEVMG>, nullptr, nullptr},
  /* 88 */ {3, N_("Attitude indicator"), N_("Horizon"),
    N_("Artificial horizon from the attitude sensor of a connected device."),
    Make<InfoBoxContentHorizon>, nullptr, nullptr},
  /* 89 */ {8, N_("Nearest airspace horizontal"), N_("Near AS H"),
    N_("Horizontal distance to the nearest airspace boundary."),
    Make<InfoBoxNearestAirspaceHorizontal>, nullptr, nullptr},
  /* 90 */ {8, N_("Nearest airspace vertical"), N_("Near AS V"),
    N_("Vertical distance to the nearest airspace above or below."),
    Make<InfoBoxNearestAirspaceVertical>, nullptr, nullptr},
  /* 91 */ {2, N_("Next MC0 altitude difference"), N_("WP MC0 AltD"),
    N_("Arrival altitude at the next waypoint at MacCready 0."),
    Make<InfoBoxContentNextMC0AltitudeDiff>, nullptr, nullptr},
  /* 92 */ {4, N_("Wind, head component"), N_("Head Wind"),
    N_("Head wind component along the track."),
    Make<InfoBoxContentHeadWind>, nullptr, nullptr},
  /* 93 */ {0, N_("Terrain collision"), N_("Terr Coll"),
    N_("Distance ahead to the point where the glide would reach the terrain."),
    nullptr, UpdateInfoBoxTerrainCollision, nullptr},
  /* 94 */ {0, N_("Altitude (Auto)"), N_("Alt Auto"),
    N_("Barometric altitude obtained from a device equipped with a pressure sensor, or GPS altitude if barometric altitude is not available."),
    nullptr, UpdateInfoBoxAltitudeAuto, altitude_panels},
  /* 95 */ {1, N_("Thermal next leg equivalent"), N_("T Next Leg"),
    N_("Average climb rate needed to equal the task speed on the next leg."),
    nullptr, UpdateInfoBoxNextLegEqThermal, nullptr},
  /* 96 */ {4, N_("Wind, head component (simplified)"), N_("Head Wind *"),
    N_("Head wind component along the track, from the wind in use only."),
    Make<InfoBoxContentHeadWindSimplified>, nullptr, nullptr},
  /* 97 */ {2, N_("Task cruise efficiency"), N_("Cruise Eff"),
    N_("Efficiency of the cruise compared with the theory at the MacCready setting."),
    Make<InfoBoxContentCruiseEfficiency>, nullptr, nullptr},
  /* 98 */ {4, N_("Wind arrow"), N_("Wind"),
    N_("The wind as an arrow with its speed."),
    Make<InfoBoxContentWindArrow>, nullptr, nullptr},
  /* 99 */ {1, N_("Thermal Assistant"), N_("Thermal"),
    N_("The thermal assistant: the lift around the circle."),
    Make<InfoBoxContentThermalAssistant>, nullptr, nullptr},
  /* 100 */ {6, N_("Start open/close countdown"), N_("Start open"),
    N_("Time until the start opens or closes."),
    Make<InfoBoxContentStartOpen>, nullptr, nullptr},
  /* 101 */ {6, N_("Start open/close countdown at reaching"), N_("Start reach"),
    N_("Time until the start opens or closes when the start point is reached."),
    Make<InfoBoxContentStartOpenArrival>, nullptr, nullptr},
  /* 102 */ {5, N_("Next radial"), N_("Radial"),
    N_("Radial from the next waypoint to the glider."),
    Make<InfoBoxContentRadial>, nullptr, nullptr},
  /* 103 */ {5, N_("ATC radial"), N_("ATC radial"),
    N_("Radial and distance from a reference point, as asked for by air traffic control."),
    nullptr, UpdateInfoBoxATCRadial, atc_radial_panels},
  /* 104 */ {6, N_("Speed task last hour"), N_("V Task H"),
    N_("Task speed over the last hour."),
    nullptr, UpdateInfoBoxTaskSpeedHour, nullptr},
  /* 105 */ {5, N_("Next distance (nominal)"), N_("WP Dist-N"),
    N_("Distance to the next waypoint itself, not to its observation zone."),
    Make<InfoBoxContentNextDistanceNominal>, nullptr, nullptr},
  /* 106 */ {3, N_("Circle diameter"), N_("Circle D"),
    N_("Diameter of the current circle."),
    nullptr, UpdateInfoBoxCircleDiameter, nullptr},
  /* 107 */ {5, N_("Distance takeoff"), N_("Takeoff Dist"),
    N_("Distance to the take-off place."),
    nullptr, UpdateInfoBoxTakeoffDistance, nullptr},
  /* 108 */ {6, N_("Contest speed"), N_("Cont Speed"),
    N_("Speed scored so far under the selected contest rules."),
    Make<InfoBoxContentContestSpeed>, nullptr, nullptr},
  /* 109 */ {2, N_("Final MC0 altitude difference"), N_("Fin MC0 AltD"),
    N_("Arrival altitude at the finish at MacCready 0."),
    nullptr, UpdateInfoBoxFinalMC0AltitudeDiff, nullptr},
  /* 110 */ {5, N_("Next arrow"), N_("Next arrow"),
    N_("Arrow pointing to the next waypoint, with its distance."),
    Make<InfoBoxContentNextArrow>, nullptr, nullptr},
  /* 111 */ {5, N_("Next waypoint arrival time (ground speed)"), N_("WP ETA VMG"),
    N_("Estimated time of day of arrival at the next waypoint at the current speed made good."),
    Make<InfoBoxContentNextETAVMG>, nullptr, nullptr},
  /* 112 */ {1, N_("Percentage non-circling climb"),
    /* xgettext:no-c-format */ N_("% Str Climb"),
    N_("Share of the height gained while not circling."),
    nullptr, UpdateInfoBoxNonCirclingClimbRatio, nullptr},
  /* 113 */ {1, N_("Percentage climb chart"), N_("Climb %"),
    N_("Chart of the shares of circling, climbing straight and gliding."),
    Make<InfoBoxContentClimbPercent>, nullptr, nullptr},
  /* 114 */ {10, N_("Number of used satellites"), N_("Satellites"),
    N_("Number of satellites used by the GPS."),
    Make<InfoBoxContentNbrSat>, nullptr, nullptr},
  /* 115 */ {9, N_("Active Radio Frequency"), N_("Act Freq"),
    N_("Active frequency of the radio. Touch to change it."),
    Make<InfoBoxContentActiveRadioFrequency>, nullptr, nullptr},
  /* 116 */ {9, N_("Standby Radio Frequency"), N_("Stby Freq"),
    N_("Standby frequency of the radio. Touch to change it."),
    Make<InfoBoxContentStandbyRadioFrequency>, nullptr, nullptr},
  /* 117 */ {1, N_("Thermal time"), N_("TC Time"),
    N_("Time spent in the current thermal."),
    nullptr, UpdateInfoBoxThermalTime, nullptr},
  /* 118 */ {5, N_("Alternate 2 GR"), N_("Altn 2 GR"),
    N_("Glide ratio needed to reach the second best alternate landing place."),
    MakeAlternate<InfoBoxContentAlternateGR, 1>, nullptr, nullptr},
  /* 119 */ {10, N_("Heart Rate"), N_("Heart"),
    N_("Heart rate of the pilot from a connected sensor."),
    nullptr, UpdateInfoBoxHeartRate, nullptr},
  /* 120 */ {9, N_("Transponder Code"), N_("XPDR Code"),
    N_("Code of the transponder. Touch to change it."),
    Make<InfoBoxContentTransponderCode>, nullptr, nullptr},
  /* 121 */ {10, N_("Engine CHT"), N_("CHT"),
    N_("Cylinder head temperature of the engine."),
    nullptr, UpdateInfoBoxCHT, nullptr},
  /* 122 */ {10, N_("Engine EGT"), N_("EGT"),
    N_("Exhaust gas temperature of the engine."),
    nullptr, UpdateInfoBoxEGT, nullptr},
  /* 123 */ {10, N_("Engine Revolutions Per Minute"), N_("RPM"),
    N_("Revolutions per minute of the engine."),
    nullptr, UpdateInfoBoxRPM, nullptr},
  /* 124 */ {6, N_("AAT dT and task ETA"), N_("AATdeltaOrETA"),
    N_("The assigned area task time difference, or the estimated time of the finish on other tasks."),
    nullptr, UpdateInfoBoxTaskAATDeltaOrETA, nullptr},
  /* 125 */ {6, N_("Speed task estimated"), N_("V Task Est"),
    N_("Estimated task speed at the finish."),
    nullptr, UpdateInfoBoxTaskSpeedEst, nullptr},
  /* 126 */ {5, N_("Home altitude difference"), N_("Home AltD"),
    N_("Arrival altitude at the home waypoint above the safety arrival height."),
    nullptr, UpdateInfoBoxHomeAltitudeDiff, nullptr},
  /* 127 */ {6, N_("Speed task leg"), N_("V Task Leg"),
    N_("Task speed on the current leg."),
    nullptr, UpdateInfoBoxTaskSpeedLeg, nullptr},
  /* 128 */ {5, N_("Alternate 1 altitude difference"), N_("Altn 1 AltD"),
    N_("Arrival altitude at the best alternate landing place above the safety arrival height."),
    MakeAlternate<InfoBoxContentAlternateAltDiff, 0>, nullptr, nullptr},
  /* 129 */ {5, N_("Alternate 2 altitude difference"), N_("Altn 2 AltD"),
    N_("Arrival altitude at the second best alternate landing place above the safety arrival height."),
    MakeAlternate<InfoBoxContentAlternateAltDiff, 1>, nullptr, nullptr},
  /* 130 */ {5, N_("Home"), N_("Home"),
    N_("Home waypoint name, arrival altitude difference relative to the safety arrival height, and distance. Click to change the home waypoint."),
    Make<InfoBoxContentHome>, nullptr, nullptr},
  /* 131 */ {0, N_("Altitude IGC"), N_("Alt IGC"),
    N_("Pressure altitude as the flight recorder logs it."),
    nullptr, UpdateInfoBoxAltitudeIGC, altitude_panels},
  /* 132 */ {0, N_("QNH"), N_("QNH"),
    N_("The QNH in use. Touch to change it."),
    nullptr, UpdateInfoBoxQNH, altitude_panels},
  /* 133 */ {5, N_("Active Waypoint"), N_("Active WP"),
    N_("Name of the active waypoint."),
    Make<InfoBoxContentActiveWaypoint>, nullptr, nullptr},
  /* 134 */ {5, N_("Previous Waypoint"), N_("Prev WP"),
    N_("Name of the waypoint before the active one."),
    Make<InfoBoxContentPreviousWaypoint>, nullptr, nullptr},
  /* 135 */ {10, N_("Blood Oxygen"), N_("SpO2"),
    N_("Oxygen saturation of the pilot's blood from a connected sensor."),
    nullptr, UpdateInfoBoxSpO2, nullptr},
  /* 136 */ {6, N_("Ballast"), N_("Ballast"),
    N_("The water ballast. Touch to change it."),
    Make<InfoBoxContentBallast>, nullptr, nullptr},
  /* 137 */ {3, N_("Speed VMG"), N_("V VMG"),
    N_("Speed made good towards the next waypoint."),
    Make<InfoBoxContentSpeedVMG>, nullptr, nullptr},
  /* 138 */ {11, N_("Fixed text"), N_("Text"),
    N_("Title, value and comment entered by the pilot. Tap to edit."),
    Make<InfoBoxContentCustomText>, nullptr, nullptr},
}};

constexpr ExtendedEntry empty_slot{GROUP_OTHER, nullptr, nullptr, nullptr,
                                   nullptr, NO_REPLACEMENT};

const std::array<ExtendedEntry, NUM_EXTENDED> extended_table{{
  /* 500 */ empty_slot,
  /* 501 */ {4, N_("Wind - live speed"), N_("Live Wind"),
    N_("Speed of the instantaneous wind reported by an external sensor (Anemoi, ...), unfiltered; the bearing in the comment."),
    UpdateInfoBoxWindSpeedLive, NO_REPLACEMENT},
  /* 502 */ {4, N_("Wind - live bearing"), N_("Live Wind"),
    N_("Bearing of the instantaneous wind reported by an external sensor (Anemoi, ...), unfiltered; the speed in the comment."),
    UpdateInfoBoxWindBearingLive, NO_REPLACEMENT},
  /* 503 */ {4, N_("Wind - internal estimate"), N_("Int Wind"),
    N_("The wind Zeplor estimates itself from circling and from the EKF, whatever the effective wind is set to (external sensor, manual)."),
    UpdateInfoBoxWindInternal, NO_REPLACEMENT},
  /* 504 */ {4, N_("Wind - zig-zag estimate"), N_("ZigZag Wind"),
    N_("The wind of the zig-zag (EKF) estimator, shown while it is the source of the effective wind."),
    UpdateInfoBoxWindZigZag, NO_REPLACEMENT},
  /* 505 */ {10, N_("Page number"), N_("Page"),
    N_("Number of the page on display and the number of pages, with the kind of the page in the comment."),
    UpdateInfoBoxPage, NO_REPLACEMENT},
  /* 506 */ {9, N_("STF switch"), N_("STF"),
    N_("State of the speed-to-fly / vario switch as reported by the connected vario."),
    UpdateInfoBoxSpeedToFlySwitch, NO_REPLACEMENT},
  /* 507 */ {9, N_("Bugs setting"), N_("Bugs"),
    /* xgettext:no-c-format */ N_("The bugs setting: 100 % is a clean wing."),
    UpdateInfoBoxBugs, NO_REPLACEMENT},
  /* 508 */ {3, N_("True heading"), N_("Heading"),
    N_("True heading from the attitude sensor of a connected device."),
    UpdateInfoBoxHeading, NO_REPLACEMENT},
  /* 509 */ {9, N_("Water ballast"), N_("Ballast"),
    N_("Water ballast in litres, with the share of the maximum in the comment."),
    UpdateInfoBoxWaterBallast, NO_REPLACEMENT},
  /* 510 */ empty_slot,
  /* 511 */ empty_slot,
  /* 512 */ empty_slot,
}};

constexpr std::array<const char *, NUM_GROUPS> group_names{
  N_("Altitude"),
  N_("Vario and thermal"),
  N_("Glide"),
  N_("Speed and attitude"),
  N_("Wind and weather"),
  N_("Waypoint"),
  N_("Task"),
  N_("Time"),
  N_("Airspace and team"),
  N_("Settings"),
  N_("System"),
  N_("Other"),
};

constexpr bool
IsExtendedSlot(Type type) noexcept
{
  return type >= MIN_EXTENDED && type <= MAX_EXTENDED;
}

const ExtendedEntry *
FindExtended(Type type) noexcept
{
  return IsExtendedSlot(type) ? &extended_table[type - MIN_EXTENDED] : nullptr;
}

} // namespace

std::unique_ptr<InfoBoxContentUpdate>
CreateExtended(Type type) noexcept
{
  const auto *e = FindExtended(type);
  if (e == nullptr || e->update == nullptr)
    return nullptr;
  return std::make_unique<InfoBoxContentUpdate>(e->update);
}

std::unique_ptr<InfoBoxContent>
Create(Type type) noexcept
{
  if (type >= NUM_TYPES)
    return CreateExtended(type);

  const Entry &e = content_table[type];
  if (e.factory != nullptr)
    return e.factory();

  return std::make_unique<InfoBoxContentCallback>(e.update, e.panels);
}

const char *
GetExtendedName(Type type) noexcept
{
  const auto *e = FindExtended(type);
  return e != nullptr ? e->name : nullptr;
}

const char *
GetExtendedCaption(Type type) noexcept
{
  const auto *e = FindExtended(type);
  return e != nullptr ? e->caption : nullptr;
}

const char *
GetExtendedDescription(Type type) noexcept
{
  const auto *e = FindExtended(type);
  return e != nullptr ? e->description : nullptr;
}

Group
GetExtendedGroup(Type type) noexcept
{
  const auto *e = FindExtended(type);
  return e != nullptr ? e->group : GROUP_OTHER;
}

const char *
GetName(Type type) noexcept
{
  return type < NUM_TYPES ? content_table[type].name : GetExtendedName(type);
}

const char *
GetCaption(Type type) noexcept
{
  if (type == G_LOAD) {
    /* "G" alone is too short a key to translate without a context */
    return TranslateTextInContext("InfoBox caption (gravity/load factor)", "G");
  }

  return type < NUM_TYPES ? content_table[type].caption
    : GetExtendedCaption(type);
}

const char *
GetDescription(Type type) noexcept
{
  return type < NUM_TYPES ? content_table[type].description
    : GetExtendedDescription(type);
}

Group
GetGroup(Type type) noexcept
{
  return type < NUM_TYPES ? content_table[type].group : GetExtendedGroup(type);
}

const char *
GetGroupName(unsigned group) noexcept
{
  const std::uint8_t g = std::uint8_t(group);
  return g < NUM_GROUPS ? group_names[g] : group_names[GROUP_OTHER];
}

bool
IsValid(Type type) noexcept
{
  if (type < NUM_TYPES)
    return true;

  const auto *e = FindExtended(type);
  return e != nullptr && e->update != nullptr &&
    e->replacement == NO_REPLACEMENT;
}

bool
IsInRange(Type type) noexcept
{
  return type < NUM_TYPES || IsExtendedSlot(type);
}

Type
ResolveReplacement(Type type) noexcept
{
  const auto *e = FindExtended(type);
  if (e != nullptr && e->replacement != NO_REPLACEMENT)
    return e->replacement;
  return type;
}

void
InstallProfileTypeResolver() noexcept
{
  resolve_infobox_type.Install([](unsigned type) -> std::optional<unsigned> {
    const Type resolved = ResolveReplacement(type);
    if (!IsInRange(resolved))
      return std::nullopt;
    return resolved;
  });
}

} // namespace InfoBoxFactory
