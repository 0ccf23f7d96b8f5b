#include "VegaParameters.hpp"

#include "Foundation/OS/Translation.hpp"

namespace {

using K = VegaParameterRow::Kind;

constexpr VegaParameterRow
B(const char *name, const char *label, const char *help = nullptr) noexcept
{
  return {K::BOOLEAN, name, label, help};
}

constexpr VegaParameterRow
I(const char *name, const char *label, int min, int max, const char *format,
  const char *help = nullptr) noexcept
{
  return {K::INTEGER, name, label, help, nullptr, min, max, format};
}

constexpr VegaParameterRow
C(const char *name, const char *label, const StaticEnumChoice *choices,
  const char *help = nullptr) noexcept
{
  return {K::CHOICE, name, label, help, choices};
}

constexpr VegaParameterRow END{K::BOOLEAN, nullptr, nullptr};

constexpr StaticEnumChoice sensor[] = {
  {0, N_("Off")}, {1, N_("On")}, {255, N_("Auto")}, {0, nullptr},
};

constexpr StaticEnumChoice baud_rate[] = {
  {0, N_("Auto")}, {1, "4800"}, {2, "9600"}, {3, "19200"}, {4, "38400"},
  {5, "57600"}, {6, "115200"}, {0, nullptr},
};

constexpr StaticEnumChoice climb_trigger[] = {
  {0, N_("None")}, {1, N_("Gross>MacCready")}, {2, N_("Gross>Average")}, {0, nullptr},
};

constexpr StaticEnumChoice cruise_lift_trigger[] = {
  {0, N_("Disabled")}, {1, N_("Relative>0")}, {2, N_("Relative>MacCready/2")},
  {3, N_("Gross>0")}, {4, N_("Net>MacCready/2")}, {5, N_("Relative>MacCready")},
  {6, N_("Net>MacCready")}, {0, nullptr},
};

constexpr StaticEnumChoice averager_time_scale[] = {
  {0, N_(" 0.0s")}, {1, N_(" 0.8s")}, {2, N_(" 1.7s")}, {3, N_(" 3.5s")}, {4, N_(" 7.5s")},
  {5, N_("15.0s")}, {6, N_("30.0s")}, {0, nullptr},
};

constexpr StaticEnumChoice filter_time_constant[] = {
  {0, N_(" 1.0s")}, {1, N_(" 1.3s")}, {2, N_(" 1.8s")}, {3, N_(" 2.7s")}, {0, nullptr},
};

constexpr StaticEnumChoice dead_band_type[] = {
  {0, N_("Step")}, {1, N_("Ramp")}, {0, nullptr},
};

constexpr StaticEnumChoice flarm_interface[] = {
  {0, N_("LED+Buzzer")}, {1, N_("None")}, {2, N_("Buzzer")}, {3, N_("LED")}, {0, nullptr},
};

constexpr StaticEnumChoice aircraft_type[] = {
  {0, N_("Undefined")}, {1, N_("Glider")}, {2, N_("Tow plane")}, {3, N_("Helicopter")},
  {4, N_("Parachute")}, {5, N_("Drop plane")}, {6, N_("Fixed hangglider")},
  {7, N_("Soft paraglider")}, {8, N_("Powered aircraft")}, {9, N_("Jet aircraft")},
  {10, N_("UFO")}, {11, N_("Balloon")}, {12, N_("Blimp, Zeppelin")}, {13, N_("UAV (Drone)")},
  {14, N_("Static")}, {0, nullptr},
};

constexpr StaticEnumChoice needle_gauge[] = {
  {0, N_("None")}, {1, "LX"}, {2, N_("Analog")}, {0, nullptr},
};

constexpr VegaParameterRow hardware[] = {
  B("HasPressureTE", "TE port",
    "Whether the Total Energy port is connected."),
  B("HasPressurePitot", "Pitot port",
    "Whether the Pitot port is connected."),
  B("HasPressureStatic", "Static port",
    "Whether the Static port is connected."),
  B("HasPressureStall", "Stall port",
    "Whether the Stall pressure port is connected."),
  B("HasAccelerometer", "Accelerometer",
    "Whether the internal accelerometer is used. Only change this if the "
    "accelerometer has malfunctioned or the instrument cannot be installed "
    "with correct alignment."),
  C("HasTemperature", "Temperature", sensor,
    "Whether a temperature and humidity sensor is installed. Set to 0 to "
    "disable, 255 to enable auto-detect; otherwise the 1-Wire device ID can "
    "be specified."),
  C("BaudrateA", "Baud rate Vega", baud_rate,
    "Baud rate of serial device connected to Vega port X1. Use this when "
    "using a third party GPS or data-logger instead of FLARM. If FLARM is "
    "connected the baud rate will be fixed at 38400. For OzFLARM, the value "
    "can be set to 19200."),
  B("FlarmConnected", "FLARM connected",
    "Enable detection of FLARM. Disable only if FLARM is not used or "
    "disconnected."),
  B("EnablePDASupply", "PDA power",
    "Enable output of the +5 V power supply for a PDA or similar device at "
    "Vega connector X2. If Vega is connected to Altair, set this to Off."),
  END,
};

constexpr VegaParameterRow calibration[] = {
  I("TotalEnergyMixingRatio", "TE mixing", 0, 8, "%d/8",
    "Proportion of TE probe value used in total energy mixing with "
    "pitot/static total energy."),
  I("CalibrationAirSpeed", "ASI cal.", 0, 200, "%d %%",
    "Calibration factor applied to measured airspeed to obtain indicated "
    "airspeed."),
  I("CalibrationTEStatic", "TE static cal.", 0, 200, "%d %%",
    "Calibration factor applied to static pressure used in total energy "
    "calculation."),
  I("CalibrationTEDynamic", "TE dynamic cal.", 0, 200, "%d %%",
    "Calibration factor applied to dynamic pressure used in total energy "
    "calculation."),
  END,
};

constexpr VegaParameterRow audio_modes[] = {
  C("ToneClimbComparisonType", "Climb fast trigger", climb_trigger,
    "Comparison method used to detect climb states (HIGH/LOW).\n"
    "[NONE]: State LOW disabled\n"
    "[MACCREADY]: State High if gross vario is greater than MacCready "
    "setting.\n"
    "[AVERAGE]: State HIGH if gross vario value is greater than average "
    "gross vario value."),
  C("ToneCruiseLiftDetectionType", "Cruise lift trigger", cruise_lift_trigger,
    "Comparison method used to detect cruise states for switching to lift "
    "tones during cruise.\n"
    "[NONE]: LIFT tone disabled in cruise\n"
    "[RELATIVE ZERO] LIFT tone when relative vario greater than zero.\n"
    "[GROSS ZERO] LIFT tone when glider is climbing.\n"
    "[RELATIVE MC/2] LIFT tone when relative vario greater than half MC.\n"
    "[NET MC/2] LIFT tone when airmass velocity greater than half MC."),
  C("ToneAveragerVarioTimeScale", "Climb averager scale", averager_time_scale,
    "Time scale used for vario averager."),
  C("ToneAveragerCruiseTimeScale", "Cruise averager scale",
    averager_time_scale,
    "Time scale used for cruise speed command averager."),
  I("ToneMeanVolumeCircling", "Circling volume", 0, 8, "%d/8",
    "Mean volume level in circling modes."),
  I("ToneMeanVolumeCruise", "Cruise volume", 0, 8, "%d/8",
    "Mean volume level in cruise modes. If set to zero, scales with "
    "airspeed."),
  I("ToneBaseFrequencyOffset", "Base frequency", -30, 30, "%d",
    "Adjustment to base frequency of tones in all modes."),
  C("VarioTimeConstantCircling", "Filter circling", filter_time_constant,
    "Variometer low pass filter time constant in circling mode."),
  C("VarioTimeConstantCruise", "Filter cruise", filter_time_constant,
    "Variometer low pass filter time constant in cruise mode."),
  I("TonePitchScale", "Tone pitch scale", 32, 100, "%d",
    "Adjustment to base pitch scale of tones in all modes."),
  END,
};

constexpr VegaParameterRow deadband[] = {
  C("ToneDeadbandCirclingType", "Circling deadband type", dead_band_type,
    "Type of dead band used in circling mode."),
  I("ToneDeadbandCirclingHigh", "Circling hi cutoff", 0, 100, "%d %%",
    "High limit of circling dead band"),
  I("ToneDeadbandCirclingLow", "Circling low cutoff", 0, 100, "%d %%",
    "Low limit of circling dead band"),
  C("ToneDeadbandCruiseType", "Cruise deadband type", dead_band_type,
    "Type of dead band used in cruise mode."),
  I("ToneDeadbandCruiseHigh", "Cruise hi cutoff", 0, 100, "%d %%",
    "High limit of cruise dead band"),
  I("ToneDeadbandCruiseLow", "Cruise low cutoff", 0, 100, "%d %%",
    "Low limit of cruise dead band"),
  END,
};

constexpr VegaParameterRow logger[] = {
  I("UTCOffset", "UTC offset", -13, 13, "%d"),
  B("IGCLoging", "IGC logging"),
  I("IGCLoggerInterval", "Logger interval", 1, 12, "%d"),
  END,
};

constexpr VegaParameterRow mixer[] = {
  B("MuteVarioOnPlay", "Mute vario on voice"),
  B("MuteVarioOnCom", "Mute vario on radio"),
  I("VarioRelativeMuteVol", "Vario muting", 0, 254, "%d/255"),
  I("VoiceRelativeMuteVol", "Voice muting", 0, 254, "%d/255"),
  I("MuteComSpkThreshold", "Speaker threshold", 0, 254, "%d/255"),
  I("MuteComPhnThreshold", "Headset threshold", 0, 254, "%d/255"),
  I("MinUrgentVolume", "Urgent min. volume", 0, 254, "%d/255"),
  END,
};

constexpr VegaParameterRow flarm_alerts[] = {
  I("FlarmMaxObjectsReported", "Max. objects reported", 0, 15, "%d"),
  I("FlarmMaxObjectsReportedOnCircling", "Max. reported", 0, 4, "%d"),
  C("FlarmUserInterface", "Flarm interface", flarm_interface),
  B("KeepOnStraightFlightMode", "Disable circling"),
  B("DontReportTraficModeChanges", "No mode reports"),
  B("DontReportGliderType", "No aircraft type"),
  END,
};

constexpr VegaParameterRow flarm_identification[] = {
  B("FlarmPrivacyFlag", "Privacy"),
  C("FlarmAircraftType", "Aircraft type", aircraft_type),
  END,
};

constexpr VegaParameterRow flarm_repeats[] = {
  I("FlarmInfoRepeatTime", "Interval; info", 1, 2000, "%d ms"),
  I("FlarmCautionRepeatTime", "Interval; caution", 1, 2000, "%d ms"),
  I("FlarmWarningRepeatTime", "Interval; warning", 1, 2000, "%d ms"),
  END,
};

constexpr VegaParameterRow alerts[] = {
  I("GearOnDelay", "Gear on delay", 1, 2000, "%d ms"),
  I("GearOffDelay", "Gear off delay", 1, 2000, "%d ms"),
  I("GearRepeatTime", "Interval; gear", 1, 100, "%d s"),
  I("PlyMaxComDelay", "Radio com. max. delay", 0, 100, "%d s"),
  I("BatLowDelay", "Battery low delay", 0, 100, "%d s"),
  I("BatEmptyDelay", "Battery empty delay", 0, 100, "%d s"),
  I("BatRepeatTime", "Interval; battery", 0, 100, "%d s"),
  END,
};

constexpr VegaParameterRow limits[] = {
  I("VelocityNeverExceed", "VNE", 0, 2000, "%d (0.1 m/s)"),
  I("VelocitySafeTerrain", "V terrain", 0, 2000, "%d (0.1 m/s)"),
  /* a name of its own: saving it must not overwrite the speed above */
  I(VEGA_HEIGHT_TERRAIN, "Height terrain", 0, 2000, "%d m"),
  I("VelocityManoeuvering", "V manoeuvering", 0, 2000, "%d (0.1 m/s)"),
  I("VelocityAirBrake", "V airbrake", 0, 2000, "%d (0.1 m/s)"),
  I("VelocityFlap", "V flap", 0, 2000, "%d (0.1 m/s)"),
  END,
};

constexpr VegaParameterRow display[] = {
  C("NeedleGaugeType", "Needle gauge type", needle_gauge),
  I("LedBrightness", "LED bright", 1, 15, "%d/15"),
  END,
};

using PK = VegaPage::Kind;

} // namespace

