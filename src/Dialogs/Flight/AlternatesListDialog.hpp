#pragma once

#include "Forms/List/ListWidget.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Task/Unordered/AlternateTask.hpp"

#include <optional>

class Button;
class WidgetDialog;
class Waypoints;

/** Which of the alternates dialog's buttons may be pressed. */
struct AlternateButtonStates {
  bool go_to = false, auto_mode = false, select = false, details = false,
    frequency = false;

  bool operator==(const AlternateButtonStates &) const noexcept = default;
};

/**
 * The buttons for the cursor at @p cursor of @p alternates; @p manual
 * says that the slot shows a waypoint chosen by the pilot.
 */
[[gnu::pure]] AlternateButtonStates
GetAlternateButtonStates(const AlternateList &alternates, unsigned cursor,
                         bool manual) noexcept;

/** Pins @p waypoint to InfoBox slot @p slot (0 or 1); null makes the
    slot follow the alternates' ranking again. */
void
SelectAlternate(unsigned slot, WaypointPtr waypoint) noexcept;

/**
 * The landing sites that the alternate task ranks, with distance,
 * arrival altitude and radio frequency.
 */
class AlternatesListWidget final : public ListWidget {
  AlternateList alternates;
  const std::optional<unsigned> slot;

  WidgetDialog *dialog = nullptr;
  Waypoints *waypoints = nullptr;
  TwoTextRowsRenderer row_renderer;

  Button *goto_button = nullptr, *auto_button = nullptr,
    *select_button = nullptr, *details_button = nullptr,
    *active_button = nullptr, *standby_button = nullptr;

public:
  explicit AlternatesListWidget(std::optional<unsigned> _slot) noexcept
    :slot(_slot) {}

  const AlternateList &GetAlternates() const noexcept { return alternates; }

  /**
   * Copies the task manager's alternates unless they are the list
   * already.
   *
   * @return true when the list is not empty
   */
  bool Update();

  void CreateButtons(WidgetDialog &_dialog, Waypoints *_waypoints);

  void UpdateButtons() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;

  void OnCursorMoved(unsigned) noexcept override { UpdateButtons(); }

  bool CanActivateItem(unsigned) const noexcept override { return true; }

  void OnActivateItem(unsigned index) noexcept override;

private:
  [[gnu::pure]] const AlternatePoint *Current() const noexcept;

  void OnGoto();
  void OnDetails();
  void Tune(bool active);
};

/**
 * The alternates dialog, titled "Alternates 1" for slot 0 and
 * "Alternates 2" for slot 1; nothing without a task manager.
 */
void
ShowAlternatesListDialog(Waypoints *waypoints, unsigned slot);
