#pragma once

#include "Foundation/Util/StaticString.hpp"

#include <cstdint>

/**
 * The weather part of the computer settings: accounts and choices of the
 * weather overlays and the forecast services.  It has no default routine
 * of its own: ComputerSettings::SetDefaults() sets it.
 *
 * The passwords are the passwords themselves; the profile holds only
 * references into the credential store.
 */
struct WeatherSettings {
  struct PCMet {
    /** "PCMetUsername", "PCMetPassword" */
    StaticString<64> username, password;

    /** "PCMetFtpUsername", "PCMetFtpPassword" */
    StaticString<64> ftp_username, ftp_password;

    /** "PCMetUrl": the web server, no trailing slash */
    StaticString<128> www_url;

    /** "PCMetFtpUrl": the vertical-wind FTP server ("ftp://" or
        "ftps://"), no trailing slash */
    StaticString<128> ftp_url;
  } pcmet;

  struct SkySight {
    /** "SkySightEmail", "SkySightPassword" */
    StaticString<64> email, password;

    /** "SkySightRegion" */
    StaticString<32> region;

    /** "SkySightAutoUpdate" */
    bool auto_update;
  } skysight;

  /** "EnableThermalInformationMap" */
  bool enable_tim;

  /** "MosmixForecastTemperature" */
  bool mosmix_forecast_temperature;

  /** "RaspAutoUpdate" */
  bool rasp_auto_update;

  /** "EdlAutoUpdate" */
  bool edl_auto_update;

  struct XCTherm {
    /** "XCThermAutoSwitch" */
    bool auto_switch;

    /** "XCThermEmail", "XCThermPassword" */
    StaticString<64> email, password;

    /** "XCThermModel", "XCThermParameter" */
    std::uint32_t model, parameter;

    /** "XCThermWaveHeight", metres */
    std::uint32_t wave_height;

    /** "XCThermVerticalWindAGL", metres */
    std::uint32_t vertical_wind_agl;

    /** forecast hours one download fetches; 0: none (not stored) */
    std::uint32_t span;
  } xctherm;
};
