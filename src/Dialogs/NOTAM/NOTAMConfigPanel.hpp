#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/DataField/DataField.hpp"
#include "NOTAM/NOTAM.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Foundation/Util/Hook.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <cstdint>
#include <memory>

class Widget;
class Button;
struct DialogLook;

/** Opens the NOTAM list over the main window ("List" on the "NOTAM"
    page).  Default: only logs, no list exists. */
// Installed by the dialogs: the NOTAM list dialog.
inline Hook<void()> show_notam_list_dialog{[] {
  LogString("NOTAM: no list dialog");
}};

/**
 * The "NOTAM" settings page: what is fetched, which NOTAMs are shown,
 * and beside each filter how many loaded NOTAMs it hides right now.
 * Saving applies at once: a new fetch when the query changed, a
 * rebuild of the NOTAM airspaces when a filter changed, everything
 * thrown away when NOTAMs were switched off.
 */
class NOTAMConfigPanel final : public RowFormWidget, DataFieldListener,
                               NOTAMListener {
public:
  enum Rows : unsigned {
    ENABLED,
    NOTICE,
    API_URL,
    RADIUS,
    REFRESH_INTERVAL,
    SPACER,
    SHOW_IFR,
    IFR_COUNT,
    SHOW_ONLY_EFFECTIVE,
    EFFECTIVE_COUNT,
    MAX_RADIUS,
    RADIUS_COUNT,
    HIDDEN_QCODES,
    QCODE_COUNT,
  };

private:
  UI::Notify counts_notify{[this]{ RefreshCounts(); }};
  bool refresh_running = false;
  bool listening = false;
  /* the dialog's borrowed buttons while shown */
  Button *refresh_button = nullptr, *list_button = nullptr;

public:
  explicit NOTAMConfigPanel(const DialogLook &look) noexcept;
  ~NOTAMConfigPanel() noexcept override;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  bool Save(bool &changed) noexcept override;

  /** The "Refresh" button. */
  void OnRefresh() noexcept;

  /** The "List" button. */
  void OnList() noexcept;

  Button *GetRefreshButton() const noexcept { return refresh_button; }
  Button *GetListButton() const noexcept { return list_button; }

  /** Sets the four count rows from the glue's filter statistics. */
  void RefreshCounts() noexcept;

private:
  void UpdateAvailability(bool enabled) noexcept;
  void SetCountRows(const char *text) noexcept;

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;

  /* NOTAMListener */
  void OnNOTAMsChanged() override;
  void OnNOTAMsLoaded(const NOTAMLoadNotification &notification) override;
};

/**
 * A distance field's value in metres rounded to whole kilometres
 * (halves away from zero) and limited to what a fetch may ask for.
 */
[[gnu::const]]
std::uint32_t
NOTAMRadiusToKm(double metres) noexcept;

std::unique_ptr<Widget>
CreateNOTAMConfigPanel();
