#include "SiteConfigPanel.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "Dialogs/Config/SaveOperations.hpp"
#include "Dialogs/Device/DeviceListDialog.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "DeviceDriver/Registry.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "Shell/Components.hpp"
#include "Storage/Repository/RepositoryGlue.hpp"

#include <cstdio>

namespace {

/* a one-file row of @p type that may stay empty */
WndProperty *
AddFile(RowFormWidget &form, const char *caption, const char *help,
        const char *key, FileType type)
{
  auto df = std::make_unique<FileDataField>();
  df->SetFileType(type);
  df->AddNull();
  df->ScanFileType(type);

  const auto stored = Profile::GetPath(key);
  if (!stored.empty())
    df->SetValueByPath(stored.c_str());

  return form.Add(caption, help, std::move(df));
}

} // namespace

void
SiteConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  AddReadOnly(TranslateText("Zeplor data path"), TranslateText("Click to view full path"),
              GetPrimaryDataPath().c_str());

  AddFile(*this, TranslateText("Map database"),
          TranslateText("The name of the file (.zpm) containing terrain, topography, and optionally waypoints, their details and airspaces."),
          "MapFile", FileType::MAP);

  AddMultipleFiles(*this, TranslateText("Waypoints"),
                   TranslateText("Primary waypoints files.  Supported file types are Cambridge/WinPilot files (.dat), Zander files (.wpz) or SeeYou files (.cup, .cupx)."),
                   "WPFileList", FileType::WAYPOINT);

  AddMultipleFiles(*this, TranslateText("Watched WPTs"),
                   TranslateText("Waypoint files containing special waypoints for which additional computations like calculation of arrival height in map display always takes place. Useful for waypoints like known reliable thermal sources (e.g. powerplants) or mountain passes."),
                   "WatchedWPFileList", FileType::WAYPOINT);
  SetExpertRow(WATCHED_WAYPOINTS);

  AddMultipleFiles(*this, TranslateText("WPT A/F details"),
                   TranslateText("The files may contain extracts from enroute supplements or other contributed information about individual waypoints and airfields."),
                   "AirfieldFileList", FileType::WAYPOINTDETAILS);
  SetExpertRow(AIRFIELD_DETAILS);

  AddMultipleFiles(*this, TranslateText("Airspace"),
                   TranslateText("List of active airspace files: tick a file to use it, untick it to leave it out. Supported file types are: Openair (.openair /.txt /.air), and Tim Newport-Pearce (.sua)."),
                   "AirspaceFileList", FileType::AIRSPACE);

  AddFile(*this, TranslateText("FLARM database"),
          TranslateText("The name of the file containing information about registered FLARM devices."),
          "FlarmFile", FileType::FLARMNET);

  AddFile(*this, TranslateText("Checklist"),
          TranslateText("The checklist file containing pre-flight and other checklists."),
          "ChecklistFile", FileType::CHECKLIST);

  AddFile(*this, TranslateText("Radio frequencies"),
          TranslateText("The frequency list shown by the frequency card: one station per line, \"name : frequency\", or a JSON file with a \"stations\" array."),
          "FrequenciesFile", FileType::FREQUENCY);

  AddText(TranslateText("User repositories"),
          TranslateText("List of additional user repository URIs, separated by '|' character."),
          Profile::Get("UserRepositoriesList", ""));
  SetExpertRow(USER_REPOSITORIES);
}

