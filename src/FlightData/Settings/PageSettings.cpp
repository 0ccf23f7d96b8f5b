#include "PageSettings.hpp"

namespace {

void
ResetRasp(PageLayout &page) noexcept
{
  page.rasp_field = page.rasp_time = -1;
}

void
ResetEdl(PageLayout &page) noexcept
{
  page.edl_time = -1;
  page.edl_isobar = 0;
}

void
ResetXCTherm(PageLayout &page) noexcept
{
  page.xctherm_layer = page.xctherm_time = -1;
}

/** Removes the weather overlay's SkySight part; a bottom area that
    belongs to an overlay goes too. */
void
DropSkySightOverlay(PageLayout &page) noexcept
{
  page.ClearSkySight();
  page.overlay = PageLayout::OVERLAY_NONE;
  if (page.bottom == 2)
    page.bottom = 0;
}

/** Keeps only the combinations of main area, bottom and overlay that
    the pages can show. */
} // namespace

void
PageLayout::Normalise() noexcept
{
  PageLayout &page = *this;

  if (page.main == 5) {
    /* an old form of the map with the EDL overlay */
    page.main = 0;
    page.ClearSkySight();
    page.overlay = PageLayout::OVERLAY_EDL;
    if (page.bottom == 0)
      page.bottom = 2;
  } else if (page.overlay > 6)
    page.overlay = PageLayout::OVERLAY_NONE;

  if (page.base_map > 3)
    page.base_map = 0;

  if (page.main != 0 && page.main != 4) {
    /* no map: no weather overlay */
    page.base_map = 0;
    page.ClearSkySight();
    page.overlay = PageLayout::OVERLAY_NONE;
    if (page.bottom == 2)
      page.bottom = 0;
  } else {
    switch (page.overlay) {
    case PageLayout::OVERLAY_SKYSIGHT:
      if (page.skysight_overlay.empty())
        DropSkySightOverlay(page);
      else if (page.skysight_time < 0)
        page.skysight_time = 0;
      break;

    case PageLayout::OVERLAY_RASP:
    case PageLayout::OVERLAY_EDL:
    case PageLayout::OVERLAY_XCTHERM:
      page.ClearSkySight();
      break;

    default:
      page.ClearSkySight();
      if (page.bottom == 2)
        page.bottom = 0;
      break;
    }
  }

  switch (page.overlay) {
  case PageLayout::OVERLAY_RASP:
    if (page.rasp_field < -1)
      page.rasp_field = -1;
    if (page.rasp_time < -1 || page.rasp_time > 1440)
      page.rasp_time = -1;
    ResetEdl(page);
    ResetXCTherm(page);
    break;

  case PageLayout::OVERLAY_EDL:
    if (page.edl_time < -2)
      page.edl_time = -1;
    if (page.edl_isobar < 0)
      page.edl_isobar = 0;
    ResetRasp(page);
    ResetXCTherm(page);
    break;

  case PageLayout::OVERLAY_XCTHERM:
    if (page.xctherm_layer < -1)
      page.xctherm_layer = -1;
    if (page.xctherm_time < -1 || page.xctherm_time > 23)
      page.xctherm_time = -1;
    ResetRasp(page);
    ResetEdl(page);
    break;

  default:
    ResetRasp(page);
    ResetEdl(page);
    ResetXCTherm(page);
    break;
  }
}


void
PageLayout::SetDefaults() noexcept
{
  valid = true;
  main = 0;
  infobox_enabled = true;
  infobox_auto = true;
  infobox_panel = 0;
  base_map = 0;
  ClearSkySight();
  bottom = 0;
  overlay = OVERLAY_NONE;
  rasp_field = rasp_time = -1;
  edl_time = -1;
  edl_isobar = 0;
  xctherm_layer = xctherm_time = -1;
  satellite_layer = 2;
}

void
PageLayout::SetUndefined() noexcept
{
  SetDefaults();
  valid = false;
  infobox_auto = false;
}

bool
PageLayout::operator==(const PageLayout &o) const noexcept
{
  return valid == o.valid && main == o.main &&
    infobox_enabled == o.infobox_enabled && infobox_auto == o.infobox_auto &&
    infobox_panel == o.infobox_panel && base_map == o.base_map &&
    skysight_overlay == std::string_view{o.skysight_overlay} &&
    skysight_time == o.skysight_time && bottom == o.bottom &&
    overlay == o.overlay && rasp_field == o.rasp_field &&
    rasp_time == o.rasp_time && edl_time == o.edl_time &&
    edl_isobar == o.edl_isobar && xctherm_layer == o.xctherm_layer &&
    xctherm_time == o.xctherm_time && satellite_layer == o.satellite_layer;
}

void
PageSettings::SetDefaults() noexcept
{
  pages[0].SetDefaults();
  pages[1].SetDefaults();
  pages[1].infobox_enabled = false;

  for (unsigned i = 2; i < MAX_PAGES; ++i)
    pages[i].SetUndefined();

  n_pages = 2;
  distinct_zoom = true;
}

void
PageSettings::Compress() noexcept
{
  unsigned n = 0;
  for (unsigned i = 0; i < MAX_PAGES; ++i) {
    if (!pages[i].valid)
      continue;
    if (i != n)
      pages[n] = pages[i];
    ++n;
  }

  for (unsigned i = n; i < MAX_PAGES; ++i)
    pages[i].SetUndefined();

  n_pages = n;
}
