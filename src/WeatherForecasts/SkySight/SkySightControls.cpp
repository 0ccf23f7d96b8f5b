#include "SkySightControls.hpp"
#include "SkySightClient.hpp"
#include "Weather/OverlayKind.hpp"
#include "Weather/Selection.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/List/ListPicker.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace WeatherMapOverlay {

namespace {

constexpr std::int64_t DAY = 86400;

bool
IsSkySightPage(const PageLayout &page) noexcept
{
  return page.overlay == std::uint8_t(WeatherOverlayKind::SKYSIGHT);
}

void
FormatHourMinute(std::int64_t time, char *buffer, std::size_t size) noexcept
{
  const std::time_t t = time;
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::snprintf(buffer, size, "%02u:%02u", unsigned(tm.tm_hour),
                unsigned(tm.tm_min));
}

/** The time the page shows: its own, else the layer's selected step. */
std::int64_t
EffectiveTime(const PageLayout &page, const SkySight::Layer &layer) noexcept
{
  return page.skysight_time != 0 ? page.skysight_time
                                 : layer.selected_step_time;
}

} // namespace

std::vector<std::int64_t>
GetSkySightTimeList(const SkySight::Layer &layer)
{
  std::vector<std::int64_t> times;
  times.reserve(layer.steps.size());
  for (const auto &step : layer.steps)
    if (step.time > 0)
      times.push_back(step.time);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());

  if (SkySight::IsPfdTotLayer(layer.id)) {
    std::vector<std::int64_t> days;
    for (const auto t : times)
      if (days.empty() || days.back() / DAY != t / DAY)
        days.push_back(t);
    times = std::move(days);
  }
  return times;
}

int
FindSkySightTime(const SkySight::Layer &layer,
                 const std::vector<std::int64_t> &list,
                 std::int64_t time) noexcept
{
  const bool pfdtot = SkySight::IsPfdTotLayer(layer.id);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == time ||
        (pfdtot && time > 0 && list[i] > 0 && list[i] / DAY == time / DAY))
      return int(i);
  return -1;
}

void
FormatSkySightStepText(const SkySight::Layer &layer, std::int64_t time,
                       char *buffer, std::size_t size) noexcept
{
  const std::string text = FormatSkySightTime(time);
  const std::size_t n = SkySight::IsPfdTotLayer(layer.id) ? 10 : 31;
  CopyTruncateString(buffer, std::min(size, n + 1),
                     std::string_view{text}.substr(0, n));
}

SkySightControlsModel::~SkySightControlsModel() noexcept
{
  countdown_timer.Cancel();
}

const SkySight::Layer *
SkySightControlsModel::Resolve(const PageLayout &page) const noexcept
{
  if (client == nullptr || !IsMapLikeMain(page.main) || !IsSkySightPage(page) ||
      page.skysight_overlay.empty())
    return nullptr;
  return client->GetAPI().GetSelectedLayer(page.skysight_overlay.c_str());
}

void
SkySightControlsModel::Save(PageLayout &page)
{
  page.Normalise();
  save_pages();
}

void
SkySightControlsModel::ApplyPageChange(const PageLayout &page)
{
  if (client != nullptr)
    client->SelectForPage(page);
  SkySightTimePinned = page.skysight_time != 0;
  ApplyAndRefreshWeatherControls();
}

void
SkySightControlsModel::OnShow()
{
  if (const PageLayout *layout = get_effective_layout();
      layout != nullptr && client != nullptr)
    client->SelectForPage(*layout);
  countdown_timer.Schedule(std::chrono::seconds{1});
}

void
SkySightControlsModel::OnHide()
{
  countdown_timer.Cancel();
  countdown_shown = false;
}

bool
SkySightControlsModel::NeedsTicking(const PageLayout *page) const noexcept
{
  if (client == nullptr)
    return false;
  if (client->IsRateLimited() || client->GetRetryRemaining() > 0)
    return true;
  if (page == nullptr)
    return false;
  const auto *layer = Resolve(*page);
  return layer != nullptr && client->IsActive(layer->id) &&
    client->HasPendingLiveTiles();
}

void
SkySightControlsModel::OnCountdown() noexcept
{
  if (NeedsTicking(get_effective_layout())) {
    Notify(ControlsUpdate::REFRESH);
    countdown_shown = true;
  } else if (countdown_shown) {
    Notify(ControlsUpdate::REFRESH);
    countdown_shown = false;
  }
}

