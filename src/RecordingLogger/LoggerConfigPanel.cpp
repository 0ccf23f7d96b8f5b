#include "LoggerConfigPanel.hpp"
#include "Recording/IGC/IGCFormat.hpp"
#include "Device/Interface/DriverRegistry.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <cmath>
#include <fmt/format.h>

StaticString<16>
NormaliseRecorderId(std::string_view text) noexcept
{
  StaticString<16> result;
  std::string id;
  for (char ch : text) {
    if (ch >= 'a' && ch <= 'z')
      ch = char(ch - 'a' + 'A');
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
      id.push_back(ch);
  }
  result = std::string_view(id).substr(0, 15);
  return result;
}

namespace {

constexpr StaticEnumChoice auto_logger_list[] = {
  {unsigned(AutoLogger::ON), N_("On")},
  {unsigned(AutoLogger::START_ONLY), N_("Start only")},
  {unsigned(AutoLogger::OFF), N_("Off")},
  {0, nullptr},
};

const char *const RECORDER_HELP = N_(
  "An external flight recorder of this glider, as in the A record of its IGC "
  "files: the three letter manufacturer code and the serial number, e.g. "
  "LXVJNI. When a flight is recorded several times, the log book takes it "
  "from the file of Recorder 1, then Recorder 2, then the IGC file of this "
  "program.");

const char *const RECORDER_DEVICE_HELP = N_(
  "The device the recorder is connected to; its driver is the type of the "
  "recorder. A while after the landing, the newest flight is downloaded from "
  "it into the log book.");

} // namespace

void
LoggerConfigPanel::AddDeviceChoice(const char *label, unsigned stored)
{
  WndProperty *p = AddEnumEmpty(TranslateText(label),
                                TranslateText(RECORDER_DEVICE_HELP));
  auto &df = static_cast<DataFieldEnum &>(*p->GetDataField());
  df.AddChoice(0, TranslateText("None"));
  for (unsigned i = 0; i < env.devices.size(); ++i) {
    const DeviceConfig &config = env.devices[i];
    const DriverRegistryEntry &driver = FindDriverByName(config.driver_name.c_str());
    const bool qualifies = config.enabled &&
      config.port_type != PortType::Disabled &&
      driver.IsLogger();
    if (!qualifies && stored != i + 1)
      continue;
    const bool known = driver.name != nullptr &&
      std::string_view(driver.name) == config.driver_name.c_str();
    const std::string name = fmt::format("{}: {}", char('A' + i),
      known ? driver.display_name : config.driver_name.c_str());
    df.AddChoice(i + 1, name.c_str());
  }
  df.SetValue(stored);
  p->RefreshDisplay();
}

void
LoggerConfigPanel::FillFromIGCFile(unsigned row)
{
  if (!env.pick_igc_file)
    return;
  const AllocatedPath path = env.pick_igc_file();
  if (path.IsNull())
    return;

  IGCHeader header;
  bool found = false;
  try {
    FileLineReaderA reader(path);
    if (const char *line = reader.ReadLine())
      found = IGCParseHeader(line, header);
  } catch (...) {
  }

  if (!found) {
    if (env.message)
      env.message(TranslateText("This file has no A record with the recorder."),
                  TranslateText("IGC file"));
    return;
  }

  const std::string id = std::string(header.manufacturer) + header.id;
  SetText(row, NormaliseRecorderId(id).c_str());
}

