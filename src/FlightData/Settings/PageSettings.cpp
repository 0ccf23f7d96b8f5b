#include "PageSettings.hpp"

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