bool
SiteConfigPanel::Save(bool &_changed) noexcept
try {
  ConfigChanges &flags = GetConfigChanges();
  bool changed = false;

  if (SaveFileValue(*this, MAP_FILE, "MapFile"))
    changed = flags.map_file = true;

  if (SaveFileListValue(*this, WAYPOINTS, "WPFileList") |
      SaveFileListValue(*this, WATCHED_WAYPOINTS, "WatchedWPFileList"))
    changed = flags.waypoints = true;

  if (SaveFileListValue(*this, AIRSPACE, "AirspaceFileList"))
    changed = flags.airspace = true;

  if (SaveFileValue(*this, FLARM_DATABASE, "FlarmFile"))
    changed = flags.flarm_db = true;

  if (SaveFileListValue(*this, AIRFIELD_DETAILS, "AirfieldFileList"))
    changed = flags.airfield_details = true;

  if (SaveFileValue(*this, CHECKLIST, "ChecklistFile"))
    changed = flags.checklist = true;

  /* the frequency card reads it when it opens */
  changed |= SaveFileValue(*this, FREQUENCIES, "FrequenciesFile");

  std::string repositories = Profile::Get("UserRepositoriesList", "");
  const std::string old_repositories = repositories;
  if (SaveStringValue(*this, USER_REPOSITORIES, "UserRepositoriesList",
                      repositories)) {
    changed = flags.repositories = true;
    /* a changed address must not keep the index of the old one */
    DeleteStaleUserRepositoryIndexes(old_repositories, repositories);
  }

  _changed |= changed;
  return true;
} catch (...) {
  LogErrorWithMessage(std::current_exception(), "Site files not saved");
  return true;
}

std::string
DescribeEnabledDevices()
{
  const auto &configs = GetDeviceConfigs();
  std::string result;
  for (unsigned i = 0; i < 8 && i < configs.size(); ++i) {
    const DeviceConfig &c = configs[i];
    if (!c.enabled || c.port_type == PortType::Disabled)
      continue;

    std::string name;
    if (c.UsesDriver()) {
      name = GetDriverDisplayName(c.driver_name.c_str());
    } else {
      char buffer[128];
      const char *port = c.GetPortName(buffer, sizeof(buffer));
      name = port != nullptr ? port : "";
    }

    if (!result.empty())
      result += ", ";
    result += name;
  }

  return result.empty() ? std::string(TranslateText("None")) : result;
}

void
FillResolutionChoices(DataFieldEnum &df, std::uint32_t value,
                      std::uint32_t device)
{
  static constexpr unsigned fixed[] = {
    120, 140, 160, 180, 240, 260, 280, 300, 340, 360, 400, 420, 520,
  };

  df.ClearChoices();

  if (device != 0) {
    char buffer[48];
    std::snprintf(buffer, sizeof(buffer), "%s (%u dpi)",
                  TranslateText("Device setting"), unsigned(device));
    df.AddChoice(0, buffer);
  } else
    df.AddChoice(0, TranslateText("Automatic"));

  bool extra = value != 0;
  for (const unsigned dpi : fixed)
    if (dpi == value)
      extra = false;

  char buffer[64];
  for (const unsigned dpi : fixed) {
    if (extra && value < dpi) {
      std::snprintf(buffer, sizeof(buffer), "%u dpi", unsigned(value));
      df.AddChoice(value, buffer);
      extra = false;
    }

    if (dpi == 140)
      std::snprintf(buffer, sizeof(buffer), "%u dpi (%s)", dpi,
                    "5.7\", 640x480 px");
    else if (dpi == 180)
      std::snprintf(buffer, sizeof(buffer), "%u dpi (%s)", dpi,
                    "7.0\", 1024x600 px");
    else
      std::snprintf(buffer, sizeof(buffer), "%u dpi", dpi);
    df.AddChoice(dpi, buffer);
  }

  if (extra) {
    std::snprintf(buffer, sizeof(buffer), "%u dpi", unsigned(value));
    df.AddChoice(value, buffer);
  }

  df.SetValue(value);
}