static void
FormatLiveText(const SkySightClient &client, const SkySight::Layer &layer,
               bool updating, char *buffer) noexcept
{
  std::int64_t t = client.GetNewestTileTime(layer.id);
  if (t <= 0)
    t = layer.live_time;
  if (t > 0) {
    char hm[16];
    FormatHourMinute(t, hm, sizeof(hm));
    std::snprintf(buffer, 64,
                  updating ? TranslateTextInContext("Status", "Live (%s, updating...)")
                           : TranslateTextInContext("Status", "Live (%s)"), hm);
  } else
    CopyTruncateCString(buffer, 64, updating ? TranslateTextInContext("Status", "Live (updating...)")
                                             : TranslateTextInContext("Status", "Live"));
}

void
SkySightControlsModel::FormatTimeLabel(char *buffer)
{
  buffer[0] = 0;
  if (client == nullptr)
    return;

  if (client->IsRateLimited()) {
    std::snprintf(buffer, 64, TranslateText("Download limit: retry in %u s"),
                  client->GetRateLimitRemaining());
    return;
  }
  if (const unsigned retry = client->GetRetryRemaining(); retry > 0) {
    std::snprintf(buffer, 64, TranslateText("Retry download in %u s"), retry);
    return;
  }

  const PageLayout *page = get_effective_layout();
  const SkySight::Layer *layer = page != nullptr ? Resolve(*page) : nullptr;
  if (layer == nullptr) {
    CopyTruncateCString(buffer, 64, TranslateTextInContext("Status", "No page layer"));
    return;
  }

  if (layer->IsLiveTile()) {
    FormatLiveText(*client, *layer,
                   client->IsActive(layer->id) && client->HasPendingLiveTiles(),
                   buffer);
    return;
  }

  char text[32];
  if (page->skysight_time != 0) {
    FormatSkySightStepText(*layer, page->skysight_time, text, sizeof(text));
    if (layer->FindStep(page->skysight_time) != nullptr)
      CopyTruncateCString(buffer, 64, text);
    else
      std::snprintf(buffer, 64, TranslateText("%s [no data]"), text);
    return;
  }

  const std::int64_t t = layer->selected_step_time;
  if (t > 0) {
    FormatSkySightStepText(*layer, t, text, sizeof(text));
    std::snprintf(buffer, 64, TranslateText("AUTO: %s"), text);
  } else
    CopyTruncateCString(buffer, 64, TranslateTextInContext("Status", "Auto"));
}

void
SkySightControlsModel::FormatFieldLabel(char *buffer)
{
  const PageLayout *page = get_effective_layout();
  if (page != nullptr) {
    if (const auto *layer = Resolve(*page)) {
      CopyTruncateString(buffer, 64, layer->name);
      return;
    }
    if (IsSkySightPage(*page) && !page->skysight_overlay.empty()) {
      CopyTruncateCString(buffer, 64, page->skysight_overlay.c_str());
      return;
    }
  }
  CopyTruncateCString(buffer, 64, TranslateTextInContext("Status", "No page layer"));
}

bool
SkySightControlsModel::IsTimeLabelHighlighted()
{
  const PageLayout *page = get_effective_layout();
  const SkySight::Layer *layer = page != nullptr ? Resolve(*page) : nullptr;
  if (layer == nullptr)
    return false;
  if (layer->IsLiveTile())
    return true;
  const std::int64_t t = EffectiveTime(*page, *layer);
  return t > 0 && layer->FindStep(t) != nullptr;
}

bool
SkySightControlsModel::IsTimeStepEnabled()
{
  const PageLayout *page = get_current_page();
  const SkySight::Layer *layer = page != nullptr ? Resolve(*page) : nullptr;
  return layer != nullptr && !layer->IsLiveTile() &&
    !GetSkySightTimeList(*layer).empty();
}

bool
SkySightControlsModel::IsFieldLabelHighlighted()
{
  const PageLayout *page = get_effective_layout();
  return page != nullptr && Resolve(*page) != nullptr;
}

bool
SkySightControlsModel::StepTime(int delta)
{
  PageLayout *page = get_current_page();
  if (delta == 0 || page == nullptr || !IsSkySightPage(*page))
    return false;
  const SkySight::Layer *layer = Resolve(*page);
  if (layer == nullptr || layer->IsLiveTile())
    return false;

  const auto list = GetSkySightTimeList(*layer);
  if (list.empty())
    return false;

  int position = FindSkySightTime(*layer, list, EffectiveTime(*page, *layer));
  if (position < 0)
    position = 0;
  const int next = position + delta;
  if (next < 0 || next >= int(list.size()))
    return false;

  page->skysight_time = list[next];
  Save(*page);
  ApplyPageChange(*page);
  return true;
}

bool
SkySightControlsModel::StepField(int delta)
{
  PageLayout *page = get_current_page();
  if (delta == 0 || client == nullptr || page == nullptr ||
      !IsSkySightPage(*page))
    return false;
  const auto &selection = client->GetAPI().GetSelection();
  const int n = int(selection.size());
  if (n == 0)
    return false;

  int i = 0;
  for (int k = 0; k < n; ++k)
    if (selection[k] == page->skysight_overlay.c_str()) {
      i = k;
      break;
    }
  const int next = ((i + delta) % n + n) % n;
  page->skysight_overlay = std::string_view{selection[next]}.substr(0, 63);
  Save(*page);
  ApplyPageChange(*page);
  return true;
}

