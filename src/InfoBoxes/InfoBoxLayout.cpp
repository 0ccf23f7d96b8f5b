#include "InfoBoxLayout.hpp"
#include "InfoBoxesHooks.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

namespace InfoBoxLayout {

const std::array<GeometryChoice, 21> geometry_choices{{
  {0, N_("8 Split")},
  {23, N_("10 Split")},
  {24, N_("12 Split in 3 rows")},
  {25, N_("15 Split in 3 rows")},
  {26, N_("18 Split in 3 rows")},
  {1, N_("8 Bottom or Right")},
  {13, N_("8 Bottom + Vario (Portrait)")},
  {2, N_("8 Top or Left")},
  {18, N_("8 Top + Vario (Portrait)")},
  {6, N_("9 Right + Vario (Landscape)")},
  {12, N_("9 Left + Right + Vario (Landscape)")},
  {20, N_("12 Left + 3 Right Vario (Landscape)")},
  {7, N_("5 Right (Square)")},
  {22, N_("10 Bottom or Right")},
  {8, N_("12 Bottom or Right")},
  {21, N_("10 Top or Left")},
  {11, N_("12 Top or Left")},
  {19, N_("16 Right (Landscape)")},
  {9, N_("24 Bottom or Right")},
  {14, N_("4 Top or Left")},
  {15, N_("4 Bottom or Right")},
}};

static constexpr std::array<std::uint8_t, NUM_GEOMETRIES> box_counts{
  8, 8, 8, 8, 8, 8, 9, 5, 12, 24, 12, 12, 9, 8, 4, 4, 4, 4, 8, 16, 15, 10,
  10, 10, 12, 15, 18,
};

unsigned
GetBoxCount(unsigned geometry) noexcept
{
  return geometry < NUM_GEOMETRIES ? box_counts[geometry] : 0;
}

unsigned
MapRetiredGeometry(unsigned geometry) noexcept
{
  switch (geometry) {
  case 3: return 0;
  case 4: return 2;
  case 5: return 1;
  case 10: return 8;
  case 16: return 15;
  case 17: return 14;
  default: return geometry;
  }
}

unsigned
ResolveGeometry(unsigned geometry, bool landscape) noexcept
{
  if (geometry >= NUM_GEOMETRIES)
    geometry = 0;
  geometry = MapRetiredGeometry(geometry);

  if (landscape) {
    if (geometry == 13)
      geometry = 6;
    else if (geometry == 18)
      geometry = 12;
  } else {
    if (geometry == 6 || geometry == 12 || geometry == 20)
      geometry = 13;
    else if (geometry == 19)
      geometry = 8;
  }

  return geometry;
}

unsigned
LandscapeWidth(unsigned w, unsigned H) noexcept
{
  const unsigned e = unsigned(w * (13. / 74.));
  const unsigned max = unsigned(std::uint64_t(H) * 7 / 5);
  if (e < H)
    return H;
  if (e > max)
    return max;
  return e;
}

unsigned
PortraitHeight(unsigned h, unsigned W, unsigned s) noexcept
{
  std::uint64_t p = std::uint64_t(W) * 5 / 7;
  if (s > 100)
    p = std::min<std::uint64_t>(W, p + std::uint64_t(W) * 2 / 7 * (s - 100) / 50);
  return unsigned(std::min<std::uint64_t>(unsigned(h * (5. / 37.)), p));
}

namespace {

/**
 * Makes rectangles inside the layout rectangle: every edge is clamped
 * into it and the far edges never lie before the near ones, so that a
 * rectangle too small for the boxes gives empty boxes, never inverted
 * ones.  For rectangles that fit, the clamps change nothing.
 */
class Placer {
  Layout &layout;
  const std::int64_t L, T, R, B;

public:
  Placer(Layout &_layout, const PixelRect &rc) noexcept
    :layout(_layout), L(rc.left), T(rc.top), R(rc.right), B(rc.bottom) {}

  PixelRect Make(std::int64_t left, std::int64_t top, std::int64_t right,
                 std::int64_t bottom) const noexcept {
    const std::int64_t l = std::clamp(left, L, R);
    const std::int64_t t = std::clamp(top, T, B);
    const std::int64_t r = std::clamp(right, l, R);
    const std::int64_t b = std::clamp(bottom, t, B);
    return {int32_t(l), int32_t(t), int32_t(r), int32_t(b)};
  }

