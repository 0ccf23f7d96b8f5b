#include "SettingsLoaders.hpp"
#include "LoaderUtil.hpp"
#include "FlightData/Settings/PageSettings.hpp"

#include <charconv>
#include <cstdio>

using namespace Profile::Detail;

namespace {

/** "Page<n><suffix>" */
class PageKey {
  char buffer[48];

public:
  PageKey(unsigned page, const char *suffix) noexcept {
    snprintf(buffer, sizeof(buffer), "Page%u%s", page, suffix);
  }

  operator std::string_view() const noexcept {
    return buffer;
  }
};

/** A value of 0..@p max; an absent key or any other value gives 0
    (the default of all these fields). */
std::uint8_t
GetSmallValue(const ProfileMap &map, unsigned page, const char *suffix,
              std::uint8_t max) noexcept
{
  long value;
  if (!map.GetLong(PageKey{page, suffix}, value) || value < 0 || value > max)
    return 0;
  return std::uint8_t(value);
}

/** A decimal number, optionally negative, filling the whole text; a
    negative one or any other text gives 0. */
std::int64_t
ParseSkySightTime(std::string_view text) noexcept
{
  if (text.empty())
    return 0;

  std::int64_t value;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 0)
    return 0;

  return value;
}

} // namespace

namespace Profile {

bool
LoadPage(const ProfileMap &map, unsigned index, PageLayout &_page) noexcept
{
  PageLayout page;
  page.SetDefaults();

  if (!map.GetBool(PageKey{index, "InfoBoxMode"}, page.infobox_auto) ||
      !map.GetUnsigned(PageKey{index, "InfoBoxPanel"}, page.infobox_panel))
    return false;

  unsigned layout = 0;
  map.GetUnsigned(PageKey{index, "Layout"}, layout);
  page.valid = layout != 0;
  page.infobox_enabled = layout >= 2;

  if (page.infobox_panel > 7 || (index == 0 && !page.valid))
    /* the first page is always in use */
    return false;

  page.bottom = GetSmallValue(map, index, "Bottom", 3);
  page.main = GetSmallValue(map, index, "Main", 6);
  page.overlay = GetSmallValue(map, index, "Overlay", 6);
  page.base_map = GetSmallValue(map, index, "BaseMap", 3);

  map.GetInteger(PageKey{index, "RaspField"}, page.rasp_field);
  map.GetInteger(PageKey{index, "RaspTime"}, page.rasp_time);
  map.GetInteger(PageKey{index, "EdlTime"}, page.edl_time);
  map.GetInteger(PageKey{index, "EdlIsobar"}, page.edl_isobar);
  map.GetInteger(PageKey{index, "XCThermLayer"}, page.xctherm_layer);
  map.GetInteger(PageKey{index, "XCThermTime"}, page.xctherm_time);
  if (!map.GetInteger(PageKey{index, "SatelliteLayer"}, page.satellite_layer) ||
      page.satellite_layer < 0)
    page.satellite_layer = 2;

  if (!map.GetView(PageKey{index, "SkysightOverlay"}).empty() &&
      GetText(map, PageKey{index, "SkysightOverlay"}, page.skysight_overlay) &&
      !page.skysight_overlay.empty() &&
      page.overlay == PageLayout::OVERLAY_NONE)
    page.overlay = PageLayout::OVERLAY_SKYSIGHT;

  page.skysight_time =
    ParseSkySightTime(map.GetView(PageKey{index, "SkySightTime"}));

  /* an old weather-controls page without an overlay showed EDL */
  if (page.bottom == 2 && page.overlay == PageLayout::OVERLAY_NONE &&
      page.skysight_overlay.empty())
    page.overlay = PageLayout::OVERLAY_EDL;

  page.Normalise();

  _page = page;
  return true;
}

void
LoadPages(const ProfileMap &map, PageSettings &settings) noexcept
{
  for (unsigned i = 0; i < PageSettings::MAX_PAGES; ++i)
    LoadPage(map, i, settings.pages[i]);

  settings.Compress();

  map.GetBool("PagesDistinctZoom", settings.distinct_zoom);
}

void
SavePage(ProfileMap &map, unsigned index, const PageLayout &page)
{
  map.SetString(PageKey{index, "InfoBoxMode"}, page.infobox_auto ? "1" : "0");
  map.SetUnsigned(PageKey{index, "InfoBoxPanel"}, page.infobox_panel);
  map.SetUnsigned(PageKey{index, "Layout"},
                  !page.valid ? 0 : page.infobox_enabled ? 2 : 1);
  map.SetUnsigned(PageKey{index, "Bottom"}, page.bottom);
  map.SetUnsigned(PageKey{index, "Main"}, page.main);
  map.SetUnsigned(PageKey{index, "Overlay"}, page.overlay);
  map.SetUnsigned(PageKey{index, "BaseMap"}, page.base_map);
  map.SetInteger(PageKey{index, "RaspField"}, page.rasp_field);
  map.SetInteger(PageKey{index, "RaspTime"}, page.rasp_time);
  map.SetInteger(PageKey{index, "EdlTime"}, page.edl_time);
  map.SetInteger(PageKey{index, "EdlIsobar"}, page.edl_isobar);
  map.SetInteger(PageKey{index, "XCThermLayer"}, page.xctherm_layer);
  map.SetInteger(PageKey{index, "XCThermTime"}, page.xctherm_time);
  map.SetInteger(PageKey{index, "SatelliteLayer"}, page.satellite_layer);
  map.SetString(PageKey{index, "SkysightOverlay"}, page.skysight_overlay);

  char buffer[32];
  snprintf(buffer, sizeof(buffer), "%lld", (long long)page.skysight_time);
  map.SetString(PageKey{index, "SkySightTime"}, buffer);
}

} // namespace Profile
