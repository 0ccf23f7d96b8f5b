#include "ChartRenderer.hpp"
#include "GlideComputer/Statistics/LeastSquares.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/Translation.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

/* far beyond any screen, far inside int32: the canvas clips the rest */
constexpr double kPixelLimit = 1e8;

/** Copies at most TITLE_SIZE - 1 bytes, never cutting a character. */
void
CopyTitle(char *dest, std::string_view text) noexcept
{
  std::size_t n = std::min(text.size(), ChartRenderer::TITLE_SIZE - 1);
  if (n < text.size())
    /* back to the start of the character that would be cut */
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80)
      --n;
  std::memcpy(dest, text.data(), n);
  dest[n] = 0;
}

PixelSize
TitleSize(Canvas &canvas, const char *title) noexcept
{
  return *title == 0 ? PixelSize{0, 0} : canvas.CalcTextSize(title);
}

} // namespace

int
ChartScaleSize(int n) noexcept
{
  return int((long(n) * long(Layout::scale_1024)) >> 10);
}

int
ChartFontUnits(int n) noexcept
{
  return int((long(n) * long(Layout::font_scale)) >> 10);
}

void
ChartAxis::Widen(double v) noexcept
{
  if (unscaled) {
    min = max = v;
    unscaled = false;
  } else {
    min = std::min(min, v);
    max = std::max(max, v);
  }
}

void
ChartAxis::Include(double v, int pixels) noexcept
{
  if (std::isnan(v))
    return;
  Widen(v);
  const double diff = max - min;
  scale = diff > 0 ? pixels / diff : 0;
}

void
ChartAxis::Fit(double lo, double hi, int pixels) noexcept
{
  if (std::isnan(lo) || std::isnan(hi))
    return;
  Widen(lo);
  Widen(hi);
  const double diff = max - min;
  if (std::fabs(diff) > 50)
    scale = diff > 0 ? pixels / diff : 0;
  else
    /* kept: small spans are drawn this steep, the clip tidies up */
    scale = 2000;
}

int
ChartAxis::ToPixels(double v) const noexcept
{
  const double p = (v - min) * scale;
  if (!(p == p))
    return 0;
  return int(std::clamp(p, -kPixelLimit, kPixelLimit));
}

void
DoubleGridStep(double range, double &step, double &label_step) noexcept
{
  if (!(step > 0) || !std::isfinite(range))
    return;
  while (range / step > 10) {
    step *= 2;
    label_step *= 2;
  }
}

ChartFrame
LayoutChartFrame(PixelRect rc, PixelSize x_title, PixelSize y_title,
                 int padding, int min_left) noexcept
{
  ChartFrame f{rc, rc.right, rc.top};
  if (x_title.width > 0 || x_title.height > 0) {
    f.chart.bottom -= int(x_title.height) + 2 * padding;
    f.x_title_left = rc.right - 2 * padding - int(x_title.width);
  }
  if (y_title.width > 0 || y_title.height > 0) {
    f.chart.left += std::max(min_left, int(y_title.width) + 2 * padding);
    f.y_title_bottom = rc.top + int(y_title.height) + 2 * padding;
  }
  return f;
}

std::vector<std::pair<std::size_t, std::size_t>>
SplitGappedRuns(const XYDataStore &store, double gap) noexcept
{
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  const auto &slots = store.GetSlots();
  const std::size_t n = std::min<std::size_t>(slots.size(),
                                              XYDataStore::MAX_SLOTS);
  if (n < 2)
    return runs;

  std::size_t begin = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (slots[i].x - slots[i - 1].x > gap) {
      runs.emplace_back(begin, i);
      begin = i;
    }
  }
  runs.emplace_back(begin, n);
  return runs;
}

ChartRenderer::ChartRenderer(const ChartLook &_look, Canvas &_canvas,
                             const PixelRect &_rc) noexcept
  :look(_look), canvas(_canvas), rc(_rc), rc_chart(_rc),
   x_title_left(_rc.right), y_title_bottom(_rc.top),
   minor_tick_length(ChartFontUnits(4))
{
  /* a fitted axis can put points thousands of pixels away */
  saved_scissor = glIsEnabled(GL_SCISSOR_TEST);
  glGetIntegerv(GL_SCISSOR_BOX, saved_box);

  PixelRect s = OpenGL::ToScissorRect(rc);
  if (saved_scissor) {
    s.left = std::max(s.left, saved_box[0]);
    s.top = std::max(s.top, saved_box[1]);
    s.right = std::min(s.right, saved_box[0] + saved_box[2]);
    s.bottom = std::min(s.bottom, saved_box[1] + saved_box[3]);
  }
  glScissor(s.left, s.top, std::max(0, s.right - s.left),
            std::max(0, s.bottom - s.top));
  glEnable(GL_SCISSOR_TEST);
}

