#include "InfoBoxAreaStretch.hpp"

#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

#include <SDL_keycode.h>

#include <algorithm>

StretchGeometry
CalculateStretchGeometry(const PixelRect &window, int padding) noexcept
{
  const int ww = window.GetWidth(), wh = window.GetHeight();
  int f = ww, h = wh;
  if (ww > 4 * padding && wh > 4 * padding) {
    f = std::min(ww - 4 * padding, 2 * (wh - 4 * padding) / 3);
    h = std::min(wh - 4 * padding, 3 * f / 2);
  }

  StretchGeometry g;
  const int left = window.left + (ww - f) / 2;
  const int top = window.top + (wh - h) / 2;
  g.picture = {left, top, left + f, top + h};
  g.d = std::max(f / 7, 2 * padding);

  const PixelRect &p = g.picture;
  const int d = g.d;
  g.handles = {{
    {p.left + d, p.top, p.right - d, p.top + d},
    {p.right - d, p.top + d, p.right, p.bottom - d},
    {p.left + d, p.bottom - d, p.right - d, p.bottom},
    {p.left, p.top + d, p.left + d, p.bottom - d},
  }};
  return g;
}

PixelRect
GetStretchUsableArea(const StretchGeometry &g, unsigned mask) noexcept
{
  PixelRect rc = g.picture;
  if ((mask & 1) == 0)
    rc.top += g.d;
  if ((mask & 2) == 0)
    rc.right -= g.d;
  if ((mask & 4) == 0)
    rc.bottom -= g.d;
  if ((mask & 8) == 0)
    rc.left += g.d;
  return rc;
}

int
GetStretchHandleForKey(unsigned key_code) noexcept
{
  switch (key_code) {
  case SDLK_UP: return 0;
  case SDLK_RIGHT: return 1;
  case SDLK_DOWN: return 2;
  case SDLK_LEFT: return 3;
  default: return -1;
  }
}

class InfoBoxAreaStretchWindow final : public PaintWindow {
  const DialogLook &look;
  std::uint8_t &mask;
  unsigned focus = 0;

public:
  InfoBoxAreaStretchWindow(const DialogLook &_look,
                           std::uint8_t &_mask) noexcept
    :look(_look), mask(_mask) {}

private:
  StretchGeometry Geometry() const noexcept {
    return CalculateStretchGeometry(GetClientRect(),
                                    int(Layout::GetTextPadding()));
  }

  void Toggle(unsigned handle) noexcept {
    mask ^= std::uint8_t(1u << handle);
    Invalidate();
  }

  void PaintAircraft(Canvas &canvas, PixelPoint c, int s) noexcept {
    const int fuselage = s / 8;
    const int wing = 2 * fuselage;
    const int tail = wing / 3;
    const int t = fuselage < 10 ? 1 : fuselage / 5;
    const int D = s < 160 ? 1 : s / 80;

    const auto draw = [&](PixelPoint o, const Color &color) {
      const int top = c.y - fuselage / 3 + o.y;
      canvas.DrawFilledRectangle({c.x - t / 2 + o.x, top,
                                  c.x - t / 2 + t + o.x, top + fuselage},
                                 color);
      canvas.DrawFilledRectangle({c.x - wing / 2 + o.x, top + fuselage / 5,
                                  c.x - wing / 2 + wing + o.x,
                                  top + fuselage / 5 + t}, color);
      canvas.DrawFilledRectangle({c.x - tail / 2 + o.x, top + fuselage - t,
                                  c.x - tail / 2 + tail + o.x,
                                  top + fuselage}, color);
    };

    for (const PixelPoint o : {PixelPoint{-D, 0}, PixelPoint{D, 0},
                               PixelPoint{0, -D}, PixelPoint{0, D}})
      draw(o, COLOR_WHITE);
    draw({0, 0}, COLOR_BLACK);
  }

