#include "NetworkConfigPanel.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "NetClient/ConnectionState.hpp"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace {

/* the desktops' network settings, in the order they are tried */
constexpr const char *nm_editor[] = {"nm-connection-editor"};
constexpr const char *gnome_settings[] = {"gnome-control-center", "wifi"};
constexpr const char *kde_settings[] = {"systemsettings", "kcm_networkmanagement"};

constexpr SettingsToolCommand default_tools[] = {
  nm_editor, gnome_settings, kde_settings,
};

/* the settings tool manages the connections */
constexpr const char *backend_name = "NetworkManager";

bool
IsBackendPresent() noexcept
{
  try {
    return network_backend_present();
  } catch (...) {
    return false;
  }
}

/** The back-end's name, or "Unknown" where it does not run: a name the
    machine does not have misleads. */
const char *
BackendText(bool present) noexcept
{
  return present ? backend_name : TranslateText("Unknown");
}

/** Without the back-end nothing here knows the connection: a route
    alone is no "Connected". */
const char *
ConnectivityText(bool present) noexcept
{
  return TranslateText(ToString(present ? GetInternetConnectionState()
                                : InternetConnectionState::UNKNOWN));
}

} // namespace

TestSeam<bool()> network_backend_present{[]{
  struct stat st;
  return ::stat("/run/NetworkManager", &st) == 0 && S_ISDIR(st.st_mode);
}};

bool
StartNetworkSettingsTool(std::span<const SettingsToolCommand> tools) noexcept
{
  for (const auto &tool : tools) {
    if (tool.empty())
      continue;

    pid_t pid;
    int error;
    try {
      std::vector<char *> argv;
      for (const char *a : tool)
        argv.push_back(const_cast<char *>(a));
      argv.push_back(nullptr);
      error = posix_spawnp(&pid, argv.front(), nullptr, nullptr,
                           argv.data(), environ);
    } catch (...) {
      LogError(std::current_exception());
      return false;
    }

    if (error != 0) {
      if (error != ENOENT)
        LogFormat("Failed to start {}: {}", tool.front(), std::strerror(error));
      continue;
    }

    try {
      /* nobody waits for the tool; reap it so that it leaves no zombie */
      std::thread([pid]{
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
      }).detach();
    } catch (...) {
      LogError(std::current_exception());
    }
    return true;
  }

  return false;
}

bool
StartNetworkSettingsTool() noexcept
{
  return StartNetworkSettingsTool(default_tools);
}

void
NetworkConfigWidget::Prepare(ContainerWindow &, const PixelRect &)
{
  AddReadOnly(TranslateText("Status"),
              TranslateText("WiFi is managed by the system settings. Use WiFi list to open them."),
              TranslateText("Checking WiFi..."));
  AddReadOnly(TranslateTextInContext("Setting", "Connectivity"),
              TranslateText("Current network connectivity state."),
              TranslateText(ToString(InternetConnectionState::UNKNOWN)));
  AddReadOnly(TranslateText("IP address"),
              TranslateText("IPv4 address of the active WiFi interface."),
              TranslateText("Unknown"));
  AddReadOnly(TranslateTextInContext("Setting", "Backend"),
              TranslateText("WiFi service used by the device."),
              BackendText(IsBackendPresent()));
  AddButton(TranslateTextInContext("Button", "WiFi List"),
            [this]{ OpenWiFiSettings(); });

  UpdateStatus();
}

void
NetworkConfigWidget::Show(const PixelRect &rc)
{
  UpdateStatus();
  RowFormWidget::Show(rc);
}

bool
NetworkConfigWidget::Save(bool &) noexcept
{
  return true;
}

void
NetworkConfigWidget::UpdateStatus() noexcept
{
  if (GetRowCount() <= BACKEND)
    return;

  SetText(STATUS, TranslateText("Managed by system settings."));
  const bool present = IsBackendPresent();
  SetText(CONNECTIVITY, ConnectivityText(present));
  SetText(IP_ADDRESS, TranslateText("Unknown"));
  SetText(BACKEND, BackendText(present));
}

void
NetworkConfigWidget::OpenWiFiSettings() noexcept
{
  if (StartNetworkSettingsTool())
    return;

  try {
    ShowMessageBox(TranslateText("Failed to open system settings."),
                   TranslateTextInContext("Setting", "Connectivity"),
                   MB_OK | MB_ICONERROR);
  } catch (...) {
    LogError(std::current_exception());
  }
}

std::unique_ptr<Widget>
CreateNetworkConfigPanel()
{
  return std::make_unique<NetworkConfigWidget>(UIGlobals::GetDialogLook());
}
