#include "SystemSettings.hpp"
#include "ProfileFile.hpp"
#include "ProfileMap.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"

namespace {

constexpr const char *FILE_NAME = "system.prf";

} // namespace

SystemSettings &
GetSystemSettings() noexcept
{
  static SystemSettings *const settings = new SystemSettings;
  return *settings;
}

void
LoadSystemSettings() noexcept
{
  SystemSettings &settings = GetSystemSettings();
  settings = SystemSettings{};

  ProfileMap map;
  try {
    const AllocatedPath directory = EnsureStoredDirectory();
    if (directory.IsNull())
      return;

    Profile::LoadFile(map, AllocatedPath::Build(Path{directory}, FILE_NAME));
  } catch (...) {
    /* a missing file is normal; take what was read */
  }

  try {
    map.GetBool("ZeplorBehaviour", settings.zeplor_behaviour);
    map.GetBool("DevicesInProfile", settings.devices_in_profile);
    if (const char *last = map.Get("LastProfile"))
      settings.last_profile = last;

    if (unsigned dpi; map.GetUnsigned("CustomDPI", dpi))
      settings.custom_dpi = dpi >= SystemSettings::MIN_CUSTOM_DPI &&
        dpi <= SystemSettings::MAX_CUSTOM_DPI ? dpi : 0;

    map.GetBool("TestVersions", settings.test_versions);
    map.GetBool("TouchScreen", settings.touch_screen);
  } catch (...) {
  }
}

void
SaveSystemSettings() noexcept
{
  try {
    const AllocatedPath directory = EnsureStoredDirectory();
    if (directory.IsNull() || !Directory::Exists(directory)) {
      LogString("Cannot create the system configuration directory");
      return;
    }

    const SystemSettings &settings = GetSystemSettings();
    ProfileMap map;
    map.SetBool("ZeplorBehaviour", settings.zeplor_behaviour);
    map.SetBool("DevicesInProfile", settings.devices_in_profile);
    map.SetString("LastProfile", settings.last_profile);
    map.SetUnsigned("CustomDPI", settings.custom_dpi);
    map.SetBool("TestVersions", settings.test_versions);
    map.SetBool("TouchScreen", settings.touch_screen);

    Profile::SaveFile(map, AllocatedPath::Build(Path{directory}, FILE_NAME));
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to save the system configuration");
  }
}
