#pragma once

#include "Forms/DataField/DataField.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Foundation/Util/TestSeam.hpp"

#include <memory>
#include <span>

class Widget;

/**
 * The "Network" page: the connection state, read only; the desktop's
 * own tool manages Wi-Fi.
 */
class NetworkConfigWidget final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    STATUS,
    CONNECTIVITY,
    IP_ADDRESS,
    BACKEND,
    WIFI_LIST,
  };

  using RowFormWidget::RowFormWidget;

  void UpdateStatus() noexcept;

  /** "WiFi List": the desktop's tool, or a box saying it failed. */
  void OpenWiFiSettings() noexcept;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

private:
  /* DataFieldListener */
  void OnModified(DataField &) noexcept override {}
};

/** Whether the network back-end the page names runs on this machine
    (NetworkManager's run-time folder); tests install their own. */
extern TestSeam<bool()> network_backend_present;

/** A command line of a network settings tool. */
using SettingsToolCommand = std::span<const char *const>;

/**
 * Starts the first of @p tools found on PATH (no shell) and does not
 * wait for it; false when none could be started.
 */
bool
StartNetworkSettingsTool(std::span<const SettingsToolCommand> tools) noexcept;

/** The same with the desktops' usual tools. */
bool
StartNetworkSettingsTool() noexcept;

std::unique_ptr<Widget>
CreateNetworkConfigPanel();
