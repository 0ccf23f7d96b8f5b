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
  {10, N_("UFO")}, {11, N_("Baloon")}, {12, N_("Blimp, Zeppelin")}, {13, N_("UAV (Drone)")},
  {14, N_("Static")}, {0, nullptr},
};

constexpr StaticEnumChoice needle_gauge[] = {
  {0, N_("None")}, {1, "LX"}, {2, N_("Analog")}, {0, nullptr},
};

constexpr VegaParameterRow hardware[] = {
  B("HasPressureTE", N_("TE port"),
    N_("Whether the Total Energy port is connected.")),
  B("HasPressurePitot", N_("Pitot port"),
    N_("Whether the Pitot port is connected.")),
  B("HasPressureStatic", N_("Static port"),
    N_("Whether the Static port is connected.")),
  B("HasPressureStall", N_("Stall port"),
    N_("Whether the Stall pressure port is connected.")),
  B("HasAccelerometer", N_("Accelerometer"),
    N_("Whether the internal accelerometer is used. Only change this if the "
    "accelerometer has malfunctioned or the instrument cannot be installed "
    "with correct alignment.")),
  C("HasTemperature", N_("Temperature"), sensor,
    N_("Whether a temperature and humidity sensor is installed. Set to 0 to "
    "disable, 255 to enable auto-detect; otherwise the 1-Wire device ID can "
    "be specified.")),
  C("BaudrateA", N_("Baud rate Vega"), baud_rate,
    N_("Baud rate of serial device connected to Vega port X1. Use this when "
    "using a third party GPS or data-logger instead of FLARM. If FLARM is "
    "connected the baud rate will be fixed at 38400. For OzFLARM, the value "
    "can be set to 19200.")),
  B("FlarmConnected", N_("FLARM connected"),
    N_("Enable detection of FLARM. Disable only if FLARM is not used or "
    "disconnected.")),
  B("EnablePDASupply", N_("PDA power"),
    N_("Enable output of the +5 V power supply for a PDA or similar device at "
    "Vega connector X2. If Vega is connected to Altair, set this to Off.")),
  END,
};

constexpr VegaParameterRow calibration[] = {
  I("TotalEnergyMixingRatio", N_("TE mixing"), 0, 8, "%d/8",
    N_("Proportion of TE probe value used in total energy mixing with "
    "pitot/static total energy.")),
  I("CalibrationAirSpeed", N_("ASI cal."), 0, 200, "%d %%",
    N_("Calibration factor applied to measured airspeed to obtain indicated "
    "airspeed.")),
  I("CalibrationTEStatic", N_("TE static cal."), 0, 200, "%d %%",
    N_("Calibration factor applied to static pressure used in total energy "
    "calculation.")),
  I("CalibrationTEDynamic", N_("TE dynamic cal."), 0, 200, "%d %%",
    N_("Calibration factor applied to dynamic pressure used in total energy "
    "calculation.")),
  END,
};