  void PaintHandle(Canvas &canvas, const PixelRect &rc, unsigned i,
                   bool set) noexcept {
    const int side = std::max(std::min(rc.GetWidth(), rc.GetHeight()) - 2, 2);
    const PixelPoint c{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    const PixelRect square{c.x - side / 2, c.y - side / 2,
                           c.x - side / 2 + side, c.y - side / 2 + side};

    const bool focused = HasFocus() && i == focus;
    const Color fill = focused ? look.focused.background_color
      : set ? look.list.selected.background_color : look.background_color;
    const Color ink = focused ? look.focused.text_color
      : set ? look.list.selected.text_color : look.text_color;
    canvas.DrawFilledRectangle(square, fill);
    canvas.DrawOutlineRectangle(square, ink);

    /* outward (top: up, right: right, ...) while clear, inward while set */
    static constexpr PixelPoint outward[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    PixelPoint dir = outward[i];
    if (set)
      dir = {-dir.x, -dir.y};
    const int a = side / 3;
    const PixelPoint tip{c.x + dir.x * a, c.y + dir.y * a};
    const PixelPoint across{dir.y * a, -dir.x * a};
    const PixelPoint base{c.x - dir.x * a / 2, c.y - dir.y * a / 2};
    const PixelPoint points[3] = {
      tip,
      {base.x + across.x, base.y + across.y},
      {base.x - across.x, base.y - across.y},
    };
    canvas.Select(Brush(ink));
    canvas.Select(Pen(1, ink));
    canvas.DrawPolygon(points, 3);
  }

protected:
  void OnPaint(Canvas &canvas) override {
    canvas.DrawFilledRectangle(GetClientRect(), look.background_color);

    const StretchGeometry g = Geometry();
    const PixelRect &p = g.picture;
    static constexpr Color bands[4] = {
      Color(167, 188, 148), Color(196, 199, 151),
      Color(214, 187, 143), Color(194, 155, 126),
    };
    for (int k = 0; k < 4; ++k)
      canvas.DrawFilledRectangle({p.left, p.top + p.GetHeight() * k / 4,
                                  p.right, p.top + p.GetHeight() * (k + 1) / 4},
                                 bands[k]);

    const Color panel = look.list.background_color;
    if ((mask & 1) == 0)
      canvas.DrawFilledRectangle({p.left, p.top, p.right, p.top + g.d}, panel);
    if ((mask & 2) == 0)
      canvas.DrawFilledRectangle({p.right - g.d, p.top, p.right, p.bottom},
                                 panel);
    if ((mask & 4) == 0)
      canvas.DrawFilledRectangle({p.left, p.bottom - g.d, p.right, p.bottom},
                                 panel);
    if ((mask & 8) == 0)
      canvas.DrawFilledRectangle({p.left, p.top, p.left + g.d, p.bottom},
                                 panel);

    const PixelRect usable = GetStretchUsableArea(g, mask);
    const int s = std::min(usable.GetWidth(), usable.GetHeight());
    if (s >= 32)
      PaintAircraft(canvas, {(usable.left + usable.right) / 2,
                             (usable.top + usable.bottom) / 2}, s);

    for (unsigned i = 0; i < 4; ++i)
      PaintHandle(canvas, g.handles[i], i, (mask & (1u << i)) != 0);

    const unsigned width =
      std::max(2u, 2 * Layout::scale_1024 / 1024);
    canvas.SelectHollowBrush();
    canvas.Select(Pen(std::uint8_t(width), look.text_color));
    canvas.DrawRectangle(usable);
    canvas.Select(Pen(1, look.text_color));
    canvas.DrawRectangle(p);
  }

  bool OnMouseDown(PixelPoint pt) override {
    const StretchGeometry g = Geometry();
    for (unsigned i = 0; i < 4; ++i) {
      const PixelRect &rc = g.handles[i];
      if (pt.x >= rc.left && pt.x < rc.right &&
          pt.y >= rc.top && pt.y < rc.bottom) {
        SetFocus();
        focus = i;
        Toggle(i);
        return true;
      }
    }
    return false;
  }

  bool OnKeyCheck(unsigned key_code) const override {
    if (key_code == SDLK_RETURN || key_code == SDLK_SPACE)
      return true;
    const int h = GetStretchHandleForKey(key_code);
    return h >= 0 && unsigned(h) != focus;
  }

  bool OnKeyDown(unsigned key_code) override {
    if (key_code == SDLK_RETURN || key_code == SDLK_SPACE) {
      Toggle(focus);
      return true;
    }
    const int h = GetStretchHandleForKey(key_code);
    if (h < 0 || unsigned(h) == focus)
      return false;
    focus = unsigned(h);
    Invalidate();
    return true;
  }

  void OnSetFocus() noexcept override {
    PaintWindow::OnSetFocus();
    Invalidate();
  }

  void OnKillFocus() noexcept override {
    PaintWindow::OnKillFocus();
    Invalidate();
  }
};

PixelSize
InfoBoxAreaStretchWidget::GetMinimumSize() const noexcept
{
  const unsigned h = Layout::min_control_height;
  return {10 * h / 3, 5 * h};
}

PixelSize
InfoBoxAreaStretchWidget::GetMaximumSize() const noexcept
{
  const unsigned h = Layout::min_control_height;
  return {20 * h / 3, 10 * h};
}

void
InfoBoxAreaStretchWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  auto w = std::make_unique<InfoBoxAreaStretchWindow>(look, mask);
  WindowStyle style;
  style.Hide();
  style.TabStop();
  w->Create(&parent, rc, style);
  SetWindow(std::move(w));
}
