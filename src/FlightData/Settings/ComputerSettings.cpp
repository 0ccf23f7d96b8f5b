#include "ComputerSettings.hpp"

void
WindSettings::SetDefaults() noexcept
{
  circling_wind = true;
  zig_zag_wind = true;
  external_wind = true;
  manual_wind_available.Clear();
  manual_wind = SpeedVector{Angle::Zero(), 0};
}

void
PolarSettings::SetDefaults() noexcept
{
  degradation_factor = 1;
  bugs = 1;
  glide_polar_task = GlidePolar{0};
  ballast_timer_active = false;
  auto_bugs = false;
}

void
TeamCodeSettings::SetDefaults() noexcept
{
  team_code_reference_waypoint = -1;
  team_flarm_id.Clear();
  team_flarm_callsign.clear();
  team_code.clear();
}

void
CirclingSettings::SetDefaults() noexcept
{
  speed_command_switch = SpeedCommandSwitch::AUTOMATIC;
  cruise_to_circling_mode_switch_threshold = 15.0;
  circling_to_cruise_mode_switch_threshold = 10.0;
}

void
ContestSettings::SetDefaults() noexcept
{
  enable = true;
  predict = false;
  contest = DEFAULT_RULES;
  enum_layout = CURRENT_ENUM_LAYOUT;
  handicap = 100;
}

void
WeGlideSettings::SetDefaults() noexcept
{
  enabled = false;
  automatic_upload = true;
  pilot_id = 0;
  pilot_birthdate = BrokenDate::Invalid();
  api_base_url = DEFAULT_API_BASE_URL;
}

void
LoggerSettings::SetDefaults() noexcept
{
  time_step_cruise = 5;
  time_step_circling = 1;
  auto_logger = AutoLogger::ON;
  logger_id.clear();
  pilot_name.clear();
  copilot_name.clear();
  crew_mass_template = 90;
  enable_flight_logger = true;
  enable_nmea_logger = false;
  recorder1.clear();
  recorder2.clear();
  recorder1_device = recorder2_device = 0;
  weglide.SetDefaults();
}

void
RadioSettings::SetDefaults() noexcept
{
  active_frequency = standby_frequency = RadioFrequency::Null();
  active_name.clear();
  standby_name.clear();
  transponder_code = NO_TRANSPONDER_CODE;
  transponder_mode = 0;
}

static void
SetWeatherDefaults(WeatherSettings &weather) noexcept
{
  weather.pcmet.username.clear();
  weather.pcmet.password.clear();
  weather.pcmet.ftp_username.clear();
  weather.pcmet.ftp_password.clear();
  weather.pcmet.www_url = "https://www.flugwetter.de";
  weather.pcmet.ftp_url = "ftp://ftp-outgoing2.dwd.de";

  weather.skysight.email.clear();
  weather.skysight.password.clear();
  weather.skysight.region = "EUROPE";
  weather.skysight.auto_update = true;

  weather.enable_tim = false;
  weather.mosmix_forecast_temperature = false;
  weather.rasp_auto_update = true;
  weather.edl_auto_update = true;

  weather.xctherm.auto_switch = true;
  weather.xctherm.email.clear();
  weather.xctherm.password.clear();
  weather.xctherm.model = 0;
  weather.xctherm.parameter = 0;
  weather.xctherm.wave_height = 3000;
  weather.xctherm.vertical_wind_agl = 100;
  /* not stored: a start has no hours chosen, also the next start in one
     process */
  weather.xctherm.span = 0;
}

void
ComputerSettings::SetDefaults() noexcept
{
  wind.SetDefaults();
  polar.SetDefaults();
  team_code.SetDefaults();

  home_waypoint = -1;
  home_location_available = false;
  home_location = GeoPoint::Invalid();

  final_glide_terrain = 1;
  block_stf_enabled = false;
  nav_baro_altitude_enabled = true;

  circling.SetDefaults();
  wave_assistant = false;
  average_eff_time = 1;

  set_system_time_from_gps = false;
  utc_offset.mode = std::uint8_t(UTCOffsetSource::SYSTEM);
  utc_offset.time_zone = "UTC";
  utc_offset.offset = GetUTCOffsetMinutes(utc_offset.mode, utc_offset.time_zone,
                                          RoughTimeDelta{0});

  pressure = AtmosphericPressure::Standard();
  pressure_available.Clear();
  forecast_temperature = 298.15;
  atc_reference = GeoPoint::Invalid();
  atc_declination = Angle::Zero();

  airspace.SetDefaults();
  task.SetDefaults();
  contest.SetDefaults();
  logger.SetDefaults();
  tracking.SetDefaults();
  SetWeatherDefaults(weather);
  radio.SetDefaults();

  plane = Plane{};
  plane.handicap = contest.handicap;
}
