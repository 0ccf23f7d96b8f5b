#include "SettingsLoaders.hpp"
#include "CredentialStore.hpp"
#include "LoaderUtil.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Util/NumberParser.hpp"

#include <algorithm>
#include <charconv>

using namespace Profile::Detail;

namespace Profile {

bool
LoadUTCOffset(const ProfileMap &map, RoughTimeDelta &offset) noexcept
{
  int seconds;
  if (!map.GetInteger("UTCOffsetSigned", seconds)) {
    if (!map.GetInteger("UTCOffset", seconds))
      return false;

    /* the old key kept a negative offset as its unsigned complement */
    if (seconds > 43200)
      seconds = seconds % 86400 - 86400;
  }

  if (seconds < -46800 || seconds > 50400)
    return false;

  offset = RoughTimeDelta{std::int16_t(seconds / 60)};
  return true;
}

void
LoadNotamSettings(const ProfileMap &map, NotamSettings &settings) noexcept
{
  map.GetBool("NOTAMEnabled", settings.enabled);

  if (map.GetUnsigned("NOTAMRadius", settings.radius_km))
    settings.radius_km = std::clamp(settings.radius_km,
                                    NotamSettings::MIN_RADIUS_KM,
                                    NotamSettings::MAX_RADIUS_KM);

  if (map.GetUnsigned("NOTAMRefreshInterval", settings.refresh_interval_min))
    settings.refresh_interval_min =
      std::min(settings.refresh_interval_min,
               NotamSettings::MAX_REFRESH_INTERVAL_MIN);

  /* unlike other texts, an absent key keeps the default: the service's
     address and the codes hidden unless the pilot chose otherwise */
  if (map.Exists("NOTAMApiUrl"))
    GetText(map, "NOTAMApiUrl", settings.api_base_url);

  map.GetBool("NOTAMShowIFR", settings.show_ifr);
  map.GetBool("NOTAMShowOnlyEffective", settings.show_only_effective);
  map.GetUnsigned("NOTAMMaxRadius", settings.max_radius_m);
  if (map.Exists("NOTAMHiddenQCodes"))
    GetText(map, "NOTAMHiddenQCodes", settings.hidden_qcodes);
}

void
LoadAirspaceWarningConfig(const ProfileMap &map,
                          AirspaceWarningConfig &config) noexcept
{
  map.GetBool("AirspaceWarn", config.enable_warnings);
  map.GetUnsigned("AltMargin", config.altitude_warning_margin);
  map.GetUnsigned("WarnTime", config.warning_time);
  map.GetUnsigned("AcknowledgementTime", config.acknowledgement_time);
  map.GetBool("RepetitiveSound", config.repetitive_sound);

  char key[32];
  for (unsigned i = 0; i < AIRSPACECLASSCOUNT; ++i) {
    snprintf(key, sizeof(key), "AirspaceWarning%u", i);
    bool value;
    if (map.GetBool(key, value)) {
      config.class_warnings[i] = value;
    } else {
      snprintf(key, sizeof(key), "AirspaceMode%u", i);
      unsigned mode;
      if (map.GetUnsigned(key, mode))
        config.class_warnings[i] = (mode & 0x2) != 0;
    }

    snprintf(key, sizeof(key), "AirspaceClearance%u", i);
    if (map.GetBool(key, value))
      config.class_clearances[i] = value;
  }

  LoadNotamSettings(map, config.notam);
}

template<typename E>
static bool
GetIntEnum(const ProfileMap &map, std::string_view key, E &value) noexcept
{
  int i;
  if (!map.GetInteger(key, i))
    return false;
  value = static_cast<E>(i);
  return true;
}

void
LoadTaskBehaviour(const ProfileMap &map, TaskBehaviour &settings) noexcept
{
  map.GetBool("PredictWindDrift", settings.glide.predict_wind_drift);
  map.GetUnsigned("AATTimeMargin", settings.optimise_targets_margin);
  map.GetBool("AutoMc", settings.auto_mc);
  GetIntEnum(map, "AutoMcMode", settings.auto_mc_mode);

  GetTenths(map, "RiskGamma", settings.risk_gamma);

  if (GetTenths(map, "TaskMacCready", settings.task_mc))
    settings.task_mc = std::min(settings.task_mc, 5.);
  if (GetTenths(map, "SafetyMacCready", settings.safety_mc))
    settings.safety_mc = std::min(settings.safety_mc, 10.);

  map.GetDouble("SafetyAltitudeArrival", settings.safety_height_arrival);
  GetIntEnum(map, "TaskType", settings.task_type_default);
  map.GetUnsigned("StartMaxHeightMargin", settings.start_max_height_margin);
  map.GetDouble("StartMaxSpeedMargin", settings.start_max_speed_margin);

  map.GetEnum("StartType", settings.sector_defaults_start_type);
  map.GetDouble("StartRadius", settings.sector_defaults_start_radius);
  map.GetEnum("TurnpointType", settings.sector_defaults_turnpoint_type);
  map.GetDouble("TurnpointRadius", settings.sector_defaults_turnpoint_radius);
  map.GetEnum("FinishType", settings.sector_defaults_finish_type);
  map.GetDouble("FinishRadius", settings.sector_defaults_finish_radius);

  auto &ordered = settings.ordered_defaults;
  auto &start = ordered.start_constraints;
  GetIntEnum(map, "StartHeightRef", start.max_height_ref);
  map.GetUnsigned("StartMaxHeight", start.max_height);
  map.GetDouble("StartMaxSpeed", start.max_speed);
  map.GetUnsigned("PEVStartWaitTime", start.pev_start_wait_time);
  map.GetUnsigned("PEVStartWindow", start.pev_start_window);

  auto &finish = ordered.finish_constraints;
  GetIntEnum(map, "FinishHeightRef", finish.min_height_ref);
  map.GetUnsigned("FinishMinHeight", finish.min_height);

  map.GetBool("NavigateNearest", ordered.navigate_nearest);
  map.GetUnsigned("AATMinTime", ordered.aat_min_time);

  GetIntEnum(map, "AbortTaskMode", settings.abort_task_mode);
  map.GetBool("TurnBackMarkerEnabled", settings.turnback_marker);

  auto &route = settings.route_planner;
  map.GetDouble("SafetyAltitudeTerrain", route.safety_height_terrain);
  GetIntEnum(map, "RoutePlannerMode", route.mode);
  map.GetBool("RoutePlannerAllowClimb", route.allow_climb);
  map.GetBool("RoutePlannerUseCeiling", route.use_ceiling);
  GetIntEnum(map, "TurningReach", route.reach_calc_mode);
  GetIntEnum(map, "ReachPolarMode", route.reach_polar_mode);
}

static void
LoadContest(const ProfileMap &map, ContestSettings &contest) noexcept
{
  const bool have_layout = map.GetUnsigned("ContestEnumLayout", contest.enum_layout);

  int rules;
  if (map.GetInteger("OLCRules", rules)) {
    if (rules == 0)
      rules = 3;
    else if (rules == 14 && !(have_layout && contest.enum_layout >= 2))
      /* an entry was added before it in the old numbering */
      rules = 15;
    contest.contest = std::uint8_t(rules);
  }

  map.GetBool("PredictContest", contest.predict);
}

/** "%04u-%02u-%02u", taken only when all three numbers parse. */
static void
LoadBirthDate(const ProfileMap &map, BrokenDate &date) noexcept
{
  const std::string_view value = map.GetView("WeGlidePilotBirthDate");
  if (value.data() == nullptr)
    return;

  unsigned numbers[3];
  const char *p = value.data(), *const end = p + value.size();
  for (unsigned i = 0; i < 3; ++i) {
    if (i > 0) {
      if (p == end || *p != '-')
        return;
      ++p;
    }

    const auto [next, ec] = std::from_chars(p, end, numbers[i]);
    if (ec != std::errc{})
      return;
    p = next;
  }

  date = BrokenDate{numbers[0], numbers[1], numbers[2]};
}

static void
LoadLogger(const ProfileMap &map, LoggerSettings &logger) noexcept
{
  map.GetUnsigned("LoggerTimeStepCruise", logger.time_step_cruise);
  map.GetUnsigned("LoggerTimeStepCircling", logger.time_step_circling);

  if (!GetIntEnum(map, "AutoLogger", logger.auto_logger)) {
    bool disabled;
    if (map.GetBool("DisableAutoLogger", disabled))
      logger.auto_logger = disabled ? AutoLogger::OFF : AutoLogger::ON;
  }

  GetText(map, "LoggerID", logger.logger_id);
  GetText(map, "Recorder1", logger.recorder1);
  GetText(map, "Recorder2", logger.recorder2);
  map.GetUInt8("Recorder1Device", logger.recorder1_device);
  map.GetUInt8("Recorder2Device", logger.recorder2_device);
  GetText(map, "PilotName", logger.pilot_name);
  GetText(map, "CoPilotName", logger.copilot_name);
  map.GetUnsigned("CrewWeightTemplate", logger.crew_mass_template);
  map.GetBool("EnableFlightLogger", logger.enable_flight_logger);
  map.GetBool("EnableNMEALogger", logger.enable_nmea_logger);

  auto &weglide = logger.weglide;
  map.GetBool("WeGlideEnabled", weglide.enabled);
  map.GetBool("WeGlideAutomaticUpload", weglide.automatic_upload);
  map.GetUnsigned("WeGlidePilotID", weglide.pilot_id);
  LoadBirthDate(map, weglide.pilot_birthdate);
  if (map.Exists("WeGlideApiUrl"))
    GetText(map, "WeGlideApiUrl", weglide.api_base_url);
}

template<std::size_t N>
static bool
GetPassword(ProfileMap &map, std::string_view key, StaticString<N> &value) noexcept
{
  if (GetAccountPassword(map, key, value.buffer(), N))
    return true;

  value.clear();
  return false;
}

/** A hexadecimal key, kept in the credential store (a key still in
    plain text moves there); text that does not parse leaves @p value. */
static void
GetHexKey(ProfileMap &map, std::string_view key,
          std::uint64_t &value) noexcept
{
  char buffer[32];
  if (!GetAccountPassword(map, key, buffer, sizeof(buffer)))
    return;

  const std::string_view text{buffer};
  std::uint64_t parsed;
  const auto [end, error] =
    std::from_chars(text.data(), text.data() + text.size(), parsed, 16);
  if (!text.empty() && error == std::errc{} && end == text.data() + text.size())
    value = parsed;
}

static void
LoadTracking(ProfileMap &map, TrackingSettings &tracking) noexcept
{
  auto &skylines = tracking.skylines;
  map.GetBool("SkyLinesTrackingEnabled", skylines.enabled);
  map.GetBool("SkyLinesRoaming", skylines.roaming);
  map.GetUnsigned("SkyLinesTrackingInterval", skylines.interval);
  map.GetBool("SkyLinesTrafficEnabled", skylines.traffic_enabled);
  map.GetBool("SkyLinesNearTrafficEnabled", skylines.near_traffic_enabled);
  GetHexKey(map, "SkyLinesTrackingKey", skylines.key);

  auto &cloud = tracking.cloud;
  bool enabled;
  if (map.GetBool("CloudEnabled", enabled))
    cloud.enabled = enabled;
  map.GetBool("CloudShowTraffic", cloud.show_traffic);
  map.GetBool("CloudShowThermals", cloud.show_thermals);
  map.GetBool("CloudRoaming", cloud.roaming);
  GetHexKey(map, "CloudKey", cloud.key);
  if (!GetText(map, "CloudHost", cloud.host) || cloud.host.empty())
    cloud.host = DEFAULT_CLOUD_HOST;
  if (unsigned port; map.GetUnsigned("CloudPort", port))
    cloud.port = port >= 1 && port <= 65535 ? port : DEFAULT_TRACKING_PORT;
  else if (map.Exists("CloudPort"))
    cloud.port = DEFAULT_TRACKING_PORT;
  if (const std::string_view ids = map.GetView("CloudOwnFlarmId"); !ids.empty())
    cloud.own_flarm_ids = ParseFlarmIdList(ids);

  auto &lt24 = tracking.livetrack24;
  map.GetBool("LiveTrack24Enabled", lt24.enabled);
  if (map.Exists("LiveTrack24Server")) {
    GetText(map, "LiveTrack24Server", lt24.server);
    if (lt24.server == std::string_view{LIVETRACK24_OLD_SERVER})
      lt24.server = LIVETRACK24_SERVERS[2];
  }
  /* the login's user name: in the store beside the password */
  GetPassword(map, "LiveTrack24Username", lt24.username);
  GetPassword(map, "LiveTrack24Password", lt24.password);
  map.GetUnsigned("TrackingInterval", lt24.interval);
  if (int type; map.GetInteger("TrackingVehicleType", type))
    lt24.vehicle_type = std::uint8_t(type);
  GetText(map, "TrackingVehicleName", lt24.vehicle_name);
}

static void
LoadWeather(ProfileMap &map, WeatherSettings &weather) noexcept
{
  GetText(map, "PCMetUsername", weather.pcmet.username);
  GetPassword(map, "PCMetPassword", weather.pcmet.password);
  GetText(map, "PCMetFtpUsername", weather.pcmet.ftp_username);
  GetPassword(map, "PCMetFtpPassword", weather.pcmet.ftp_password);
  GetText(map, "PCMetUrl", weather.pcmet.www_url);
  GetText(map, "PCMetFtpUrl", weather.pcmet.ftp_url);

  map.GetBool("EnableThermalInformationMap", weather.enable_tim);
  map.GetBool("MosmixForecastTemperature", weather.mosmix_forecast_temperature);
  map.GetBool("XCThermAutoSwitch", weather.xctherm.auto_switch);
  map.GetBool("RaspAutoUpdate", weather.rasp_auto_update);
  map.GetBool("EdlAutoUpdate", weather.edl_auto_update);

  /* taken only when not empty */
  if (const std::string_view v = map.GetView("XCThermEmail"); !v.empty())
    GetText(map, "XCThermEmail", weather.xctherm.email);
  if (const std::string_view v = map.GetView("XCThermPassword"); !v.empty()) {
    StaticString<64> password;
    if (GetPassword(map, "XCThermPassword", password) && !password.empty())
      weather.xctherm.password = password;
  }

  map.GetUnsigned("XCThermModel", weather.xctherm.model);
  map.GetUnsigned("XCThermParameter", weather.xctherm.parameter);
  map.GetUnsigned("XCThermWaveHeight", weather.xctherm.wave_height);
  map.GetUnsigned("XCThermVerticalWindAGL", weather.xctherm.vertical_wind_agl);

  auto &skysight = weather.skysight;
  if (!GetText(map, "SkySightEmail", skysight.email))
    GetText(map, "SkysightEmail", skysight.email);
  if (!GetPassword(map, "SkySightPassword", skysight.password))
    GetPassword(map, "SkysightPassword", skysight.password);
  if (!GetText(map, "SkySightRegion", skysight.region))
    GetText(map, "SkysightRegion", skysight.region);
  map.GetBool("SkySightAutoUpdate", skysight.auto_update);
}

void
LoadComputerSettings(ProfileMap &map, ComputerSettings &settings) noexcept
{
  unsigned auto_wind;
  if (map.GetUnsigned("AutoWind", auto_wind))
    settings.wind.SetLegacyAutoWindMode(auto_wind);
  map.GetBool("ExternalWind", settings.wind.external_wind);

  double degradation;
  if (map.GetDouble("PolarDegradation", degradation) &&
      degradation >= 0.5 && degradation <= 1)
    settings.polar.degradation_factor = degradation;
  settings.polar.ApplyBugs();
  map.GetBool("AutoBugs", settings.polar.auto_bugs);

  map.GetInteger("TeamcodeRefWaypoint",
                 settings.team_code.team_code_reference_waypoint);
  map.GetInteger("HomeWaypoint", settings.home_waypoint);
  settings.home_location_available =
    map.GetGeoPoint("HomeLocation", settings.home_location);

  GetLowByte(map, "FinalGlideTerrain", settings.final_glide_terrain);
  map.GetBool("BlockSpeedToFly", settings.block_stf_enabled);
  map.GetBool("EnableNavBaroAltitude", settings.nav_baro_altitude_enabled);

  LoadAirspaceWarningConfig(map, settings.airspace);

  auto &circling = settings.circling;
  int speed_command;
  if (map.GetInteger("SpeedCommandSwitch", speed_command)) {
    circling.speed_command_switch = speed_command >= 0 && speed_command <= 2
      ? SpeedCommandSwitch(speed_command)
      : SpeedCommandSwitch::AUTOMATIC;
  } else {
    bool external_trigger;
    if (map.GetBool("EnableExternalTriggerCruise", external_trigger))
      circling.speed_command_switch = external_trigger
        ? SpeedCommandSwitch::EXTERNAL_TRIGGER
        : SpeedCommandSwitch::AUTOMATIC;
  }

  map.GetDouble("CruiseToCirclingModeSwitchThreshold",
                circling.cruise_to_circling_mode_switch_threshold);
  map.GetDouble("CirclingToCruiseModeSwitchThreshold",
                circling.circling_to_cruise_mode_switch_threshold);
  map.GetBool("WaveAssistant", settings.wave_assistant);
  map.GetInteger("AverEffTime", settings.average_eff_time);
  map.GetBool("SetSystemTimeFromGPS", settings.set_system_time_from_gps);

  auto &utc = settings.utc_offset;
  const bool have_offset = LoadUTCOffset(map, utc.offset);
  GetText(map, "TimeZone", utc.time_zone);
  if (!GetLowByte(map, "LocalTimeSource", utc.mode) && have_offset)
    utc.mode = std::uint8_t(UTCOffsetSource::MANUAL);
  utc.offset = GetUTCOffsetMinutes(utc);

  LoadTaskBehaviour(map, settings.task);
  LoadContest(map, settings.contest);
  LoadLogger(map, settings.logger);
  LoadTracking(map, settings.tracking);
  LoadWeather(map, settings.weather);
}

} // namespace Profile