const StaticEnumChoice vega_beep_types[] = {
  {0, N_("Silence")}, {1, N_("Short")}, {2, N_("Medium")}, {3, N_("Long")},
  {4, N_("Continuous")}, {5, N_("Short double")}, {0, nullptr},
};

const StaticEnumChoice vega_tone_schemes[] = {
  {0, N_("Constant high")}, {1, N_("Constant medium")}, {2, N_("Constant low")},
  {3, N_("Speed percent")}, {4, N_("Speed error")}, {5, N_("Vario gross")},
  {6, N_("Vario net")}, {7, N_("Vario relative")}, {8, N_("Vario gross/relative")},
  {0, nullptr},
};

const StaticEnumChoice vega_period_schemes[] = {
  {0, N_("Constant high")}, {1, N_("Constant medium")}, {2, N_("Constant low")},
  {3, N_("Speed percent")}, {4, N_("Speed error")}, {5, N_("Vario gross")},
  {6, N_("Vario net")}, {7, N_("Vario relative")}, {8, N_("Vario gross/relative")},
  {9, N_("Intermittent")}, {0, nullptr},
};

const StaticEnumChoice vega_tone_scales[] = {
  {0, N_("+Linear")}, {1, N_("+Low end")}, {2, N_("+High end")}, {3, N_("-Linear")},
  {4, N_("-Low end")}, {5, N_("-High end")}, {0, nullptr},
};