bool
SkySightControlsModel::IsTimeAuto()
{
  const PageLayout *page = get_current_page();
  return page != nullptr && page->skysight_time == 0;
}

void
SkySightControlsModel::SetTimeAuto(bool value)
{
  PageLayout *page = get_current_page();
  if (page == nullptr || !IsSkySightPage(*page))
    return;

  std::int64_t t = 0;
  if (!value)
    if (const auto *layer = Resolve(*page); layer != nullptr &&
        !layer->IsLiveTile())
      t = std::max<std::int64_t>(layer->selected_step_time, 0);

  if (page->skysight_time != t) {
    page->skysight_time = t;
    Save(*page);
  }
}

void
SkySightControlsModel::ApplyAutoTime()
{
  if (const PageLayout *page = get_current_page())
    ApplyPageChange(*page);
}

int
SkySightControlsModel::GetTimeClickAction()
{
  const PageLayout *page = get_current_page();
  if (page == nullptr || Resolve(*page) == nullptr)
    return 3;
  return IsTimeStepEnabled() ? 2 : 0;
}

void
SkySightControlsModel::ShowTimePicker()
{
  ShowSkySightTimePicker();
  Notify(ControlsUpdate::APPLY);
}

void
SkySightControlsModel::RequestTimeAuto()
{
  if (IsTimeAuto())
    return;
  SetTimeAuto(true);
  Notify(ControlsUpdate::APPLY);
}

int
SkySightControlsModel::ShowFieldPicker()
{
  switch (ShowSkySightLayerPicker()) {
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
SkySightControlsModel::EnableTimeAuto()
{
  SetTimeAuto(true);
  ApplyAutoTime();
  Notify(ControlsUpdate::APPLY);
}

int
SkySightControlsModel::ShowSkySightTimePicker()
{
  PageLayout *page = get_current_page();
  if (page == nullptr || !IsSkySightPage(*page))
    return 0;
  const SkySight::Layer *layer = Resolve(*page);
  if (layer == nullptr || layer->IsLiveTile())
    return 0;
  const auto list = GetSkySightTimeList(*layer);
  if (list.empty())
    return 0;

  /* the ids are the list index + 1; 0 is "Auto" */
  DataFieldEnum df;
  df.AddChoice(0, "auto", TranslateTextInContext("Weather control", "Auto"));
  for (unsigned i = 0; i < list.size(); ++i) {
    char text[32];
    FormatSkySightStepText(*layer, list[i], text, sizeof(text));
    df.AddChoice(i + 1, text, text);
  }
  if (page->skysight_time == 0)
    df.SetValue(0u);
  else {
    const int position = FindSkySightTime(*layer, list, page->skysight_time);
    df.SetValue(unsigned(std::max(position, 0) + 1));
  }

  if (!ComboPickerForDataField(TranslateText("SkySight Time"), df, nullptr))
    return 0;

  const unsigned id = df.GetValue();
  page->skysight_time = id == 0 || id > list.size() ? 0 : list[id - 1];
  Save(*page);
  ApplyPageChange(*page);
  return 1;
}

int
SkySightControlsModel::ShowSkySightLayerPicker()
{
  PageLayout *page = get_current_page();
  if (page == nullptr || !IsSkySightPage(*page))
    return 0;
  if (client == nullptr || client->GetSelectedCount() == 0)
    return 2;

  auto &api = client->GetAPI();
  const auto selection = api.GetSelection();
  DataFieldEnum df;
  unsigned selected = 0;
  for (unsigned i = 0; i < selection.size(); ++i) {
    const auto *layer = api.FindLayer(selection[i]);
    const char *name = layer != nullptr ? layer->name.c_str()
                                        : selection[i].c_str();
    df.AddChoice(i, selection[i].c_str(), name);
    if (selection[i] == page->skysight_overlay.c_str())
      selected = i;
  }
  df.SetValue(selected);

  bool extra = false;
  if (!ComboPickerForDataField(TranslateText("SkySight Layer"), df, nullptr,
                               TranslateTextInContext("Button", "Setup"),
                               &extra))
    return extra ? 2 : 0;

  const unsigned i = df.GetValue();
  if (i >= selection.size())
    return 0;
  if (selection[i] != page->skysight_overlay.c_str())
    page->skysight_overlay = std::string_view{selection[i]}.substr(0, 63);
  Save(*page);
  ApplyPageChange(*page);
  return 1;
}

} // namespace WeatherMapOverlay