  /** Boxes first..first+n-1 of width @p W at @p x, each @p H high from
      @p top, the last one reaching the bottom. */
  void Column(unsigned first, unsigned n, std::int64_t x, unsigned W,
              std::int64_t top, unsigned H) noexcept {
    for (unsigned i = 0; i < n; ++i) {
      const std::int64_t t = top + std::int64_t(i) * H;
      const std::int64_t b = i + 1 == n ? B : t + H;
      layout.positions[first + i] = Make(x, t, x + W, b);
    }
  }

  /** Boxes of height @p H at @p y, each @p W wide from @p left, the last
      one reaching @p limit. */
  void Row(unsigned first, unsigned n, std::int64_t y, unsigned H,
           std::int64_t left, unsigned W, std::int64_t limit) noexcept {
    for (unsigned i = 0; i < n; ++i) {
      const std::int64_t l = left + std::int64_t(i) * W;
      const std::int64_t r = i + 1 == n ? limit : l + W;
      layout.positions[first + i] = Make(l, y, r, y + H);
    }
  }

  void Row(unsigned first, unsigned n, std::int64_t y, unsigned H,
           unsigned W) noexcept {
    Row(first, n, y, H, L, W, R);
  }

  void Remaining(std::int64_t left, std::int64_t top, std::int64_t right,
                 std::int64_t bottom) noexcept {
    layout.remaining = Make(left, top, right, bottom);
  }