ChartRenderer::~ChartRenderer() noexcept
{
  glScissor(saved_box[0], saved_box[1], saved_box[2], saved_box[3]);
  if (!saved_scissor)
    glDisable(GL_SCISSOR_TEST);
}

void
ChartRenderer::SetXTitle(std::string_view text) noexcept
{
  CopyTitle(x_title, text);
}

void
ChartRenderer::SetYTitle(std::string_view text) noexcept
{
  CopyTitle(y_title, text);
}

void
ChartRenderer::SetXTitle(const char *text, const char *unit) noexcept
{
  char buffer[TITLE_SIZE];
  snprintf(buffer, sizeof(buffer), "%s [%s]", text, unit != nullptr ? unit : "");
  SetXTitle(std::string_view(buffer));
}

void
ChartRenderer::SetYTitle(const char *text, const char *unit) noexcept
{
  char buffer[TITLE_SIZE];
  snprintf(buffer, sizeof(buffer), "%s [%s]", text, unit != nullptr ? unit : "");
  SetYTitle(std::string_view(buffer));
}

void
ChartRenderer::PrepareLayout() noexcept
{
  canvas.Select(look.axis_label_font);
  const ChartFrame f = LayoutChartFrame(rc, TitleSize(canvas, x_title),
                                        TitleSize(canvas, y_title),
                                        int(Layout::GetTextPadding()),
                                        ChartFontUnits(30));
  rc_chart = f.chart;
  x_title_left = f.x_title_left;
  y_title_bottom = f.y_title_bottom;

  if (*x_title != 0 || *y_title != 0)
    canvas.DrawFilledRectangle(rc_chart, look.background_color);
}

void
ChartRenderer::DrawAxisTitles() noexcept
{
  if (*x_title == 0 && *y_title == 0)
    return;

  const int p = int(Layout::GetTextPadding());
  canvas.Select(look.axis_label_font);
  canvas.SetTextColor(look.text_color);
  canvas.SetBackgroundTransparent();

  if (*x_title != 0) {
    const PixelSize s = canvas.CalcTextSize(x_title);
    canvas.DrawText({rc.right - int(s.width) - p, rc.bottom - int(s.height) - p},
                    x_title);
  }
  if (*y_title != 0)
    canvas.DrawText({rc.left + p, rc.top + p}, y_title);
}

void
ChartRenderer::FitX(const XYDataStore &store) noexcept
{
  if (store.IsEmpty())
    return;
  x.Include(store.GetMinX(), rc_chart.right - rc_chart.left);
  x.Include(store.GetMaxX(), rc_chart.right - rc_chart.left);
}

void
ChartRenderer::FitY(const LeastSquares &store) noexcept
{
  if (store.IsEmpty())
    return;
  const int h = rc_chart.bottom - rc_chart.top;
  double lo = store.GetMinY(), hi = store.GetMaxY();
  if (store.GetCount() >= 2) {
    const double a = store.GetYAt(store.GetMinX());
    const double b = store.GetYAt(store.GetMaxX());
    lo = std::min({lo, a, b});
    hi = std::max({hi, a, b});
  }
  y.Fit(lo, hi, h);
}

void
ChartRenderer::IncludeX(double v) noexcept
{
  x.Include(v, rc_chart.right - rc_chart.left);
}

void
ChartRenderer::IncludeY(double v) noexcept
{
  y.Include(v, rc_chart.bottom - rc_chart.top);
}

int
ChartRenderer::ScreenX(double v) const noexcept
{
  return rc_chart.left + x.ToPixels(v);
}

int
ChartRenderer::ScreenY(double v) const noexcept
{
  return rc_chart.bottom - y.ToPixels(v);
}

PixelPoint
ChartRenderer::ToScreen(ChartPoint p) const noexcept
{
  return {ScreenX(p.x), ScreenY(p.y)};
}

void
ChartRenderer::FormatTickValue(char *buffer, std::size_t size, double value,
                               double label_step, unsigned label_kind) noexcept
{
  if (label_kind == 2) {
    const long minutes = long(std::clamp(value * 60, -1e9, 1e9));
    const char *sign = minutes < 0 ? "-" : "";
    const unsigned long m = static_cast<unsigned long>(std::labs(minutes));
    snprintf(buffer, size, "%s%lu:%02lu", sign, m / 60, m % 60);
  } else if (label_step < 1)
    snprintf(buffer, size, "%.1f", value);
  else
    snprintf(buffer, size, "%.0f", value);
}