constexpr VegaParameterRow audio_modes[] = {
  C("ToneClimbComparisonType", N_("Climb fast trigger"), climb_trigger,
    N_("Comparison method used to detect climb states (HIGH/LOW).\n"
    "[NONE]: State LOW disabled\n"
    "[MACCREADY]: State High if gross vario is greater than MacCready "
    "setting.\n"
    "[AVERAGE]: State HIGH if gross vario value is greater than average "
    "gross vario value.")),
  C("ToneCruiseLiftDetectionType", N_("Cruise lift trigger"), cruise_lift_trigger,
    N_("Comparison method used to detect cruise states for switching to lift "
    "tones during cruise.\n"
    "[NONE]: LIFT tone disabled in cruise\n"
    "[RELATIVE ZERO] LIFT tone when relative vario greater than zero.\n"
    "[GROSS ZERO] LIFT tone when glider is climbing.\n"
    "[RELATIVE MC/2] LIFT tone when relative vario greater than half MC.\n"
    "[NET MC/2] LIFT tone when airmass velocity greater than half MC.")),
  C("ToneAveragerVarioTimeScale", N_("Climb averager scale"), averager_time_scale,
    N_("Time scale used for vario averager.")),
  C("ToneAveragerCruiseTimeScale", N_("Cruise averager scale"),
    averager_time_scale,
    N_("Time scale used for cruise speed command averager.")),
  I("ToneMeanVolumeCircling", N_("Circling volume"), 0, 8, "%d/8",
    N_("Mean volume level in circling modes.")),
  I("ToneMeanVolumeCruise", N_("Cruise volume"), 0, 8, "%d/8",
    N_("Mean volume level in cruise modes. If set to zero, scales with "
    "airspeed.")),
  I("ToneBaseFrequencyOffset", N_("Base frequency"), -30, 30, "%d",
    N_("Adjustment to base frequency of tones in all modes.")),
  C("VarioTimeConstantCircling", N_("Filter circling"), filter_time_constant,
    N_("Variometer low pass filter time constant in circling mode.")),
  C("VarioTimeConstantCruise", N_("Filter cruise"), filter_time_constant,
    N_("Variometer low pass filter time constant in cruise mode.")),
  I("TonePitchScale", N_("Tone pitch scale"), 32, 100, "%d",
    N_("Adjustment to base pitch scale of tones in all modes.")),
  END,
};

constexpr VegaParameterRow deadband[] = {
  C("ToneDeadbandCirclingType", N_("Circling deadband type"), dead_band_type,
    N_("Type of dead band used in circling mode.")),
  I("ToneDeadbandCirclingHigh", N_("Circling hi cutoff"), 0, 100, "%d %%",
    N_("High limit of circling dead band")),
  I("ToneDeadbandCirclingLow", N_("Circling low cutoff"), 0, 100, "%d %%",
    N_("Low limit of circling dead band")),
  C("ToneDeadbandCruiseType", N_("Cruise deadband type"), dead_band_type,
    N_("Type of dead band used in cruise mode.")),
  I("ToneDeadbandCruiseHigh", N_("Cruise hi cutoff"), 0, 100, "%d %%",
    N_("High limit of cruise dead band")),
  I("ToneDeadbandCruiseLow", N_("Cruise low cutoff"), 0, 100, "%d %%",
    N_("Low limit of cruise dead band")),
  END,
};

constexpr VegaParameterRow logger[] = {
  I("UTCOffset", N_("UTC offset"), -13, 13, "%d"),
  B("IGCLoging", N_("IGC logging")),
  I("IGCLoggerInterval", N_("Logger interval"), 1, 12, "%d"),
  END,
};

constexpr VegaParameterRow mixer[] = {
  B("MuteVarioOnPlay", N_("Mute vario on voice")),
  B("MuteVarioOnCom", N_("Mute vario on radio")),
  I("VarioRelativeMuteVol", N_("Vario muting"), 0, 254, "%d/255"),
  I("VoiceRelativeMuteVol", N_("Voice muting"), 0, 254, "%d/255"),
  I("MuteComSpkThreshold", N_("Speaker threshold"), 0, 254, "%d/255"),
  I("MuteComPhnThreshold", N_("Headset threshold"), 0, 254, "%d/255"),
  I("MinUrgentVolume", N_("Urgent min. volume"), 0, 254, "%d/255"),
  END,
};

constexpr VegaParameterRow flarm_alerts[] = {
  I("FlarmMaxObjectsReported", N_("Max. objects reported"), 0, 15, "%d"),
  I("FlarmMaxObjectsReportedOnCircling", N_("Max. reported"), 0, 4, "%d"),
  C("FlarmUserInterface", N_("Flarm interface"), flarm_interface),
  B("KeepOnStraightFlightMode", N_("Disable circling")),
  B("DontReportTraficModeChanges", N_("No mode reports")),
  B("DontReportGliderType", N_("No aircraft type")),
  END,
};

constexpr VegaParameterRow flarm_identification[] = {
  B("FlarmPrivacyFlag", N_("Privacy")),
  C("FlarmAircraftType", N_("Aircraft type"), aircraft_type),
  END,
};

