#include "FrequencyCardDialog.hpp"
#include "FrequencyList.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "InfoBoxes/Panels/OffsetButtonsWidget.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <string>

namespace {

std::string
FormatMegaHertz(RadioFrequency frequency)
{
  char buffer[16];
  if (frequency.Format(buffer, sizeof(buffer)) == nullptr)
    return {};
  return std::string{buffer} + " MHz";
}

class FrequencyListWidget final : public ListWidget {
  const std::vector<FrequencyStation> stations;
  const bool comments;

  TextRowRenderer one_line;
  TwoTextRowsRenderer two_lines;

  Button *standby_button = nullptr;

public:
  explicit FrequencyListWidget(std::vector<FrequencyStation> &&_stations) noexcept
    :stations(std::move(_stations)),
     comments(std::any_of(stations.begin(), stations.end(),
                          [](const FrequencyStation &s) {
                            return !s.comment.empty();
                          })) {}

  void CreateButtons(WidgetDialog &dialog) {
    standby_button = &dialog.AddButton(TranslateText("Set Standby Frequency"),
                                       [this, &dialog]{
      Tune(false);
      dialog.SetModalResult(3);
    });
    dialog.AddButton(TranslateText("Set Active Frequency"), [this, &dialog]{
      Tune(true);
      dialog.SetModalResult(3);
    });
    dialog.AddButton(TranslateText("Close"), 3);
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    const unsigned row_height = comments
      ? two_lines.CalculateLayout(look.text_font, look.small_font)
      : one_line.CalculateLayout(look.text_font);
    CreateList(parent, look, rc, row_height).SetLength(stations.size());
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned i) noexcept override {
    if (i >= stations.size())
      return;
    const FrequencyStation &station = stations[i];
    const std::string frequency = FormatMegaHertz(station.frequency);

    if (comments) {
      two_lines.DrawFirstRow(canvas, rc, station.name);
      two_lines.DrawRightFirstRow(canvas, rc, frequency);
      if (!station.comment.empty())
        two_lines.DrawSecondRow(canvas, rc, station.comment);
    } else {
      const int right = one_line.DrawRightColumn(canvas, rc, frequency);
      PixelRect left = rc;
      left.right = right;
      one_line.DrawTextRow(canvas, left, station.name);
    }
  }

  bool CanActivateItem(unsigned i) const noexcept override {
    return i < stations.size();
  }

  void OnActivateItem(unsigned) noexcept override {
    if (standby_button != nullptr)
      standby_button->Click();
  }

private:
  void Tune(bool active) noexcept {
    if (!IsDefined())
      return;
    const unsigned i = GetList().GetCursorIndex();
    if (i >= stations.size())
      return;

    const FrequencyStation &station = stations[i];
    try {
      auto &set = active ? SettingsActions::SetActiveFrequency
                         : SettingsActions::SetStandbyFrequency;
      set(GetComputerSettings(), station.frequency, station.name.c_str(),
          true);
    } catch (...) {
      LogError(std::current_exception());
    }
  }
};

void
Offset(bool active, ComputerSettings &settings, double khz, bool send)
{
  RadioFrequency frequency = active ? settings.radio.active_frequency
                                    : settings.radio.standby_frequency;
  if (!frequency.IsValid() || !frequency.Offset(khz))
    return;

  auto &set = active ? SettingsActions::SetActiveFrequency
                     : SettingsActions::SetStandbyFrequency;
  set(settings, frequency, nullptr, send);
}

class RadioOffsetButtons final : public OffsetButtonsWidget {
  const bool active;

public:
  RadioOffsetButtons(const ButtonLook &look, bool _active)
    :OffsetButtonsWidget(look, "%.0f kHz", {-1000, -5, 5, 1000}),
     active(_active) {}

protected:
  void OnOffset(double offset) noexcept override {
    try {
      Offset(active, GetComputerSettings(), offset, true);
    } catch (...) {
      LogError(std::current_exception());
    }
  }
};

} // namespace

void
OffsetActiveFrequency(ComputerSettings &settings, double khz, bool send)
{
  Offset(true, settings, khz, send);
}

void
OffsetStandbyFrequency(ComputerSettings &settings, double khz, bool send)
{
  Offset(false, settings, khz, send);
}

std::unique_ptr<Widget>
CreateRadioOffsetButtons(bool active)
{
  return std::make_unique<RadioOffsetButtons>(UIGlobals::GetDialogLook().button,
                                              active);
}

void
ShowFrequencyListDialog()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  std::string error;
  auto stations =
    LoadFrequencyList(Profile::GetPath("FrequenciesFile"), &error);
  if (stations.empty()) {
    /* a list that is there but unreadable is not "none loaded" */
    show_message_box(error.empty()
                     ? TranslateText("No frequency list is loaded.  Select one under System > Site Files > Radio frequencies.")
                     : error.c_str(),
                     TranslateText("Frequency Card"),
                     error.empty() ? MB_OK : MB_OK | MB_ICONERROR);
    return;
  }

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Frequency Card"));
  auto widget = std::make_unique<FrequencyListWidget>(std::move(stations));
  widget->CreateButtons(dialog);
  dialog.SetWidget(std::move(widget));
  dialog.GetButtonPanel().StartSelection(0);
  dialog.ShowModal();
}
