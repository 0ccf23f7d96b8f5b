#pragma once

#include "GlideComputer/Monitors/AirspaceWarningView.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <functional>
#include <memory>

class Widget;
class AirspaceWarningWidget;
class CurrentAirspacesWidget;

/**
 * The airspace warning monitor's view: the pop-up and the strip of
 * current airspaces in one slot, the main window's floating widget
 * (another host in tests).  Button actions that remove their own
 * widget are carried out after their event.
 */
class AirspaceWarningPopups final : public AirspaceWarningView {
public:
  /** Takes the widget into the slot (null empties it). */
  using Host = std::function<void(std::unique_ptr<Widget>)>;

private:
  Host host;
  AirspaceWarningWidget *popup = nullptr;
  CurrentAirspacesWidget *current = nullptr;
  AirspaceWarningMonitor *monitor = nullptr;

  UI::Timer deferred{[this]{ RunDeferred(); }};
  bool remove_popup = false, check = false;

public:
  AirspaceWarningPopups() noexcept;

  /** null: the main window's floating widget */
  void SetHost(Host _host) noexcept;

  AirspaceWarningWidget *GetPopup() const noexcept { return popup; }
  CurrentAirspacesWidget *GetCurrent() const noexcept { return current; }

  /** The widget goes (its destructor). */
  void Forget(const AirspaceWarningWidget *w) noexcept {
    if (popup == w)
      popup = nullptr;
  }

  void Forget(const CurrentAirspacesWidget *w) noexcept {
    if (current == w)
      current = nullptr;
  }

  /** Removes the pop-up after the running event. */
  void RemovePopupSoon() noexcept;

  /** Runs the monitor's check after the running event. */
  void CheckSoon() noexcept;

  /* AirspaceWarningView */
  bool IsPopupShown() const noexcept override { return popup != nullptr; }
  bool IsCurrentShown() const noexcept override { return current != nullptr; }
  bool UpdatePopup(const AirspaceWarning &warning) override;
  void ShowPopup(AirspaceWarningMonitor &monitor,
                 ProtectedAirspaceWarningManager &manager,
                 const AirspaceWarning &warning) override;
  void ShowCurrent(AirspaceWarningMonitor &monitor,
                   ProtectedAirspaceWarningManager &manager,
                   const CurrentAirspaces &entries) override;
  void RemovePopup() noexcept override;
  void RemoveCurrent() noexcept override;
  void OnMonitorGone(const AirspaceWarningMonitor &m) noexcept override;

private:
  void SetWidget(std::unique_ptr<Widget> w);
  void RunDeferred() noexcept;
};

/** The process's one view. */
AirspaceWarningPopups &
GetAirspaceWarningPopups() noexcept;

/** The monitor's check after the running event (the "Revoke" button). */
void
RunAirspaceWarningCheckSoon() noexcept;