void
ChartRenderer::DrawVerticalGrid(double step, double label_step,
                                unsigned label_kind) noexcept
{
  if (!(step > 0) || x.unscaled)
    return;

  const int p = int(Layout::GetTextPadding());
  const int clearance = ChartFontUnits(30);
  canvas.Select(look.axis_value_font);
  canvas.SetTextColor(look.text_color);
  canvas.SetBackgroundTransparent();

  DoubleGridStep(x.max - x.min, step, label_step);

  const double start = std::trunc(x.min / step) * step;
  int previous_end = rc.left;
  for (unsigned i = 0;; ++i) {
    const double t = start + i * step;
    if (t > x.max)
      break;
    const int v = ScreenX(t);
    if (v < rc_chart.left || v > rc.right)
      continue;

    canvas.Select(look.GetPen(t == 0 ? ChartLook::GRID_ZERO : GRID_MAJOR));
    canvas.DrawLine({v, rc_chart.top}, {v, rc_chart.bottom});

    if (label_kind != 0) {
      char label[32];
      FormatTickValue(label, sizeof(label), t * label_step / step, label_step,
                      label_kind);
      const PixelSize s = canvas.CalcTextSize(label);
      const int edge = v - int(s.width) / 2;
      if (edge < previous_end)
        continue;
      if (edge + clearance < x_title_left) {
        canvas.DrawText({edge, rc_chart.bottom + p}, label);
        previous_end = edge + p + int(s.width);
      }
    }
  }

  const double minor = label_kind == 2 && step <= 1 ? 1. / 6 : 0.2 * step;
  canvas.Select(look.GetPen(GRID_TICK));
  for (unsigned i = 0;; ++i) {
    const double u = start + i * minor;
    if (u > x.max + step)
      break;
    const int w = ScreenX(u);
    if (w < rc_chart.left || w > rc.right)
      continue;
    canvas.DrawLine({w, rc_chart.top}, {w, rc_chart.top + minor_tick_length});
    canvas.DrawLine({w, rc_chart.bottom},
                    {w, rc_chart.bottom - minor_tick_length});
  }
}

void
ChartRenderer::DrawHorizontalGrid(double step, double label_step,
                                  unsigned label_kind) noexcept
{
  if (!(step > 0) || y.unscaled)
    return;

  const int p = int(Layout::GetTextPadding());
  const int clearance = ChartFontUnits(30);
  canvas.Select(look.axis_value_font);
  canvas.SetTextColor(look.text_color);
  canvas.SetBackgroundTransparent();

  DoubleGridStep(y.max - y.min, step, label_step);

  const double start = std::trunc(y.min / step) * step;
  for (unsigned i = 0;; ++i) {
    const double t = start + i * step;
    if (t > y.max)
      break;
    /* the test is against the whole rectangle: a line just below y.min
       may show under the plot */
    const int o = ScreenY(t);
    if (o < rc_chart.top || o > rc.bottom)
      continue;

    canvas.Select(look.GetPen(t == 0 ? ChartLook::GRID_ZERO : GRID_MAJOR));
    canvas.DrawLine({rc_chart.left, o}, {rc_chart.right, o});

    if (label_kind != 0 && o > y_title_bottom + clearance) {
      char label[32];
      FormatTickValue(label, sizeof(label), t * label_step / step, label_step,
                      label_kind);
      const PixelSize s = canvas.CalcTextSize(label);
      canvas.DrawText({std::max(rc.left + p, rc_chart.left - p - int(s.width)),
                       o - int(s.height) / 2},
                      label);
    }
  }

  const double minor = 0.2 * step;
  canvas.Select(look.GetPen(GRID_TICK));
  for (unsigned i = 0;; ++i) {
    const double u = start + i * minor;
    if (u > y.max + step)
      break;
    const int o = ScreenY(u);
    if (o < rc_chart.top || o > rc.bottom)
      continue;
    canvas.DrawLine({rc_chart.left, o}, {rc_chart.left + minor_tick_length, o});
    canvas.DrawLine({rc_chart.right, o},
                    {rc_chart.right - minor_tick_length, o});
  }
}

void
ChartRenderer::Project(std::span<const ChartPoint> p, bool swap,
                       std::size_t extra) noexcept
{
  points.clear();
  points.reserve(p.size() + extra);
  for (const ChartPoint &c : p)
    points.push_back(swap ? ToScreen({c.y, c.x}) : ToScreen(c));
}

