#include "PageEditor.hpp"
#include "OverlayKind.hpp"
#include "Selection.hpp"
#include "Forms/Controls/Button.hpp"

using namespace WeatherMapOverlay;

void
SetWeatherOverlay(PageLayout &layout, std::uint8_t kind, int rasp_field,
                  std::string_view skysight_layer) noexcept
{
  if (!layout.valid)
    layout.SetDefaults();
  if (!IsMapLikeMain(layout.main))
    layout.main = 0;

  layout.overlay = kind;
  layout.bottom = 2;
  layout.rasp_field = kind == PageLayout::OVERLAY_RASP ? rasp_field : -1;
  if (kind != PageLayout::OVERLAY_RASP)
    layout.rasp_time = -1;
  if (kind != PageLayout::OVERLAY_EDL) {
    layout.edl_time = -1;
    layout.edl_isobar = 0;
  }
  if (kind != PageLayout::OVERLAY_XCTHERM)
    layout.xctherm_layer = layout.xctherm_time = -1;
  if (kind == PageLayout::OVERLAY_SKYSIGHT)
    layout.skysight_overlay = skysight_layer.substr(0, 63);
  else
    layout.skysight_overlay.clear();
  layout.skysight_time = 0;
  layout.Normalise();
}

void
CopyWeatherFields(PageLayout &to, const PageLayout &from) noexcept
{
  switch (WeatherOverlayKind(from.overlay)) {
  case WeatherOverlayKind::RASP:
    to.rasp_field = from.rasp_field;
    to.rasp_time = from.rasp_time;
    break;
  case WeatherOverlayKind::EDL:
    to.edl_time = from.edl_time;
    to.edl_isobar = from.edl_isobar;
    break;
  case WeatherOverlayKind::XCTHERM:
    to.xctherm_layer = from.xctherm_layer;
    to.xctherm_time = from.xctherm_time;
    break;
  case WeatherOverlayKind::SKYSIGHT:
    to.skysight_overlay = from.skysight_overlay;
    to.skysight_time = from.skysight_time;
    break;
  case WeatherOverlayKind::SATELLITE:
    to.satellite_layer = from.satellite_layer;
    break;
  default:
    break;
  }
  to.Normalise();
}

bool
HasWeatherOverlay(const PageLayout &layout) noexcept
{
  return layout.valid && IsMapLikeMain(layout.main) &&
    IsForecastOverlay(layout.overlay);
}

static PageLayout
FreshMapPage() noexcept
{
  PageLayout p;
  p.SetDefaults();
  return p;
}

void
WeatherPageEditor::Load(std::uint8_t kind, const char *skysight_layer) noexcept
{
  const PageLayout *current = get_current_page();
  if (current != nullptr && current->valid && IsMapLikeMain(current->main) &&
      current->overlay == kind) {
    edited = *current;
    edited.Normalise();
    baseline = edited;
    return;
  }

  edited = FreshMapPage();
  SetWeatherOverlay(edited, kind, -1,
                    skysight_layer != nullptr ? skysight_layer : "");
  baseline = FreshMapPage();
}

bool
WeatherPageEditor::HasPendingChanges() const noexcept
{
  if (edited.overlay != baseline.overlay)
    return true;

  switch (WeatherOverlayKind(edited.overlay)) {
  case WeatherOverlayKind::RASP:
    return edited.rasp_field != baseline.rasp_field ||
      edited.rasp_time != baseline.rasp_time;
  case WeatherOverlayKind::EDL:
    return edited.edl_time != baseline.edl_time ||
      edited.edl_isobar != baseline.edl_isobar;
  case WeatherOverlayKind::XCTHERM:
    return edited.xctherm_layer != baseline.xctherm_layer ||
      edited.xctherm_time != baseline.xctherm_time;
  case WeatherOverlayKind::SKYSIGHT:
    return edited.skysight_overlay != baseline.skysight_overlay ||
      edited.skysight_time != baseline.skysight_time;
  default:
    return false;
  }
}

bool
WeatherPageEditor::ApplyToPage()
{
  const std::uint8_t kind = edited.overlay;
  if (!HasPendingChanges() || kind == 0 || kind > MAX_WEATHER_OVERLAY_KIND)
    return false;

  PageLayout *page = get_current_page();
  PageSettings *pages = get_page_settings();
  if (page == nullptr || pages == nullptr || !page->valid ||
      !IsMapLikeMain(page->main))
    return false;

  if (page->overlay != kind) {
    /* one forecast overlay at a time */
    for (auto &other : pages->pages) {
      if (&other == page || !IsForecastOverlay(other.overlay))
        continue;
      other.overlay = 0;
      other.Normalise();
    }
    SetWeatherOverlay(*page, kind,
                      kind == PageLayout::OVERLAY_RASP ? edited.rasp_field : -1,
                      edited.skysight_overlay.c_str());
  } else if (page->bottom != 2) {
    page->bottom = 2;
    page->Normalise();
  }

  CopyWeatherFields(*page, edited);
  save_pages();
  update_current_page();
  Load(kind, edited.skysight_overlay.c_str());
  return true;
}

bool
WeatherPageEditor::CanAddPage() const noexcept
{
  const std::uint8_t kind = edited.overlay;
  if (kind == 0 || kind > MAX_WEATHER_OVERLAY_KIND)
    return false;
  if (kind == PageLayout::OVERLAY_SKYSIGHT &&
      (!IsMapLikeMain(edited.main) || edited.skysight_overlay.empty()))
    return false;
  const PageSettings *pages = get_page_settings();
  return pages != nullptr && pages->n_pages < PageSettings::MAX_PAGES;
}

bool
WeatherPageEditor::AddPage(Button *apply, Button *add_page)
{
  PageSettings *pages = get_page_settings();
  if (!CanAddPage() || pages == nullptr)
    return false;

  PageLayout &page = pages->pages[pages->n_pages];
  page = edited;
  page.valid = true;
  page.Normalise();
  ++pages->n_pages;
  save_pages();
  UpdateButtonStates(apply, add_page);
  return true;
}

void
WeatherPageEditor::UpdateButtonStates(Button *apply,
                                      Button *add_page) const noexcept
{
  if (apply != nullptr)
    apply->SetEnabled(HasPendingChanges());
  if (add_page != nullptr)
    add_page->SetEnabled(CanAddPage());
}
