#include "AirspaceWarningsDialog.hpp"
#include "TryAcknowledge.hpp"
#include "AirspaceDetailsDialog.hpp"
#include "AirspaceWarningTexts.hpp"
#include "DialogsCommon/AirspacePreview.hpp"
#include "DialogsCommon/AirspaceStatusLabel.hpp"
#include "DialogsCommon/AirspaceTexts.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/Timer.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

#include <SDL_keycode.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

void
AirspaceWarningListModel::Refresh()
{
  {
    const ProtectedAirspaceWarningManager::Lease lease(manager);
    list.assign(lease->begin(), lease->end());
  }

  if (list.empty()) {
    selected.reset();
    cursor = 0;
    return;
  }

  if (selected != nullptr) {
    const auto i = std::find_if(list.begin(), list.end(), [this](const auto &w) {
      return w.GetAirspacePtr() == selected;
    });
    if (i != list.end()) {
      cursor = unsigned(i - list.begin());
      return;
    }
  }

  cursor = std::min(cursor, unsigned(list.size()) - 1);
  selected = list[cursor].GetAirspacePtr();
}

void
AirspaceWarningListModel::Select(unsigned i) noexcept
{
  cursor = i;
  if (i < list.size())
    selected = list[i].GetAirspacePtr();
  else
    selected.reset();
}

AirspaceWarningListModel::Buttons
AirspaceWarningListModel::GetButtons(const AirspaceWarningConfig &config) const
{
  Buttons b;
  if (selected == nullptr)
    return b;

  {
    /* the flags are only read: the shared lock is enough */
    const ProtectedAirspaceWarningManager::Lease lease(manager);
    if (const AirspaceWarning *w = lease->FindWarning(*selected)) {
      b.ack = w->IsUnacknowledged();
      b.ack_day = !w->GetAckDay();
      b.enable = !w->IsUnacknowledged();
      b.clearance = !w->GetClearance() &&
        IsAirspaceClearanceAllowed(*selected, config);
      b.revoke = w->GetClearance();
    }
  }

  b.radio = selected->GetRadioFrequency().IsValid();
  b.details = true;
  return b;
}

bool
AirspaceWarningListModel::NothingToAcknowledge() const
{
  const ProtectedAirspaceWarningManager::Lease lease(manager);
  return std::none_of(lease->begin(), lease->end(), [](const auto &w) {
    return w.IsActiveUnacknowledged();
  });
}

bool
AirspaceWarningListModel::Acknowledge() noexcept
{
  if (selected == nullptr)
    return false;
  manager.Acknowledge(selected);
  return true;
}

bool
AirspaceWarningListModel::AcknowledgeDay() noexcept
{
  if (selected == nullptr)
    return false;
  return TryAcknowledge(N_("Failed to acknowledge airspace warning for day"), [this]{
    manager.AcknowledgeDay(selected, true);
  });
}

bool
AirspaceWarningListModel::Enable() noexcept
{
  if (selected == nullptr)
    return false;
  return TryAcknowledge(N_("Failed to re-enable airspace warning"), [this]{
    manager.AcknowledgeDay(selected, false);
    manager.AcknowledgeInside(selected, false);
    manager.AcknowledgeWarning(selected, false);
  });
}

bool
AirspaceWarningListModel::SetClearance(bool set) noexcept
{
  if (selected == nullptr)
    return false;
  return SetAirspaceClearance(manager, selected, set);
}

bool
AirspaceWarningListModel::Radio() noexcept
{
  if (selected == nullptr)
    return false;
  const RadioFrequency f = selected->GetRadioFrequency();
  if (!f.IsValid())
    return false;
  const std::string &name = selected->GetName();
  SettingsActions::SetActiveFrequency(GetComputerSettings(), f,
                                      name.empty() ? nullptr : name.c_str(),
                                      true);
  return true;
}

