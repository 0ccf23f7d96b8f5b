#pragma once

#include "GlideComputer/Monitors/AirspaceWarningView.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Forms/Controls/Button.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"

#include <array>
#include <functional>
#include <memory>

struct DialogLook;

/**
 * The rows of the airspaces the aircraft is in by clearance: preview,
 * name and kind in green, the status word, and "Revoke" on a cleared
 * row.  A press on a row opens its details.
 */
class AirspaceRowsWindow final : public ContainerWindow {
  const DialogLook &look;
  ProtectedAirspaceWarningManager &manager;
  CurrentAirspaces entries;
  std::array<std::unique_ptr<Button>, 2> revoke;
  std::function<void(const ConstAirspacePtr &)> on_revoked;

  unsigned row_height, status_width;
  int pressed = -1;

public:
  AirspaceRowsWindow(const DialogLook &look,
                     ProtectedAirspaceWarningManager &manager,
                     const CurrentAirspaces &entries,
                     std::function<void(const ConstAirspacePtr &)> on_revoked) noexcept;
  ~AirspaceRowsWindow() noexcept override;

  static unsigned GetRowHeight(const DialogLook &look) noexcept;

  unsigned GetHeight() const noexcept {
    return row_height * unsigned(entries.size());
  }

  Button *GetRevokeButton(unsigned i) const noexcept {
    return i < revoke.size() ? revoke[i].get() : nullptr;
  }

  /** Revokes the clearance of row @p i; true when that worked. */
  bool Revoke(unsigned i) noexcept;

protected:
  void OnCreate() override;
  void OnResize(PixelSize new_size) override;
  void OnPaint(Canvas &canvas) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override;

private:
  [[gnu::pure]] int RowAt(PixelPoint p) const noexcept;
  PixelRect GetRevokeRect(unsigned i) const noexcept;
};

/** The strip of current airspaces in the main window. */
class CurrentAirspacesWidget final : public WindowWidget {
  AirspaceWarningMonitor &monitor;
  ProtectedAirspaceWarningManager &manager;
  CurrentAirspaces entries;

public:
  CurrentAirspacesWidget(AirspaceWarningMonitor &monitor,
                         ProtectedAirspaceWarningManager &manager,
                         const CurrentAirspaces &entries) noexcept;
  ~CurrentAirspacesWidget() noexcept override;

  /** Same count, airspaces and cleared flags? */
  [[gnu::pure]] bool IsSame(const CurrentAirspaces &other) const noexcept {
    return entries == other;
  }

  const CurrentAirspaces &GetEntries() const noexcept { return entries; }

  AirspaceRowsWindow &GetRowsWindow() const noexcept {
    return static_cast<AirspaceRowsWindow &>(GetWindow());
  }

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};