const std::array<VegaPage, 19> vega_pages{{
  {" 1 Hardware", PK::PARAMETERS, hardware},
  {" 2 Calibration", PK::PARAMETERS, calibration},
  {" 3 Audio Modes", PK::PARAMETERS, audio_modes},
  {" 4 Deadband", PK::PARAMETERS, deadband},
  {" 5 Tones: Cruise Faster", PK::AUDIO, nullptr, "CruiseFaster"},
  {" 6 Tones: Cruise Slower", PK::AUDIO, nullptr, "CruiseSlower"},
  {" 7 Tones: Cruise in Lift", PK::AUDIO, nullptr, "CruiseLift"},
  {" 8 Tones: Circling, climbing fast", PK::AUDIO, nullptr,
   "CirclingClimbingHi"},
  {" 9 Tones: Circling, climbing slow", PK::AUDIO, nullptr,
   "CirclingClimbingLow"},
  {"10 Tones: Circling, descending", PK::AUDIO, nullptr,
   "CirclingDescending"},
  {"11 Vario flight logger", PK::PARAMETERS, logger},
  {"12 Audio mixer", PK::PARAMETERS, mixer},
  {"13 FLARM Alerts", PK::PARAMETERS, flarm_alerts},
  {"14 FLARM Identification", PK::PARAMETERS, flarm_identification},
  {"15 FLARM Repeats", PK::PARAMETERS, flarm_repeats},
  {"16 Alerts", PK::PARAMETERS, alerts},
  {"17 Airframe Limits", PK::PARAMETERS, limits},
  {"18 Audio Schemes", PK::SCHEMES},
  {"19 Display", PK::PARAMETERS, display},
}};

const std::array<VegaAudioScheme, 4> vega_audio_schemes{{
  {"Vega", 0, 2, {
    {3, 4, 0, 9, 0}, {5, 4, 0, 9, 0}, {1, 7, 0, 7, 0},
    {1, 5, 0, 5, 0}, {2, 5, 0, 5, 0}, {4, 5, 0, 0, 0}}},
  {"Borgelt", 2, 5, {
    {3, 4, 0, 9, 0}, {5, 4, 0, 9, 0}, {2, 7, 0, 7, 0},
    {2, 5, 0, 5, 0}, {3, 5, 0, 5, 0}, {4, 5, 0, 0, 0}}},
  {"Cambridge", 0, 1, {
    {4, 4, 0, 0, 0}, {5, 4, 0, 2, 0}, {1, 7, 0, 7, 0},
    {1, 5, 0, 5, 0}, {1, 5, 0, 5, 0}, {4, 5, 0, 0, 0}}},
  {"Zander", 0, 1, {
    {4, 4, 0, 0, 0}, {5, 4, 0, 2, 0}, {4, 7, 0, 2, 0},
    {1, 5, 0, 2, 0}, {1, 5, 0, 2, 0}, {3, 5, 0, 1, 0}}},
}};
