#include "OverlayRegistry.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Forms/Widget/Widget.hpp"

#include <array>

namespace WeatherMapOverlay {

namespace {

constexpr std::size_t N_KINDS = MAX_WEATHER_OVERLAY_KIND + 1;

struct Entry {
  ModelFactory model;
  TitlePart title;
  DialogTab tab;
  PageApply apply;
};

std::array<Entry, N_KINDS> &
Registry() noexcept
{
  static std::array<Entry, N_KINDS> registry;
  return registry;
}

Entry *
Find(std::uint8_t kind) noexcept
{
  return kind < N_KINDS ? &Registry()[kind] : nullptr;
}

} // namespace

void
RegisterControlsModel(WeatherOverlayKind kind, ModelFactory factory) noexcept
{
  if (auto *e = Find(std::uint8_t(kind)))
    e->model = std::move(factory);
}

void
RegisterTitlePart(WeatherOverlayKind kind, TitlePart part) noexcept
{
  if (auto *e = Find(std::uint8_t(kind)))
    e->title = std::move(part);
}

void
RegisterDialogTab(WeatherOverlayKind kind, DialogTab tab) noexcept
{
  if (auto *e = Find(std::uint8_t(kind)))
    e->tab = std::move(tab);
}

void
RegisterPageApply(WeatherOverlayKind kind, PageApply apply) noexcept
{
  if (auto *e = Find(std::uint8_t(kind)))
    e->apply = std::move(apply);
}

void
ApplyPageWeather(const PageLayout &layout)
{
  for (const auto &e : Registry())
    if (e.apply)
      e.apply(layout);
}

const DialogTab *
FindDialogTab(WeatherOverlayKind kind) noexcept
{
  const auto *e = Find(std::uint8_t(kind));
  return e != nullptr && e->tab.create ? &e->tab : nullptr;
}

void
ClearRegistry() noexcept
{
  for (auto &e : Registry())
    e = Entry{};
}

std::unique_ptr<ControlsModel>
CreateControlsModel(const PageLayout &layout)
{
  if (!IsForecastOverlay(layout.overlay))
    return nullptr;
  const auto *e = Find(layout.overlay);
  return e->model ? e->model(layout) : nullptr;
}

void
AppendWeatherOverlayTitle(const PageLayout &layout, std::string &title)
{
  const auto *e = Find(layout.overlay);
  if (e == nullptr)
    return;
  if (e->title) {
    e->title(layout, title);
    return;
  }

  switch (WeatherOverlayKind(layout.overlay)) {
  case WeatherOverlayKind::NONE:
    break;
  case WeatherOverlayKind::RASP:
    title += ", RASP";
    break;
  case WeatherOverlayKind::EDL:
    title += ", EDL";
    break;
  case WeatherOverlayKind::XCTHERM:
    title += ", XC Therm";
    break;
  case WeatherOverlayKind::SKYSIGHT:
    title += " | SkySight";
    break;
  case WeatherOverlayKind::RAIN_RADAR:
    title += ", ";
    title += TranslateText("Radar");
    break;
  case WeatherOverlayKind::SATELLITE:
    title += ", ";
    title += TranslateText("Satellite");
    break;
  }
}

} // namespace WeatherMapOverlay