void
LoggerConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const LoggerSettings &s = env.settings;

  AddText(TranslateText("Pilot name"),
          TranslateText("Name of the pilot in command, recorded in the IGC flight log."),
          s.pilot_name.c_str());
  AddText(TranslateText("CoPilot name"),
          TranslateText("The co-pilot name recorded in the IGC flight log."),
          s.copilot_name.c_str());
  AddFloatUserUnit(TranslateText("Crew weight default"),
                   TranslateText("Default for all weight loaded to the glider beyond the empty "
                   "weight and besides the water ballast."),
                   "%.0f %s", "%.0f", 0, 300, 5, false, UnitGroup::MASS,
                   s.crew_mass_template);
  AddSpacer();
  SetExpertRow(SPACER);
  AddDuration(TranslateText("Time step cruise"),
              TranslateText("This is the time interval between logged points when not circling."),
              std::chrono::seconds(1), std::chrono::seconds(30),
              std::chrono::seconds(1), std::chrono::seconds(s.time_step_cruise));
  SetExpertRow(TIME_STEP_CRUISE);
  AddDuration(TranslateText("Time step circling"),
              TranslateText("This is the time interval between logged points when circling."),
              std::chrono::seconds(1), std::chrono::seconds(30),
              std::chrono::seconds(1), std::chrono::seconds(s.time_step_circling));
  SetExpertRow(TIME_STEP_CIRCLING);
  AddEnum(TranslateText("Auto. logger"),
          TranslateText("Enables the automatic starting and stopping of logger on takeoff and "
          "landing respectively. Disable when flying paragliders."),
          auto_logger_list, unsigned(s.auto_logger));
  SetExpertRow(AUTO_LOGGER);
  AddBoolean(TranslateText("NMEA Logger"),
             TranslateText("Enable the NMEA logger on startup? If this option is disabled, the "
             "NMEA logger can still be started manually."),
             s.enable_nmea_logger);
  SetExpertRow(NMEA_LOGGER);
  AddBoolean(TranslateText("Log book"),
             TranslateText("Records each flight in the log book: takeoff and landing with time "
             "and place, launch, crew, aircraft, free and DMSt distance (Info "
             "menu, file logbook.csv). At startup, the flights of recorded files "
             "not yet in the log book are added, the first time all of them."),
             s.enable_flight_logger);

  AddText(TranslateText("Recorder 1"), TranslateText(RECORDER_HELP), s.recorder1.c_str());
  AddButton(TranslateText("Recorder 1 from IGC file"), [this] { FillFromIGCFile(RECORDER1); });
  AddDeviceChoice(N_("Recorder 1 device"), s.recorder1_device);
  AddText(TranslateText("Recorder 2"), TranslateText(RECORDER_HELP), s.recorder2.c_str());
  AddButton(TranslateText("Recorder 2 from IGC file"), [this] { FillFromIGCFile(RECORDER2); });
  AddDeviceChoice(N_("Recorder 2 device"), s.recorder2_device);

  AddText(TranslateText("Logger ID"),
          TranslateText("The three-letter logger ID used in the IGC filename."),
          s.logger_id.c_str());
  SetExpertRow(LOGGER_ID);
}

bool
LoggerConfigPanel::Save(bool &_changed) noexcept
try {
  LoggerSettings &s = env.settings;
  ProfileMap &map = Profile::GetMap();
  bool changed = false;

  changed |= SaveValueTextToProfile(PILOT_NAME, "PilotName",
                                    s.pilot_name.buffer(), s.pilot_name.capacity());
  changed |= SaveValueTextToProfile(COPILOT_NAME, "CoPilotName",
                                    s.copilot_name.buffer(), s.copilot_name.capacity());

  double crew = s.crew_mass_template;
  if (SaveValueUserUnit(CREW_WEIGHT, crew, UnitGroup::MASS) &&
      std::fabs(crew - s.crew_mass_template) >= 5 / 100.) {
    s.crew_mass_template = unsigned(std::lround(crew));
    map.SetUnsigned("CrewWeightTemplate", s.crew_mass_template);
    changed = true;
  }

  changed |= SaveValueDurationToProfile(TIME_STEP_CRUISE, "LoggerTimeStepCruise",
                                        s.time_step_cruise);
  changed |= SaveValueDurationToProfile(TIME_STEP_CIRCLING, "LoggerTimeStepCircling",
                                        s.time_step_circling);
  if (SaveValueEnum(AUTO_LOGGER, s.auto_logger)) {
    map.SetEnum("AutoLogger", s.auto_logger);
    changed = true;
  }
  changed |= SaveValueBooleanToProfile(NMEA_LOGGER, "EnableNMEALogger",
                                       s.enable_nmea_logger);
  if (SaveValueBooleanToProfile(FLIGHT_LOGGER, "EnableFlightLogger",
                                s.enable_flight_logger)) {
    changed = true;
    if (env.require_restart != nullptr)
      *env.require_restart = true;
  }

  const auto save_recorder = [&](unsigned row, const char *key,
                                 StaticString<16> &value) {
    const char *text = GetDataField(row).GetAsString();
    const auto id = NormaliseRecorderId(text != nullptr ? text : "");
    if (value == id.c_str())
      return;
    value = id;
    map.SetString(key, value.c_str());
    changed = true;
  };
  save_recorder(RECORDER1, "Recorder1", s.recorder1);
  save_recorder(RECORDER2, "Recorder2", s.recorder2);

  const auto save_device = [&](unsigned row, const char *key, std::uint8_t &value) {
    const unsigned v = GetValueEnum(row);
    if (v == value)
      return;
    value = std::uint8_t(v);
    map.SetUnsigned(key, v);
    changed = true;
  };
  save_device(RECORDER1_DEVICE, "Recorder1Device", s.recorder1_device);
  save_device(RECORDER2_DEVICE, "Recorder2Device", s.recorder2_device);

  changed |= SaveValueTextToProfile(LOGGER_ID, "LoggerID",
                                    s.logger_id.buffer(), s.logger_id.capacity());

  if (s.enable_nmea_logger && env.enable_nmea_logger)
    env.enable_nmea_logger();

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}
