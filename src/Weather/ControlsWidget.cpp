#include "ControlsWidget.hpp"
#include "OverlayKind.hpp"
#include "Selection.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Forms/Controls/Button.hpp"

#include <cstring>
#include <string_view>

namespace WeatherMapOverlay {

ControlsWidget::ControlsWidget(std::unique_ptr<ControlsModel> _model) noexcept
  :CursorBarWidget(2,
                   [this](unsigned row, int direction) {
                     if (row == 0)
                       StepTimeBy(direction);
                     else
                       StepFieldBy(direction);
                   },
                   [this](unsigned row) {
                     if (row == 0)
                       OnTimeLabel();
                     else
                       OnFieldLabel();
                   }),
   model(std::move(_model))
{
  model->SetChangeCallback([this](ControlsUpdate u) { OnModelUpdate(u); });
}

ControlsWidget::~ControlsWidget() noexcept
{
  Unregister();
  model->SetChangeCallback({});
}

void
ControlsWidget::UpdateLabels() noexcept
{
  if (!IsDefined())
    return;

  char buffer[64];
  buffer[0] = 0;
  model->FormatTimeLabel(buffer);
  buffer[63] = 0;
  SetLabelText(0, buffer);
  SetLabelEnabled(0, model->IsTimeLabelHighlighted());

  const bool step = model->IsTimeStepEnabled();
  GetBar().GetPreviousButton(0).SetEnabled(step);
  GetBar().GetNextButton(0).SetEnabled(step);

  buffer[0] = 0;
  model->FormatFieldLabel(buffer);
  buffer[63] = 0;
  SetLabelText(1, buffer);
  SetLabelEnabled(1, model->IsFieldLabelHighlighted());
}

void
ControlsWidget::ApplyChange()
{
  UpdateLabels();
  model->OnSelectionChanged();
  ApplyWeatherOverlaySelection(true);
}

void
ControlsWidget::OnModelUpdate(ControlsUpdate u)
{
  switch (u) {
  case ControlsUpdate::REFRESH:
    UpdateLabels();
    ApplyWeatherOverlaySelection(false);
    break;
  case ControlsUpdate::APPLY:
    ApplyChange();
    break;
  }
}

void
ControlsWidget::StepTimeBy(int delta)
{
  if (model->StepTime(delta))
    ApplyChange();
  else
    UpdateLabels();
}

void
ControlsWidget::StepFieldBy(int delta)
{
  if (model->StepField(delta))
    ApplyChange();
  else
    UpdateLabels();
}

void
ControlsWidget::OnTimeLabel()
{
  switch (model->GetTimeClickAction()) {
  case 1:
    if (!model->IsTimeAuto())
      model->RequestTimeAuto();
    break;
  case 2:
    model->ShowTimePicker();
    UpdateLabels();
    break;
  case 3:
    ShowWeatherSetupForPage();
    break;
  default:
    break;
  }
}

void
ControlsWidget::OnFieldLabel()
{
  if (model->GetFieldClickAction() == 1)
    PickField();
}

void
ControlsWidget::PickField()
{
  if (model->ShowFieldPicker() == 1)
    ShowWeatherSetupForPage();
  else
    ApplyChange();
}

static void
ToggleTimeAuto(ControlsWidget &w, ControlsModel &m)
{
  if (m.IsTimeAuto()) {
    m.SetTimeAuto(false);
    w.UpdateLabels();
  } else
    m.EnableTimeAuto();
}

void
ControlsWidget::ExecuteCommand(const char *argument)
{
  ControlsModel &m = *model;
  switch (ParseWeatherOverlayCommand(argument)) {
  case 1:
    OnTimeLabel();
    break;
  case 2:
    StepTimeBy(1);
    break;
  case 3:
    StepTimeBy(-1);
    break;
  case 4:
    StepFieldBy(1);
    break;
  case 5:
    StepFieldBy(-1);
    break;
  case 6:
    PickField();
    break;
  case 7:
    ShowWeatherSetupForPage();
    break;
  case 8:
    ToggleTimeAuto(*this, m);
    break;
  case 9:
    m.EnableTimeAuto();
    break;
  case 10:
    m.SetTimeAuto(false);
    UpdateLabels();
    break;
  case 11:
    AddStatusMessage(m.IsTimeAuto() ? TranslateText("Auto. weather time on")
                      : TranslateText("Auto. weather time off"));
    break;
  case 12:
    if (m.HasFieldAuto()) {
      m.SetFieldAuto(!m.IsFieldAuto());
      if (m.IsFieldAuto())
        m.ApplyAutoField();
      ApplyChange();
    } else
      ToggleTimeAuto(*this, m);
    break;
  case 13:
    if (m.HasFieldAuto()) {
      m.SetFieldAuto(true);
      m.ApplyAutoField();
      ApplyChange();
    }
    break;
  case 14:
    if (m.HasFieldAuto()) {
      m.SetFieldAuto(false);
      UpdateLabels();
    }
    break;
  case 15:
    if (m.HasFieldAuto())
      AddStatusMessage(m.IsFieldAuto() ? TranslateText("Auto. weather altitude on")
                        : TranslateText("Auto. weather altitude off"));
    break;
  default:
    break;
  }
}

void
ControlsWidget::Register() noexcept
{
  UIBlackboard *b = get_ui_blackboard();
  BlackboardListener *l = this;
  if (b == blackboard && l == listener)
    return;
  Unregister();
  if (b == nullptr)
    return;
  b->AddListener(*l);
  blackboard = b;
  listener = l;
}

void
ControlsWidget::Unregister() noexcept
{
  if (blackboard != nullptr && listener != nullptr)
    blackboard->RemoveListener(*listener);
  blackboard = nullptr;
  listener = nullptr;
}

void
ControlsWidget::Show(const PixelRect &rc)
{
  model->OnShow();
  CursorBarWidget::Show(rc);
  UpdateLabels();
  Register();
}

void
ControlsWidget::Hide() noexcept
{
  model->OnHide();
  Unregister();
  CursorBarWidget::Hide();
}

void
ControlsWidget::Unprepare() noexcept
{
  model->OnHide();
  Unregister();
  CursorBarWidget::Unprepare();
}

void
ControlsWidget::OnGPSUpdate(const MoreData &basic)
{
  model->OnGPSUpdate(basic);
}

int
ParseWeatherOverlayCommand(const char *argument) noexcept
{
  if (argument == nullptr)
    return 0;

  struct Command {
    const char *text;
    int number;
  };
  static constexpr Command commands[] = {
    {"time picker", 1},
    {"time +", 2},
    {"time -", 3},
    {"altitude +", 4}, {"field +", 4}, {"level +", 4},
    {"altitude -", 5}, {"field -", 5}, {"level -", 5},
    {"field picker", 6}, {"layer picker", 6}, {"level picker", 6},
    {"setup", 7},
    {"time auto toggle", 8},
    {"time auto on", 9},
    {"time auto off", 10},
    {"time auto show", 11},
    {"altitude auto toggle", 12}, {"field auto toggle", 12},
    {"level auto toggle", 12},
    {"altitude auto on", 13}, {"field auto on", 13}, {"level auto on", 13},
    {"altitude auto off", 14}, {"field auto off", 14},
    {"level auto off", 14},
    {"altitude auto show", 15}, {"field auto show", 15},
    {"level auto show", 15},
  };

  const std::string_view a{argument};
  for (const auto &c : commands)
    if (a == c.text)
      return c.number;
  return 0;
}

void
ShowWeatherSetupForPage()
{
  const PageLayout *layout = get_effective_layout();
  const char *tab = nullptr;
  switch (layout != nullptr ? layout->overlay : 0) {
  case 1: tab = "rasp"; break;
  case 2: tab = "edl"; break;
  case 3: tab = "xctherm"; break;
  case 4: tab = "skysight"; break;
  case 6: tab = "overlay"; break;
  default: break;
  }
  show_weather_dialog(tab);
}

} // namespace WeatherMapOverlay

void
HandleWeatherOverlayEvent(const char *argument)
{
  using namespace WeatherMapOverlay;
  if (argument == nullptr || *argument == 0)
    return;
  auto *w = dynamic_cast<ControlsWidget *>(get_bottom_widget());
  if (w == nullptr)
    return;
  const PageLayout *layout = get_effective_layout();
  if (layout == nullptr || !IsMapLikeMain(layout->main) ||
      !IsForecastOverlay(layout->overlay))
    return;
  w->ExecuteCommand(argument);
}

void
ApplyWeatherOverlaySelection(bool redraw)
{
  WeatherMapOverlay::apply_selection(redraw);
}

void
RefreshWeatherControls()
{
  using namespace WeatherMapOverlay;
  if (auto *w = dynamic_cast<ControlsWidget *>(get_bottom_widget()))
    w->UpdateLabels();
}

void
ApplyAndRefreshWeatherControls()
{
  ApplyWeatherOverlaySelection(true);
  RefreshWeatherControls();
}