  void Vario(std::int64_t left, std::int64_t top, std::int64_t right,
             std::int64_t bottom) noexcept {
    layout.vario = Make(left, top, right, bottom);
  }
};

void
CalculateLandscape(Layout &layout, const PixelRect &rc, unsigned w,
                   unsigned h) noexcept
{
  Placer p(layout, rc);
  const std::int64_t L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
  const unsigned u = layout.count;
  unsigned W = 0, H = 0;

  switch (layout.geometry) {
  case 0: case 1: case 2: case 8: case 11: case 21: case 22: case 23:
    H = 2 * h / u;
    W = LandscapeWidth(w, H);
    break;

  case 24: case 25: case 26:
    H = unsigned(std::uint64_t(3) * h / u);
    W = LandscapeWidth(w, H);
    break;

  case 14: case 15:
    H = h / u;
    W = LandscapeWidth(w, H);
    break;

  case 7:
    H = h / 5;
    W = LandscapeWidth(w, H);
    break;

  case 9: case 19:
    H = h / 8;
    W = unsigned(1.44 * H);
    break;

  case 6: case 12:
    H = h / 6;
    W = unsigned(1.44 * H);
    break;

  case 20:
    H = h / 6;
    W = unsigned(1.1 * H);
    break;
  }

  const unsigned half = u / 2;

  switch (layout.geometry) {
  case 0: case 23:
    p.Column(0, half, L, W, T, H);
    p.Column(half, half, R - W, W, T, H);
    p.Remaining(L + W, T, R - W, B);
    break;

  case 1: case 8: case 22:
    p.Column(0, half, R - 2 * W, W, T, H);
    p.Column(half, half, R - W, W, T, H);
    p.Remaining(L, T, R - 2 * W, B);
    break;

  case 2: case 11: case 21:
    p.Column(0, half, L, W, T, H);
    p.Column(half, half, L + W, W, T, H);
    p.Remaining(L + 2 * W, T, R, B);
    break;

  case 7:
    p.Column(0, 5, R - W, W, T, H);
    p.Remaining(L, T, R - W, B);
    break;

  case 9:
    p.Column(0, 8, R - 3 * W, W, T, H);
    p.Column(8, 8, R - 2 * W, W, T, H);
    p.Column(16, 8, R - W, W, T, H);
    p.Remaining(L, T, R - 3 * W, B);
    break;

  case 14:
    p.Column(0, 4, L, W, T, H);
    p.Remaining(L + W, T, R, B);
    break;

  case 15:
    p.Column(0, 4, R - W, W, T, H);
    p.Remaining(L, T, R - W, B);
    break;

  case 24: case 25: case 26: {
    const unsigned third = u / 3;
    p.Column(0, third, L, W, T, H);
    p.Column(third, third, L + W, W, T, H);
    p.Column(2 * third, third, R - W, W, T, H);
    p.Remaining(L + 2 * W, T, R - W, B);
    break;
  }

  case 6:
    p.Vario(R - W, T, R, T + 3 * std::int64_t(H));
    p.Column(0, 6, R - 2 * W, W, T, H);
    p.Column(6, 3, R - W, W, T + 3 * std::int64_t(H), H);
    p.Remaining(L, T, R - 2 * W, B);
    break;

  case 12:
    p.Column(0, 6, L, W, T, H);
    p.Vario(R - W, T, R, T + 3 * std::int64_t(H));
    p.Column(6, 3, R - W, W, T + 3 * std::int64_t(H), H);
    p.Remaining(L + W, T, R - W, B);
    break;

  case 19:
    p.Column(0, 8, R - 2 * W, W, T, H);
    p.Column(8, 8, R - W, W, T, H);
    p.Remaining(L, T, R - 2 * W, B);
    break;

  case 20: {
    const unsigned W1 = unsigned(1.35 * H);
    p.Vario(R - W1, T, R, T + 3 * std::int64_t(H));
    p.Column(6, 3, R - W1, W1, T + 3 * std::int64_t(H), H);
    p.Column(0, 6, L, W, T, H);
    p.Column(9, 6, L + W, W, T, H);
    p.Remaining(L + 2 * W, T, R - W1, B);
    break;
  }
  }

  layout.control_width = W;
  layout.control_height = H;
}

void
CalculatePortrait(Layout &layout, const PixelRect &rc, unsigned w, unsigned h,
                  unsigned s) noexcept
{
  Placer p(layout, rc);
  const std::int64_t L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
  const unsigned u = layout.count;
  unsigned W = 0, H = 0;

  switch (layout.geometry) {
  case 0: case 1: case 2: case 8: case 11: case 21: case 22: case 23:
    W = 2 * w / u;
    H = PortraitHeight(h, W, s);
    break;

  case 9: case 24: case 25: case 26:
    W = unsigned(std::uint64_t(3) * w / u);
    H = PortraitHeight(h, W, s);
    break;

  case 14: case 15:
    W = w / u;
    H = PortraitHeight(h, W, s);
    break;

  case 7:
    H = h / 5;
    W = w / 5;
    break;

  case 13: case 18:
    W = 2 * w / (u + 2);
    H = PortraitHeight(h, W, s);
    break;
  }

  const unsigned half = u / 2;
  const std::int64_t H64 = H;

  switch (layout.geometry) {
  case 0: case 23:
    p.Row(0, half, T, H, W);
    p.Row(half, half, B - H64, H, W);
    p.Remaining(L, T + H64, R, B - H64);
    break;

  case 1: case 8: case 22:
    p.Row(0, half, B - 2 * H64, H, W);
    p.Row(half, half, B - H64, H, W);
    p.Remaining(L, T, R, B - 2 * H64);
    break;

  case 2: case 11: case 21:
    p.Row(0, half, T, H, W);
    p.Row(half, half, T + H64, H, W);
    p.Remaining(L, T + 2 * H64, R, B);
    break;

  case 7:
    p.Column(0, 5, R - W, W, T, H);
    p.Remaining(L, T, R - W, B);
    break;

  case 9:
    p.Row(0, 8, B - 3 * H64, H, W);
    p.Row(8, 8, B - 2 * H64, H, W);
    p.Row(16, 8, B - H64, H, W);
    p.Remaining(L, T, R, B - 3 * H64);
    break;

  case 14:
    p.Row(0, 4, T, H, W);
    p.Remaining(L, T + H64, R, B);
    break;

  case 15:
    p.Row(0, 4, B - H64, H, W);
    p.Remaining(L, T, R, B - H64);
    break;

  case 24: case 25: case 26: {
    const unsigned third = u / 3;
    p.Row(0, third, T, H, W);
    p.Row(third, third, T + H64, H, W);
    p.Row(2 * third, third, B - H64, H, W);
    p.Remaining(L, T + 2 * H64, R, B - H64);
    break;
  }

  case 13:
    p.Vario(R - W, B - 2 * H64, R, B);
    p.Row(0, 4, B - 2 * H64, H, L, W, R - W);
    p.Row(4, 4, B - H64, H, L, W, R - W);
    p.Remaining(L, T, R, B - 2 * H64);
    break;

  case 18:
    p.Vario(R - W, T, R, T + 2 * H64);
    p.Row(0, 4, T, H, L, W, R - W);
    p.Row(4, 4, T + H64, H, L, W, R - W);
    p.Remaining(L, T + 2 * H64, R, B);
    break;
  }

  layout.control_width = W;
  layout.control_height = H;
}

} // namespace

Layout
Calculate(PixelRect rc, unsigned geometry, unsigned title_scale,
          std::optional<PixelSize> screen) noexcept
{
  /* an inverted rectangle counts as an empty one */
  rc.right = std::max(rc.right, rc.left);
  rc.bottom = std::max(rc.bottom, rc.top);

  const unsigned w = unsigned(rc.right - rc.left);
  const unsigned h = unsigned(rc.bottom - rc.top);

  Layout layout;
  layout.rect = rc;

  if (screen && (screen->width > 0 || screen->height > 0))
    layout.landscape = screen->height < screen->width;
  else
    layout.landscape = h < w;

  layout.geometry = std::uint8_t(ResolveGeometry(geometry, layout.landscape));
  layout.count = GetBoxCount(layout.geometry);

  if (layout.landscape)
    CalculateLandscape(layout, rc, w, h);
  else
    CalculatePortrait(layout, rc, w, h, title_scale);

  return layout;
}

Layout
CalculateForArea(PixelRect rc, unsigned geometry,
                 std::optional<PixelSize> screen) noexcept
{
  return Calculate(rc, geometry, InfoBoxHooks::get_settings().title_scale,
                   screen);
}

namespace {

struct Segment {
  std::uint8_t first, last, flags;
};

constexpr std::uint8_t T_ = BORDER_TOP, R_ = BORDER_RIGHT, B_ = BORDER_BOTTOM,
  L_ = BORDER_LEFT;

/* landscape */
constexpr Segment l0[] = {{0, 2, R_|B_}, {3, 3, R_}, {4, 6, B_|L_}, {7, 7, L_}};
constexpr Segment l1[] = {{0, 2, B_|L_}, {3, 3, L_}, {4, 6, B_|L_}, {7, 7, L_}};
constexpr Segment l2[] = {{0, 2, R_|B_}, {3, 3, R_}, {4, 6, R_|B_}, {7, 7, R_}};
constexpr Segment l7[] = {{0, 0, L_}, {1, 4, T_|L_}};
constexpr Segment l8[] = {{0, 0, L_}, {1, 5, T_|L_}, {6, 6, L_}, {7, 11, T_|L_}};
constexpr Segment l9[] = {{0, 0, L_}, {1, 7, T_|L_}, {8, 8, L_}, {9, 15, T_|L_},
                          {16, 16, L_}, {17, 23, T_|L_}};
constexpr Segment l11[] = {{0, 0, R_}, {1, 5, T_|R_}, {6, 6, R_}, {7, 11, T_|R_}};
constexpr Segment l14[] = {{0, 2, R_|B_}, {3, 3, R_}};
constexpr Segment l15[] = {{0, 2, B_|L_}, {3, 3, L_}};
constexpr Segment l21[] = {{0, 0, R_}, {1, 4, T_|R_}, {5, 5, R_}, {6, 9, T_|R_}};
constexpr Segment l22[] = {{0, 0, L_}, {1, 4, T_|L_}, {5, 5, L_}, {6, 9, T_|L_}};
constexpr Segment l23[] = {{0, 3, R_|B_}, {4, 4, R_}, {5, 8, B_|L_}, {9, 9, L_}};
constexpr Segment l24[] = {{0, 2, R_|B_}, {3, 3, R_}, {4, 6, R_|B_}, {7, 7, R_},
                           {8, 10, B_|L_}, {11, 11, L_}};
constexpr Segment l25[] = {{0, 3, R_|B_}, {4, 4, R_}, {5, 8, R_|B_}, {9, 9, R_},
                           {10, 13, B_|L_}, {14, 14, L_}};
constexpr Segment l26[] = {{0, 4, R_|B_}, {5, 5, R_}, {6, 10, R_|B_}, {11, 11, R_},
                           {12, 16, B_|L_}, {17, 17, L_}};
constexpr Segment l6[] = {{0, 0, R_|L_}, {1, 5, T_|R_|L_}, {6, 8, T_}};
constexpr Segment l12[] = {{0, 0, R_}, {1, 5, T_|R_}, {6, 8, T_|L_}};
constexpr Segment l19[] = {{0, 0, L_}, {1, 7, T_|L_}, {8, 8, L_}, {9, 15, T_|L_}};
constexpr Segment l20[] = {{0, 0, R_}, {1, 5, T_|R_}, {6, 8, T_|L_}, {9, 9, R_},
                           {10, 14, T_|R_}};

/* portrait */
constexpr Segment p0[] = {{0, 2, R_|B_}, {3, 3, B_}, {4, 6, T_|R_}, {7, 7, T_}};
constexpr Segment p1[] = {{0, 2, T_|R_}, {3, 3, T_}, {4, 6, T_|R_}, {7, 7, T_}};
constexpr Segment p2[] = {{0, 2, R_|B_}, {3, 3, B_}, {4, 6, R_|B_}, {7, 7, B_}};
constexpr Segment p8[] = {{0, 4, T_|R_}, {5, 5, T_}, {6, 10, T_|R_}, {11, 11, T_}};
constexpr Segment p9[] = {{0, 6, T_|R_}, {7, 7, T_}, {8, 14, T_|R_}, {15, 15, T_},
                          {16, 22, T_|R_}, {23, 23, T_}};
constexpr Segment p11[] = {{0, 4, R_|B_}, {5, 5, B_}, {6, 10, R_|B_}, {11, 11, B_}};
constexpr Segment p14[] = {{0, 2, R_|B_}, {3, 3, B_}};
constexpr Segment p15[] = {{0, 2, T_|R_}, {3, 3, T_}};
constexpr Segment p21[] = {{0, 3, R_|B_}, {4, 4, B_}, {5, 8, R_|B_}, {9, 9, B_}};
constexpr Segment p22[] = {{0, 3, T_|R_}, {4, 4, T_}, {5, 8, T_|R_}, {9, 9, T_}};
constexpr Segment p23[] = {{0, 3, R_|B_}, {4, 4, B_}, {5, 8, T_|R_}, {9, 9, T_}};
constexpr Segment p24[] = {{0, 2, R_|B_}, {3, 3, B_}, {4, 6, R_|B_}, {7, 7, B_},
                           {8, 10, T_|R_}, {11, 11, T_}};
constexpr Segment p25[] = {{0, 3, R_|B_}, {4, 4, B_}, {5, 8, R_|B_}, {9, 9, B_},
                           {10, 13, T_|R_}, {14, 14, T_}};
constexpr Segment p26[] = {{0, 4, R_|B_}, {5, 5, B_}, {6, 10, R_|B_}, {11, 11, B_},
                           {12, 16, T_|R_}, {17, 17, T_}};
constexpr Segment p13[] = {{0, 23, T_|R_}};
constexpr Segment p18[] = {{0, 23, R_|B_}};

std::span<const Segment>
GetSegments(unsigned geometry, bool landscape) noexcept
{
  if (landscape) {
    switch (geometry) {
    case 0: return l0;
    case 1: return l1;
    case 2: return l2;
    case 6: return l6;
    case 7: return l7;
    case 8: return l8;
    case 9: return l9;
    case 11: return l11;
    case 12: return l12;
    case 14: return l14;
    case 15: return l15;
    case 19: return l19;
    case 20: return l20;
    case 21: return l21;
    case 22: return l22;
    case 23: return l23;
    case 24: return l24;
    case 25: return l25;
    case 26: return l26;
    }
  } else {
    switch (geometry) {
    case 0: return p0;
    case 1: return p1;
    case 2: return p2;
    case 7: return l7;
    case 8: return p8;
    case 9: return p9;
    case 11: return p11;
    case 13: return p13;
    case 14: return p14;
    case 15: return p15;
    case 18: return p18;
    case 21: return p21;
    case 22: return p22;
    case 23: return p23;
    case 24: return p24;
    case 25: return p25;
    case 26: return p26;
    }
  }

  return {};
}

} // namespace

unsigned
GetBorder(unsigned geometry, bool landscape, unsigned i) noexcept
{
  for (const Segment &s : GetSegments(geometry, landscape))
    if (i >= s.first && i <= s.last)
      return s.flags;
  return 0;
}

unsigned
GetOuterBorder(const Layout &layout, const PixelRect &box) noexcept
{
  const unsigned mask = layout.outer_border_mask;
  unsigned flags = 0;
  if ((mask & BORDER_TOP) && box.top == layout.rect.top)
    flags |= BORDER_TOP;
  if ((mask & BORDER_RIGHT) && box.right == layout.rect.right)
    flags |= BORDER_RIGHT;
  if ((mask & BORDER_BOTTOM) && box.bottom == layout.rect.bottom)
    flags |= BORDER_BOTTOM;
  if ((mask & BORDER_LEFT) && box.left == layout.rect.left)
    flags |= BORDER_LEFT;
  return flags;
}

} // namespace InfoBoxLayout
