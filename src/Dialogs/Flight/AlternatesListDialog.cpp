#include "AlternatesListDialog.hpp"
#include "Dialogs/Waypoint/WaypointDetailsDialog.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "InfoBoxes/Content/Alternate.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "MovingMap/WaypointIconRenderer.hpp"
#include "MovingMap/WaypointLabels.hpp"
#include "MovingMap/WaypointRenderer.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/MainWindow.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <string>

AlternateButtonStates
GetAlternateButtonStates(const AlternateList &alternates, unsigned cursor,
                         bool manual) noexcept
{
  AlternateButtonStates states;
  states.auto_mode = manual;
  if (cursor < alternates.size()) {
    states.go_to = states.select = states.details = true;
    const WaypointPtr &w = alternates[cursor].waypoint;
    states.frequency = w != nullptr && w->radio_frequency.IsValid();
  }
  return states;
}

void
SelectAlternate(unsigned slot, WaypointPtr waypoint) noexcept
{
  assert(slot <= 1);
  SetAlternateSlot(AlternateInfoBoxSlot(slot), std::move(waypoint));
  SettingsActions::MarkComputerSettingsChanged();
  InfoBoxManager::SetDirty();
}

namespace {

ProtectedTaskManager *
GetTaskManager() noexcept
{
  return backend_components != nullptr
    ? backend_components->protected_task_manager.get()
    : nullptr;
}

/** Both lists hold the same waypoints with the same solutions. */
bool
SameAlternates(const AlternateList &a, const AlternateList &b) noexcept
{
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const AlternatePoint &x, const AlternatePoint &y) {
                      return x.waypoint == y.waypoint &&
                        x.solution.vector.distance == y.solution.vector.distance &&
                        x.solution.altitude_difference ==
                        y.solution.altitude_difference &&
                        x.solution.pure_glide_altitude_difference ==
                        y.solution.pure_glide_altitude_difference;
                    });
}

} // namespace

bool
AlternatesListWidget::Update()
{
  ProtectedTaskManager *task_manager = GetTaskManager();
  assert(task_manager != nullptr);
  if (task_manager == nullptr)
    return false;

  {
    ProtectedTaskManager::Lease lease(*task_manager);
    const AlternateList &list = lease->GetAlternates();
    if (!SameAlternates(alternates, list))
      alternates = list;
  }

  if (IsDefined()) {
    GetList().SetLength(alternates.size());
    GetList().Invalidate();
  }
  return !alternates.empty();
}

void
AlternatesListWidget::CreateButtons(WidgetDialog &_dialog, Waypoints *_waypoints)
{
  dialog = &_dialog;
  waypoints = _waypoints;

  goto_button = &dialog->AddButton(TranslateText("GoTo"), [this]{ OnGoto(); });

  if (slot) {
    auto_button = &dialog->AddButton(
      TranslateTextInContext("Button", "Alternate Mode: Auto"), [this]{
        SelectAlternate(*slot, nullptr);
        UpdateButtons();
      });
    select_button = &dialog->AddButton(
      TranslateTextInContext("Button", "Select as Alternate"), [this]{
        if (const AlternatePoint *a = Current()) {
          SelectAlternate(*slot, a->waypoint);
          dialog->SetModalResult(3);
        }
      });
  }

  details_button = &dialog->AddButton(TranslateText("Details"),
                                      [this]{ OnDetails(); });
  active_button = &dialog->AddButton(TranslateText("Set Active Frequency"),
                                     [this]{ Tune(true); });
  standby_button = &dialog->AddButton(TranslateText("Set Standby Frequency"),
                                      [this]{ Tune(false); });
  dialog->AddButton(TranslateText("Close"), 3);
}

void
AlternatesListWidget::UpdateButtons() noexcept
{
  if (goto_button == nullptr)
    return;

  const unsigned cursor = IsDefined() ? GetList().GetCursorIndex()
                                      : unsigned(alternates.size());
  const bool manual = slot &&
    GetAlternateSlotMode(AlternateInfoBoxSlot(*slot)) == AlternateSlotMode::MANUAL;
  const AlternateButtonStates states =
    GetAlternateButtonStates(alternates, cursor, manual);

  goto_button->SetEnabled(states.go_to);
  if (auto_button != nullptr)
    auto_button->SetEnabled(states.auto_mode);
  if (select_button != nullptr)
    select_button->SetEnabled(states.select);
  details_button->SetEnabled(states.details);
  active_button->SetEnabled(states.frequency);
  standby_button->SetEnabled(states.frequency);
}

void
AlternatesListWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  CreateList(parent, look, rc,
             row_renderer.CalculateLayout(look.text_font, look.small_font))
    .SetLength(alternates.size());
  UpdateButtons();
}

const AlternatePoint *
AlternatesListWidget::Current() const noexcept
{
  if (!IsDefined())
    return nullptr;
  const unsigned i = GetList().GetCursorIndex();
  return i < alternates.size() ? &alternates[i] : nullptr;
}