constexpr VegaParameterRow flarm_repeats[] = {
  I("FlarmInfoRepeatTime", N_("Interval; info"), 1, 2000, "%d ms"),
  I("FlarmCautionRepeatTime", N_("Interval; caution"), 1, 2000, "%d ms"),
  I("FlarmWarningRepeatTime", N_("Interval; warning"), 1, 2000, "%d ms"),
  END,
};

constexpr VegaParameterRow alerts[] = {
  I("GearOnDelay", N_("Gear on delay"), 1, 2000, "%d ms"),
  I("GearOffDelay", N_("Gear off delay"), 1, 2000, "%d ms"),
  I("GearRepeatTime", N_("Interval; gear"), 1, 100, "%d s"),
  I("PlyMaxComDelay", N_("Radio com. max. delay"), 0, 100, "%d s"),
  I("BatLowDelay", N_("Battery low delay"), 0, 100, "%d s"),
  I("BatEmptyDelay", N_("Battery empty delay"), 0, 100, "%d s"),
  I("BatRepeatTime", N_("Interval; battery"), 0, 100, "%d s"),
  END,
};

constexpr VegaParameterRow limits[] = {
  I("VelocityNeverExceed", N_("VNE"), 0, 2000, "%d (0.1 m/s)"),
  I("VelocitySafeTerrain", N_("V terrain"), 0, 2000, "%d (0.1 m/s)"),
  /* a name of its own: saving it must not overwrite the speed above */
  I(VEGA_HEIGHT_TERRAIN, N_("Height terrain"), 0, 2000, "%d m"),
  I("VelocityManoeuvering", N_("V manoeuvering"), 0, 2000, "%d (0.1 m/s)"),
  I("VelocityAirBrake", N_("V airbrake"), 0, 2000, "%d (0.1 m/s)"),
  I("VelocityFlap", N_("V flap"), 0, 2000, "%d (0.1 m/s)"),
  END,
};

constexpr VegaParameterRow display[] = {
  C("NeedleGaugeType", N_("Needle gauge type"), needle_gauge),
  I("LedBrightness", N_("LED bright"), 1, 15, "%d/15"),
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
  {N_(" 1 Hardware"), PK::PARAMETERS, hardware},
  {N_(" 2 Calibration"), PK::PARAMETERS, calibration},
  {N_(" 3 Audio Modes"), PK::PARAMETERS, audio_modes},
  {N_(" 4 Deadband"), PK::PARAMETERS, deadband},
  {N_(" 5 Tones: Cruise Faster"), PK::AUDIO, nullptr, "CruiseFaster"},
  {N_(" 6 Tones: Cruise Slower"), PK::AUDIO, nullptr, "CruiseSlower"},
  {N_(" 7 Tones: Cruise in Lift"), PK::AUDIO, nullptr, "CruiseLift"},
  {N_(" 8 Tones: Circling, climbing fast"), PK::AUDIO, nullptr,
   "CirclingClimbingHi"},
  {N_(" 9 Tones: Circling, climbing slow"), PK::AUDIO, nullptr,
   "CirclingClimbingLow"},
  {N_("10 Tones: Circling, descending"), PK::AUDIO, nullptr,
   "CirclingDescending"},
  {N_("11 Vario flight logger"), PK::PARAMETERS, logger},
  {N_("12 Audio mixer"), PK::PARAMETERS, mixer},
  {N_("13 FLARM Alerts"), PK::PARAMETERS, flarm_alerts},
  {N_("14 FLARM Identification"), PK::PARAMETERS, flarm_identification},
  {N_("15 FLARM Repeats"), PK::PARAMETERS, flarm_repeats},
  {N_("16 Alerts"), PK::PARAMETERS, alerts},
  {N_("17 Airframe Limits"), PK::PARAMETERS, limits},
  {N_("18 Audio Schemes"), PK::SCHEMES},
  {N_("19 Display"), PK::PARAMETERS, display},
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
