#include "MainLayout.hpp"

#include <algorithm>

namespace MainLayout {

static unsigned
StripHeight(int area_height, unsigned min_height, unsigned divisor) noexcept
{
  const unsigned h = unsigned(std::max(area_height, 0));
  if (min_height == 0)
    return h / divisor;
  return std::min(min_height, h / 2);
}

PixelRect
GetTopWidgetRect(const PixelRect &area, bool has_widget,
                 unsigned min_height) noexcept
{
  if (!has_widget)
    return {area.left, area.top, area.right, area.top};

  const int strip = int(StripHeight(area.GetHeight(), min_height, 4));
  return {area.left, area.top, area.right, area.top + strip};
}

PixelRect
GetBottomWidgetRect(const PixelRect &area, bool has_widget,
                    unsigned min_height) noexcept
{
  if (!has_widget)
    return {area.left, area.bottom, area.right, area.bottom};

  const int strip = int(StripHeight(area.GetHeight(), min_height, 3));
  return {area.left, area.bottom - strip, area.right, area.bottom};
}

PixelRect
CutBelow(PixelRect area, const PixelRect &top) noexcept
{
  area.top = IsEmpty(top) ? top.bottom : top.bottom + SEPARATOR;
  return area;
}

PixelRect
CutAbove(PixelRect area, const PixelRect &bottom) noexcept
{
  area.bottom = IsEmpty(bottom) ? bottom.top : bottom.top - SEPARATOR;
  return area;
}

PixelRect
GetInfoBoxAreaRect(const PixelRect &client, const PixelRect &safe,
                   unsigned stretch, unsigned status_bar,
                   bool full_screen) noexcept
{
  stretch &= 0xf;
  const bool top_honoured = status_bar == 2 ||
    (status_bar != 1 && status_bar != 2 && full_screen);
  if (!top_honoured)
    stretch &= ~1u;

  PixelRect rc = client;
  if ((stretch & 1) == 0)
    rc.top = std::max(client.top, safe.top);
  if ((stretch & 2) == 0)
    rc.right = std::min(client.right, safe.right);
  if ((stretch & 4) == 0)
    rc.bottom = std::min(client.bottom, safe.bottom);
  if ((stretch & 8) == 0)
    rc.left = std::max(client.left, safe.left);
  return rc;
}

Arrangement
Arrange(const PixelRect &map_rect, const PixelRect &map_area,
        const PixelRect &client, const Strip &top, const Strip &bottom,
        const Strip &floating, bool dialog_open) noexcept
{
  Arrangement a;
  PixelRect r = map_rect;
  const PixelRect &area = map_area;

  a.main = area;

  a.top = GetTopWidgetRect(area, top.present, top.min_height);
  if (top.present) {
    a.main = CutBelow(a.main, a.top);
    if (r.top >= a.top.top)
      r = CutBelow(r, a.top);
  }

  a.bottom = GetBottomWidgetRect(area, bottom.present, bottom.min_height);
  if (bottom.present) {
    a.main = CutAbove(a.main, a.bottom);
    if (a.bottom.bottom >= r.bottom)
      r = CutAbove(r, a.bottom);
  }

  if (floating.present) {
    if (!dialog_open) {
      PixelRect w = area;
      if (top.present)
        w = CutBelow(w, a.top);
      if (bottom.present)
        w = CutAbove(w, a.bottom);

      a.floating = GetBottomWidgetRect(w, true, floating.min_height);
      if (floating.visible) {
        a.main = CutAbove(a.main, a.floating);
        if (a.floating.bottom >= r.bottom)
          r = CutAbove(r, a.floating);
      }
    } else {
      /* over the whole client area's bottom, under the dialogs */
      a.floating = GetBottomWidgetRect(client, true, floating.min_height);
      a.floating_under_dialogs = floating.visible;
    }
  }

  a.map = r;
  return a;
}

unsigned
GetGaugeSize(const PixelRect &main_rect, unsigned infobox_width,
             unsigned infobox_height) noexcept
{
  const unsigned smaller_side =
    unsigned(std::max(std::min(main_rect.GetWidth(), main_rect.GetHeight()), 0));
  return std::min(smaller_side / 2,
                  2 * std::min(infobox_width, infobox_height));
}

namespace {

enum class Corner { TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT,
                    CENTER_TOP, CENTER_BOTTOM };

PixelRect
Place(Corner corner, const PixelRect &rc, unsigned _size) noexcept
{
  const int s = int(_size);
  const int center = (rc.left + rc.right - s) / 2 - 1;
  switch (corner) {
  case Corner::TOP_LEFT:
    return {rc.left, rc.top, rc.left + s, rc.top + s};
  case Corner::TOP_RIGHT:
    return {rc.right - s, rc.top, rc.right, rc.top + s};
  case Corner::BOTTOM_LEFT:
    return {rc.left, rc.bottom - s, rc.left + s, rc.bottom};
  case Corner::BOTTOM_RIGHT:
    return {rc.right - s, rc.bottom - s, rc.right, rc.bottom};
  case Corner::CENTER_TOP:
    return {center, rc.top, center + s, rc.top + s};
  case Corner::CENTER_BOTTOM:
    return {center, rc.bottom - s, center + s, rc.bottom};
  }
  return {};
}

} // namespace

PixelRect
GetThermalAssistantRect(unsigned position, const PixelRect &area,
                        const PixelRect &main, unsigned size) noexcept
{
  switch (position) {
  case 1: return Place(Corner::BOTTOM_LEFT, area, size);
  case 2: return Place(Corner::BOTTOM_LEFT, main, size);
  case 3: return Place(Corner::BOTTOM_RIGHT, area, size);
  case 4: return Place(Corner::BOTTOM_RIGHT, main, size);
  case 5: return Place(Corner::TOP_LEFT, area, size);
  case 6: return Place(Corner::TOP_RIGHT, area, size);
  case 7: return Place(Corner::CENTER_TOP, area, size);
  case 8: return Place(Corner::TOP_LEFT, main, size);
  case 9: return Place(Corner::TOP_RIGHT, main, size);
  case 10: return Place(Corner::CENTER_TOP, main, size);
  default: return {};
  }
}

unsigned
ResolveFlarmPosition(unsigned position, unsigned geometry,
                     bool landscape) noexcept
{
  if (position != 0)
    return position;
  return geometry == 2 || geometry == 11 ? unsigned(landscape) + 2 : 4;
}

PixelRect
GetFlarmRect(unsigned position, unsigned geometry, bool landscape,
             const PixelRect &area, const PixelRect &main,
             unsigned size) noexcept
{
  PixelRect rc;
  switch (ResolveFlarmPosition(position, geometry, landscape)) {
  case 1: rc = Place(Corner::TOP_LEFT, area, size); break;
  case 2: rc = Place(Corner::TOP_RIGHT, area, size); break;
  case 3: rc = Place(Corner::BOTTOM_LEFT, area, size); break;
  case 4: rc = Place(Corner::BOTTOM_RIGHT, area, size); break;
  case 5: rc = Place(Corner::CENTER_TOP, area, size); break;
  case 6: rc = Place(Corner::CENTER_BOTTOM, area, size); break;
  case 7: rc = Place(Corner::TOP_LEFT, main, size); break;
  case 8: rc = Place(Corner::TOP_RIGHT, main, size); break;
  case 9: rc = Place(Corner::BOTTOM_LEFT, main, size); break;
  case 10: rc = Place(Corner::BOTTOM_RIGHT, main, size); break;
  case 11: rc = Place(Corner::CENTER_TOP, main, size); break;
  case 12: rc = Place(Corner::CENTER_BOTTOM, main, size); break;
  default: rc = Place(Corner::BOTTOM_RIGHT, area, size); break;
  }

  return {rc.left + 1, rc.top + 1, rc.right + 1, rc.bottom + 1};
}

GaugeChange
UpdateTrafficGauge(const TrafficGaugeState &s, bool &suppress) noexcept
{
  if (!(s.force || (s.enabled && s.have_traffic)) || s.blanked)
    return GaugeChange::HIDE;

  if (s.traffic_page)
    return GaugeChange::HIDE;

  if (suppress) {
    if (!s.flarm_available || s.alarm_level == 0)
      return GaugeChange::HIDE;
    suppress = false;
  }

  if (s.dialog_open)
    return GaugeChange::KEEP;

  return s.near_target ? GaugeChange::SHOW : GaugeChange::HIDE;
}

Inset
GetMapInset(const PixelRect &p, const PixelRect &main) noexcept
{
  return {
    std::max(0, std::max(p.left, main.left) - p.left),
    std::max(0, std::max(p.top, main.top) - p.top),
    std::max(0, p.right - std::min(main.right, p.right)),
    std::max(0, p.bottom - std::min(main.bottom, p.bottom)),
  };
}

} // namespace MainLayout