void
AlternatesListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                                  unsigned index) noexcept
{
  if (index >= alternates.size() || alternates[index].waypoint == nullptr)
    return;

  const AlternatePoint &alternate = alternates[index];
  const Waypoint &waypoint = *alternate.waypoint;
  const UIBlackboard &blackboard = GetUIBlackboard();
  const ComputerSettings &settings = blackboard.GetComputerSettings();

  /* the arrival of the waypoint list, else the alternate's own glide */
  WaypointReach reach;
  WaypointReachability reachability = WaypointReachability::NONE;
  if (CountsAsLandable(waypoint)) {
    const ProtectedRoutePlanner *planner = backend_components != nullptr
      ? backend_components->route_planner.get() : nullptr;
    reachability = ComputeWaypointReachability(waypoint, blackboard.Basic(),
                                               blackboard.Calculated(),
                                               settings.polar, settings.task,
                                               planner, &reach);
  }

  double arrival;
  if (reachability != WaypointReachability::NONE)
    arrival = reach.terrain_valid ? reach.terrain : reach.straight;
  else {
    arrival = settings.task.glide.predict_wind_drift
      ? alternate.solution.altitude_difference
      : alternate.solution.pure_glide_altitude_difference;
    reachability = arrival > 0 ? WaypointReachability::REACHABLE
                               : WaypointReachability::UNREACHABLE;
  }

  const int padding = int(Layout::GetTextPadding());
  const int h = rc.GetHeight();
  const MainWindow *main = GetMainWindow();
  static const WaypointLook empty_look{};
  WaypointIconRenderer icon(blackboard.GetUISettings().map.waypoint,
                            main != nullptr && main->GetLook() != nullptr
                            ? main->GetLook()->map.waypoint : empty_look,
                            canvas, false, Angle::Zero(),
                            unsigned(std::max(h - 4 * padding, 2)));
  icon.Draw(waypoint, {rc.left + h / 2, rc.top + h / 2}, reachability);

  PixelRect text_rc = rc;
  text_rc.left = rc.left + h + padding;

  std::string first = waypoint.name;
  if (!waypoint.shortname.empty() && waypoint.shortname != waypoint.name)
    first += " (" + waypoint.shortname + ")";
  row_renderer.DrawFirstRow(canvas, text_rc, first);

  char distance[32], altitude[32], line[256];
  FormatUserDistanceSmart(alternate.solution.vector.distance, distance);
  FormatRelativeUserAltitude(arrival, altitude);
  int n = snprintf(line, sizeof(line), "%s: %s - %s: %s",
                   TranslateText("Distance"), distance,
                   TranslateText("Arrival Alt"), altitude);
  char frequency[16];
  if (n > 0 && std::size_t(n) < sizeof(line) &&
      waypoint.radio_frequency.Format(frequency, sizeof(frequency)) != nullptr)
    snprintf(line + n, sizeof(line) - n, " - %s MHz", frequency);
  row_renderer.DrawSecondRow(canvas, text_rc, line);
}

void
AlternatesListWidget::OnActivateItem(unsigned) noexcept
{
  if (details_button != nullptr && details_button->IsEnabled())
    details_button->Click();
}

void
AlternatesListWidget::OnGoto()
{
  const AlternatePoint *a = Current();
  if (a == nullptr)
    return;
  InputEvents::GotoChosenWaypoint(a->waypoint);
  dialog->SetModalResult(3);
}

void
AlternatesListWidget::OnDetails()
{
  const AlternatePoint *a = Current();
  if (a == nullptr)
    return;

  Waypoints *w = waypoints;
  if (w == nullptr && data_components != nullptr)
    w = data_components->waypoints.get();
  if (ShowWaypointDetailsDialog(w, a->waypoint, true, true))
    dialog->SetModalResult(2);
}

void
AlternatesListWidget::Tune(bool active)
{
  const AlternatePoint *a = Current();
  if (a == nullptr || !a->waypoint->radio_frequency.IsValid())
    return;

  try {
    auto &set = active ? SettingsActions::SetActiveFrequency
                       : SettingsActions::SetStandbyFrequency;
    set(GetComputerSettings(), a->waypoint->radio_frequency,
        a->waypoint->name.c_str(), true);
  } catch (...) {
    LogError(std::current_exception());
  }
}

void
ShowAlternatesListDialog(Waypoints *waypoints, unsigned slot)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr || GetTaskManager() == nullptr)
    return;

  auto widget = std::make_unique<AlternatesListWidget>(slot);
  widget->Update();

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      slot == 0 ? TranslateTextInContext("Menu", "Alternates 1")
                       : TranslateTextInContext("Menu", "Alternates 2"));
  widget->CreateButtons(dialog, waypoints);
  dialog.SetWidget(std::move(widget));
  dialog.GetButtonPanel().StartSelection(0);
  dialog.ShowModal();
}