void
ChartRenderer::Project(const XYDataStore &store, bool swap,
                       std::size_t extra) noexcept
{
  const auto &slots = store.GetSlots();
  points.clear();
  points.reserve(slots.size() + extra);
  for (const auto &s : slots)
    points.push_back(swap ? ToScreen({s.y, s.x}) : ToScreen({s.x, s.y}));
}

void
ChartRenderer::DrawSeries(const XYDataStore &store, Style style,
                          bool swap) noexcept
{
  Project(store, swap, 0);
  if (points.size() < 2)
    return;
  canvas.Select(look.GetPen(style));
  canvas.DrawPolyline(points.data(), points.size());
}

void
ChartRenderer::DrawSeries(std::span<const ChartPoint> p, Style style,
                          bool swap) noexcept
{
  DrawSeries(p, look.GetPen(style), swap);
}

void
ChartRenderer::DrawSeries(std::span<const ChartPoint> p, const Pen &pen,
                          bool swap) noexcept
{
  Project(p, swap, 0);
  if (points.size() < 2)
    return;
  canvas.Select(pen);
  canvas.DrawPolyline(points.data(), points.size());
}

void
ChartRenderer::CloseFilled(bool swap) noexcept
{
  if (points.size() < 2) {
    points.clear();
    return;
  }
  const PixelPoint first = points.front(), last = points.back();
  if (swap) {
    points.push_back({rc_chart.left, last.y});
    points.push_back({rc_chart.left, first.y});
  } else {
    points.push_back({last.x, rc_chart.bottom});
    points.push_back({first.x, rc_chart.bottom});
  }
  canvas.DrawPolygon(points.data(), points.size());
}

void
ChartRenderer::DrawFilledSeries(const XYDataStore &store, bool swap) noexcept
{
  Project(store, swap, 2);
  CloseFilled(swap);
}

void
ChartRenderer::DrawFilledSeries(std::span<const ChartPoint> p,
                                bool swap) noexcept
{
  Project(p, swap, 2);
  CloseFilled(swap);
}

void
ChartRenderer::DrawFilledToLeft(std::span<const ChartPoint> p,
                                const Color &fill, const Pen *pen) noexcept
{
  if (p.size() < 2)
    return;

  points.clear();
  points.reserve(p.size() + 2);
  points.push_back({rc_chart.left, ScreenY(p.back().y)});
  points.push_back({rc_chart.left, ScreenY(p.front().y)});
  for (const ChartPoint &c : p)
    points.push_back(ToScreen(c));

  canvas.Select(Brush(fill));
  if (pen != nullptr)
    canvas.Select(*pen);
  else
    canvas.SelectNullPen();
  canvas.DrawPolygon(points.data(), points.size());
}

void
ChartRenderer::DrawBars(const XYDataStore &store) noexcept
{
  if (IsUnscaled())
    return;

  canvas.SelectNullPen();
  canvas.Select(Brush(look.positive_color));
  const auto &slots = store.GetSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const int left = rc_chart.left + int(std::clamp((i + 1.2) * x.scale,
                                                    -kPixelLimit, kPixelLimit));
    const int right = rc_chart.left + int(std::clamp((i + 1.8) * x.scale,
                                                     -kPixelLimit, kPixelLimit));
    const int bottom = ScreenY(y.min), top = ScreenY(slots[i].y);
    canvas.DrawRectangle({left, std::min(top, bottom), right,
                          std::max(top, bottom)});
  }
}

void
ChartRenderer::DrawWeightedBars(const XYDataStore &store) noexcept
{
  canvas.SelectNullPen();
  const int x_min = ScreenX(x.min);
  for (const auto &s : store.GetSlots()) {
    const PixelPoint a = ToScreen({s.x, y.min});
    const PixelPoint b = ToScreen({s.x + s.weight, s.y});
    const int left = std::max(a.x, x_min);
    if (left >= b.x)
      continue;
    canvas.DrawRectangle({left, std::min(a.y, b.y), b.x, std::max(a.y, b.y)});
  }
}

void
ChartRenderer::DrawStems(const XYDataStore &store, Style style) noexcept
{
  canvas.Select(look.GetPen(style));
  for (const auto &s : store.GetSlots())
    canvas.DrawLine(ToScreen({s.x, y.min}), ToScreen({s.x, s.y}));
}

void
ChartRenderer::DrawSegmentLine(ChartPoint a, ChartPoint b, Style style) noexcept
{
  DrawSegmentLine(a, b, look.GetPen(style));
}

void
ChartRenderer::DrawSegmentLine(ChartPoint a, ChartPoint b,
                               const Pen &pen) noexcept
{
  if (IsUnscaled())
    return;
  canvas.Select(pen);
  canvas.DrawLine(ToScreen(a), ToScreen(b));
}

