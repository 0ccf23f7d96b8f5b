#include "RaspControls.hpp"
#include "RaspSelection.hpp"
#include "RaspMap.hpp"
#include "RaspStore.hpp"
#include "RaspSettingsPanel.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "Weather/Selection.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"

namespace WeatherMapOverlay {

using namespace RaspSelection;

void
RaspControlsModel::OnShow()
{
  if (const PageLayout *layout = get_effective_layout();
      layout != nullptr && layout->overlay == PageLayout::OVERLAY_RASP)
    GetRaspSelection().field = GetPageField(*layout);
  current_slot = -1;
}

void
RaspControlsModel::FormatTimeLabel(char *buffer)
{
  if (!HasTimeChoice()) {
    buffer[0] = 0;
    return;
  }
  RaspSelection::FormatTimeLabel(buffer);
}

void
RaspControlsModel::FormatFieldLabel(char *buffer)
{
  if (!HasField()) {
    CopyTruncateCString(buffer, 64,
                        TranslateTextInContext("Weather control", "No layer"));
    return;
  }
  CopyTruncateCString(buffer, 64,
                      GetMapRaspStore()->GetDisplayName(GetFieldIndex()));
}

bool
RaspControlsModel::IsTimeLabelHighlighted()
{
  return HasTimeChoice() &&
    IsCurrentTimeAvailable(GetRaspSelection().time_auto);
}

bool
RaspControlsModel::IsTimeStepEnabled()
{
  return HasTimeChoice();
}

bool
RaspControlsModel::IsFieldLabelHighlighted()
{
  return HasField();
}

bool
RaspControlsModel::StepTime(int delta)
{
  return HasTimeChoice() && StepTimeSlots(delta);
}

bool
RaspControlsModel::StepField(int delta)
{
  return StepFieldIndex(delta);
}

bool
RaspControlsModel::IsTimeAuto()
{
  return GetRaspSelection().time_auto;
}

void
RaspControlsModel::SetTimeAuto(bool value)
{
  GetRaspSelection().time_auto = value;
}

void
RaspControlsModel::ApplyAutoTime()
{
  ClearTime();
  current_slot = -1;
}

int
RaspControlsModel::GetTimeClickAction()
{
  if (!HasField())
    return 3;
  return HasTimeChoice() ? 2 : 0;
}

void
RaspControlsModel::ShowTimePicker()
{
  ShowPageTimePicker();
  Notify(ControlsUpdate::APPLY);
}

void
RaspControlsModel::RequestTimeAuto()
{
  if (!IsTimeAuto())
    EnableTimeAuto();
}

int
RaspControlsModel::ShowFieldPicker()
{
  if (!HasField())
    return 1;
  switch (ShowLayerPicker(true)) {
  case 1:
    Notify(ControlsUpdate::APPLY);
    return 0;
  case 2:
    return 1;
  default:
    return 0;
  }
}

void
RaspControlsModel::OnGPSUpdate(const MoreData &basic)
{
  if (!IsTimeAuto())
    return;

  Notify(ControlsUpdate::REFRESH);
  CheckAutoSlot();

  const BrokenTime t = GetRaspTimeOf(basic, get_utc_offset_minutes());
  if (!t.IsPlausible())
    return;
  const int slot = int(RaspSlotOf(t));
  if (slot != current_slot) {
    current_slot = slot;
    ApplyWeatherOverlaySelection(true);
  }
}

void
RaspControlsModel::EnableTimeAuto()
{
  EnableAutoTime();
  Notify(ControlsUpdate::APPLY);
}

} // namespace WeatherMapOverlay

void
RegisterRaspOverlay() noexcept
{
  using namespace WeatherMapOverlay;
  RegisterControlsModel(WeatherOverlayKind::RASP, [](const PageLayout &) {
    return std::make_unique<RaspControlsModel>();
  });
  /* the weather dialog's "rasp" tab is the settings page */
  RegisterDialogTab(WeatherOverlayKind::RASP,
                    {"rasp", "RASP", [] { return CreateRaspSettingsPanel(); },
                     nullptr, nullptr});

  /* a RASP page brings its field and time */
  RegisterPageApply(WeatherOverlayKind::RASP, [](const PageLayout &layout) {
    if (!IsMapLikeMain(layout.main) ||
        layout.overlay != PageLayout::OVERLAY_RASP)
      return;
    auto &s = GetRaspSelection();
    s.field = layout.rasp_field;
    s.time_auto = layout.rasp_time == -1;
    s.time = s.time_auto ? BrokenTime::Invalid()
                         : RaspTimeOfMinutes(layout.rasp_time);
    s.touched = false;
  });
  RegisterTitlePart(WeatherOverlayKind::RASP,
                    [](const PageLayout &layout, std::string &title) {
                      title += ", RASP";
                      const auto store = GetMapRaspStore();
                      if (store != nullptr && layout.rasp_field >= 0 &&
                          unsigned(layout.rasp_field) < store->GetItemCount()) {
                        title += ' ';
                        title += store->GetDisplayName(layout.rasp_field);
                      }
                    });
}