void
SystemConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const SystemSettings &system = GetSystemSettings();
  prepared_test_versions = system.test_versions;
  saved = false;

  AddBoolean(TranslateText("Zeplor behaviour"),
             TranslateText("Start and leave the program the way Zeplor does it: the fly/simulator prompt at every start, the profile dialog only when it is needed and without a countdown, and a plain question when quitting.  Takes effect on the next start."),
             system.zeplor_behaviour);
  AddBoolean(TranslateText("Devices in the profile"),
             TranslateText("Keep the NMEA devices and their ports in the profile, the way Zeplor does it, instead of in the device port file.  For a machine that flies with more than one set of instruments.  Takes effect on the next start."),
             system.devices_in_profile);

  WndProperty *resolution =
    AddEnumEmpty(TranslateText("Display resolution"),
                 TranslateText("The resolution of this display, for displays that report a wrong size.  It applies from the start screen on; a profile with a resolution of its own overrides it.  Takes effect on the next start."));
  FillResolutionChoices(*static_cast<DataFieldEnum *>(resolution->GetDataField()),
                        system.custom_dpi, 0);
  resolution->RefreshDisplay();

  WndProperty *devices =
    AddText(TranslateText("Devices"),
            TranslateText("The enabled devices in the order of their ports.  Click to open the device list."),
            DescribeEnabledDevices().c_str());
  /* a click opens the device list instead of a text editor */
  devices->SetEditCallback([this](const char *, DataField &, const char *) {
    OnDevices();
    return false;
  });

  AddBoolean(TranslateText("Test versions"),
             TranslateText("Also offer the Zeplor test versions and OpenVario test images in the download lists.  They are meant for testers: a test version may still have errors."),
             system.test_versions, this);
}

void
SystemConfigPanel::OnDevices() noexcept
{
  try {
    if (auto *backend = backend_components; backend != nullptr &&
        backend->devices != nullptr)
      ShowDeviceList(backend->devices.get());
  } catch (...) {
    LogError(std::current_exception());
  }

  LoadValue(DEVICES, DescribeEnabledDevices().c_str());
}

void
SystemConfigPanel::OnModified(DataField &df) noexcept
{
  if (&df != &GetDataField(TEST_VERSIONS))
    return;

  /* at once, so that the download lists show them */
  const bool test_versions = GetValueBoolean(TEST_VERSIONS);
  const bool switched_on = test_versions && !GetSystemSettings().test_versions;
  GetSystemSettings().test_versions = test_versions;
  if (switched_on)
    RequestRepositoryDownload(true, false, true);
}

bool
SystemConfigPanel::Save(bool &) noexcept
{
  saved = true;
  SystemSettings &system = GetSystemSettings();
  bool differs = false;

  const bool behaviour = GetValueBoolean(ZEPLOR_BEHAVIOUR);
  if (behaviour != system.zeplor_behaviour) {
    system.zeplor_behaviour = behaviour;
    differs = true;
  }

  const bool in_profile = GetValueBoolean(DEVICES_IN_PROFILE);
  if (in_profile != system.devices_in_profile) {
    system.devices_in_profile = in_profile;
    differs = true;
  }

  const unsigned dpi = GetValueEnum(RESOLUTION);
  if (dpi != system.custom_dpi) {
    system.custom_dpi = dpi;
    differs = true;
  }

  const bool test_versions = GetValueBoolean(TEST_VERSIONS);
  system.test_versions = test_versions;
  if (test_versions != prepared_test_versions)
    differs = true;

  if (differs)
    SaveSystemSettings();

  /* the installation's file, not the profile: nothing to reload */
  return true;
}

void
SystemConfigPanel::Unprepare() noexcept
{
  /* left without saving: the change made at once is undone */
  if (!saved && GetRowCount() > 0)
    GetSystemSettings().test_versions = prepared_test_versions;
  RowFormWidget::Unprepare();
}

std::unique_ptr<Widget>
CreateSiteConfigPanel()
{
  return std::make_unique<SiteConfigPanel>(UIGlobals::GetDialogLook());
}

std::unique_ptr<Widget>
CreateSystemConfigPanel()
{
  return std::make_unique<SystemConfigPanel>(UIGlobals::GetDialogLook());
}