void
ChartRenderer::DrawFitLine(const LeastSquares &store, Style style) noexcept
{
  if (store.GetCount() < 2 || IsUnscaled())
    return;
  DrawSegmentLine({x.min, store.GetYAt(x.min)}, {x.max, store.GetYAt(x.max)},
                  style);
}

void
ChartRenderer::DrawFitLineByIndex(const LeastSquares &store,
                                  Style style) noexcept
{
  if (store.GetCount() < 2 || IsUnscaled())
    return;
  DrawSegmentLine({0.5, store.GetYAt(store.GetMinX())},
                  {store.GetCount() + 0.5, store.GetYAt(store.GetMaxX())},
                  style);
}

void
ChartRenderer::DrawShade(ChartPoint a, ChartPoint b) noexcept
{
  if (IsUnscaled())
    return;
  const PixelPoint p = ToScreen(a), q = ToScreen(b);
  canvas.Select(Brush(look.bar_color));
  OpenGL::EnableAlphaBlend();
  canvas.DrawRectangle({std::min(p.x, q.x), std::min(p.y, q.y),
                        std::max(p.x, q.x), std::max(p.y, q.y)});
  glDisable(GL_BLEND);
}

void
ChartRenderer::DrawAreaToZero(ChartPoint a, ChartPoint b,
                              const Color &color) noexcept
{
  const PixelPoint p = ToScreen(a), q = ToScreen(b);
  const int zero = ScreenY(0);
  const PixelPoint quad[4] = {p, q, {q.x, zero}, {p.x, zero}};
  canvas.SelectNullPen();
  canvas.Select(Brush(color));
  canvas.DrawTriangleFan(quad, 4);
}

void
ChartRenderer::DrawDiamond(ChartPoint p, int s) noexcept
{
  const PixelPoint c = ToScreen(p);
  const PixelPoint d[4] = {
    {c.x, c.y - s}, {c.x - s, c.y}, {c.x, c.y + s}, {c.x + s, c.y},
  };
  canvas.SelectNullPen();
  canvas.DrawTriangleFan(d, 4);
}

void
ChartRenderer::DrawTag(ChartPoint point, std::string_view text) noexcept
{
  const int pad = int(Layout::GetTextPadding());
  canvas.Select(look.label_font);
  canvas.SetTextColor(look.text_color);
  canvas.SetBackgroundTransparent();
  const PixelSize s = canvas.CalcTextSize(text);
  const int w = int(s.width), h = int(s.height);
  const PixelPoint p = ToScreen(point);

  OpenGL::EnableAlphaBlend();
  canvas.SelectNullPen();
  canvas.Select(Brush(look.label_blank_color));
  const int bw = w + 2 * pad, bh = h + 2 * pad;
  const PixelPoint corner{p.x - bw / 2, p.y - bh / 2};
  canvas.DrawRectangle({corner, PixelSize(unsigned(bw), unsigned(bh))});
  glDisable(GL_BLEND);

  canvas.DrawText({p.x - w / 2, p.y - h / 2}, text);
}

void
ChartRenderer::DrawCentredText(std::string_view text) noexcept
{
  canvas.Select(look.label_font);
  canvas.SetTextColor(look.text_color);
  canvas.SetBackgroundTransparent();
  const PixelSize s = canvas.CalcTextSize(text);
  canvas.DrawText({(rc.left + rc.right - int(s.width)) / 2,
                   (rc.top + rc.bottom - int(s.height)) / 2},
                  text);
}

void
ChartRenderer::DrawNoData() noexcept
{
  DrawCentredText(TranslateText("No data"));
}

void
DrawGappedSeries(const XYDataStore &store, ChartRenderer &chart,
                 ChartLook::Style style) noexcept
{
  std::vector<ChartPoint> run;
  const auto &slots = store.GetSlots();
  for (const auto &[begin, end] : SplitGappedRuns(store)) {
    if (end - begin < 2)
      continue;
    run.clear();
    for (std::size_t i = begin; i < end; ++i)
      run.push_back({slots[i].x, slots[i].y});
    chart.DrawSeries(run, style);
  }
}

void
DrawGappedFilledSeries(const XYDataStore &store, ChartRenderer &chart) noexcept
{
  std::vector<ChartPoint> run;
  const auto &slots = store.GetSlots();
  for (const auto &[begin, end] : SplitGappedRuns(store)) {
    if (end - begin < 2)
      continue;
    run.clear();
    for (std::size_t i = begin; i < end; ++i)
      run.push_back({slots[i].x, slots[i].y});
    chart.DrawFilledSeries(run);
  }
}