namespace {

class AirspaceWarningListWidget final : public ListWidget {
  AirspaceWarningListModel model;
  bool auto_close;
  WidgetDialog *dialog = nullptr;
  Button *buttons[7]{};
  TwoTextRowsRenderer row_renderer;
  UI::PeriodicTimer update_list_timer{[this]{ UpdateList(); }};

public:
  AirspaceWarningListWidget(ProtectedAirspaceWarningManager &manager,
                            bool _auto_close) noexcept
    :model(manager), auto_close(_auto_close) {}

  void CreateButtons(WidgetDialog &_dialog) {
    dialog = &_dialog;
    static constexpr const char *captions[] = {
      N_("ACK"), N_("Ack Day"), N_("Enable"), N_("Clearance"),
      N_("Revoke Clearance"), N_("Radio"), N_("Details"),
    };
    for (unsigned i = 0; i < 7; ++i)
      buttons[i] = &dialog->AddButton(TranslateText(captions[i]),
                                      [this, i]{ OnButton(i); });
  }

  void UpdateList() {
    model.Refresh();
    if (!IsDefined())
      return;
    ListControl &list = GetList();
    list.SetLength(model.GetLength());
    if (!model.GetList().empty())
      list.SetCursorIndex(model.GetCursor());
    list.Invalidate();
    UpdateButtons();
    AutoCloseCheck();
  }

  void UpdateButtons() {
    const auto b = model.GetButtons(GetComputerSettings().airspace);
    const bool states[] = {b.ack, b.ack_day, b.enable, b.clearance, b.revoke,
                           b.radio, b.details};
    for (unsigned i = 0; i < 7; ++i)
      if (buttons[i] != nullptr)
        buttons[i]->SetEnabled(states[i]);
  }

  void AutoCloseCheck() {
    if (auto_close && dialog != nullptr && model.NothingToAcknowledge()) {
      dialog->Hide();
      dialog->SetModalResult(2);
    }
  }

  void OnButton(unsigned i) {
    switch (i) {
    case 0:
      if (model.Acknowledge()) {
        UpdateList();
        AutoCloseCheck();
      }
      break;
    case 1:
      if (model.AcknowledgeDay()) {
        UpdateList();
        AutoCloseCheck();
      }
      break;
    case 2:
      if (model.Enable())
        UpdateList();
      break;
    case 3:
    case 4:
      if (model.SetClearance(i == 3))
        UpdateList();
      break;
    case 5:
      model.Radio();
      break;
    case 6:
      Details();
      break;
    }
  }

  void Details() {
    const ConstAirspacePtr airspace = model.GetSelected();
    if (airspace == nullptr)
      return;
    try {
      ShowAirspaceDetailsDialog(airspace, &model.GetManager());
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "Failed to open airspace details");
      AddStatusMessage(TranslateText("Failed to open airspace details"));
    }
  }

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    CreateList(parent, look, rc,
               row_renderer.CalculateLayout(look.text_font, look.text_font));
  }

  void Show(const PixelRect &rc) override {
    ListWidget::Show(rc);
    UpdateList();
    update_list_timer.Schedule(std::chrono::milliseconds{500});
  }

  void Hide() noexcept override {
    update_list_timer.Cancel();
    ListWidget::Hide();
  }

  bool KeyPress(unsigned key_code) noexcept override {
    if (key_code == SDLK_UP && dialog != nullptr && !GetList().HasFocus()) {
      GetList().SetFocus();
      return true;
    }
    return ListWidget::KeyPress(key_code);
  }

  /* ListCursorHandler */
  void OnCursorMoved(unsigned index) noexcept override {
    model.Select(index);
    UpdateButtons();
  }

  bool CanActivateItem(unsigned) const noexcept override { return true; }

  void OnActivateItem(unsigned) noexcept override {
    Details();
  }

  /* ListItemRenderer */
  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;
};

void
AirspaceWarningListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                                       unsigned index) noexcept
{
  const auto &list = model.GetList();
  if (index == 0 && list.empty()) {
    row_renderer.DrawFirstRow(canvas, rc, TranslateText("No Warnings"));
    return;
  }
  if (index >= list.size())
    return;

  const AirspaceWarning &w = list[index];
  const AbstractAirspace &airspace = w.GetAirspace();
  const int padding = int(Layout::GetTextPadding());
  const int h = rc.GetHeight();

  const MainWindow *main = GetMainWindow();
  if (main != nullptr && main->GetLook() != nullptr)
    AirspacePreview::Draw(canvas, airspace, {rc.left + h / 2, rc.top + h / 2},
                          unsigned(std::max(1, h / 2 - padding)),
                          GetUISettings().map.airspace,
                          main->GetLook()->map.airspace);

  const Font &font = UIGlobals::GetDialogLook().text_font;
  const int status_width = int(GetAirspaceStatusLabelWidth(font));
  const int altitude_width = int(font.TextSize("1888 m AGL").width);

  if (w.GetClearance() || w.IsCovered()) {
    if (canvas.GetTextColor() != COLOR_WHITE)
      canvas.SetTextColor(Color(0, 128, 0));
  } else if (!w.IsActiveUnacknowledged())
    canvas.SetTextColor(Color(128, 128, 128));

  PixelRect altitude_rc = rc;
  altitude_rc.right = rc.right - status_width;
  char top[64], base[64];
  FormatAirspaceAltitude(top, sizeof(top), airspace.GetTop());
  FormatAirspaceAltitude(base, sizeof(base), airspace.GetBase());
  row_renderer.DrawRightFirstRow(canvas, altitude_rc, top);
  row_renderer.DrawRightSecondRow(canvas, altitude_rc, base);

  PixelRect text_rc = rc;
  text_rc.left = rc.left + h + padding;
  text_rc.right = altitude_rc.right - altitude_width - 2 * padding;

  const std::string first = TruncateUtf8(
    fmt::format("{} {}", airspace.GetName(), GetAirspaceKindText(airspace)), 127);
  row_renderer.DrawFirstRow(canvas, text_rc, first);

  const auto &solution = w.GetSolution();
  if (AirspaceWarning::IsPredicted(w.GetState()) &&
      solution.elapsed_time >= 0) {
    std::string second;
    char buffer[64];
    snprintf(buffer, sizeof(buffer), TranslateText("%d secs"),
             int(solution.elapsed_time));
    second = buffer;
    if (solution.distance > 0) {
      snprintf(buffer, sizeof(buffer), TranslateText(" dist %d m"),
               int(solution.distance));
      second += buffer;
    } else {
      second += TranslateText(" vertical ");
      FormatRelativeUserAltitude(solution.altitude -
                                 GetUIBlackboard().Basic().nav_altitude,
                                 buffer, true);
      second += buffer;
    }
    row_renderer.DrawSecondRow(canvas, text_rc, second);
  }

  DrawAirspaceStatusLabel(canvas, font,
                          {rc.right - status_width, rc.top, rc.right, rc.bottom},
                          GetAirspaceWarningStatusKind(w));
}

WidgetDialog *open_dialog = nullptr;

} // namespace

bool
IsAirspaceWarningsDialogOpen() noexcept
{
  return open_dialog != nullptr;
}

void
ShowAirspaceWarningsDialog(ProtectedAirspaceWarningManager &manager,
                           bool auto_close)
{
  if (open_dialog != nullptr)
    return;

  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  auto widget = std::make_unique<AirspaceWarningListWidget>(manager, auto_close);
  AirspaceWarningListWidget &list = *widget;
  WidgetDialog dialog(WidgetDialog::Auto{}, *parent,
                      UIGlobals::GetDialogLook(),
                      TranslateText("Airspace Warnings"));
  list.CreateButtons(dialog);
  dialog.AddButton(TranslateText("Close"), 2);
  dialog.SetWidget(std::move(widget));

  struct Forget {
    ~Forget() { open_dialog = nullptr; }
  } forget;
  open_dialog = &dialog;
  dialog.ShowModal();
}
