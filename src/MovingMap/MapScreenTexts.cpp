#include "MovingMap/MapScreenTexts.hpp"
#include "Gauges/TextInBox.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FormattedText.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Look/MapLook.hpp"
#include "Toolkit/Look/GestureLook.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/RoundLines.hpp"
#include "FlightData/MoreData.hpp"

#include <GLES2/gl2.h>
#include <algorithm>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

MapLayoutRects
CalculateMapLayout(const PixelRect &map_rect, unsigned padding,
                   int right_inset, int bottom_inset) noexcept
{
  MapLayoutRects l;
  l.rect = map_rect;
  const int p = padding;
  if (map_rect.right - map_rect.left > 2 * p &&
      map_rect.bottom - map_rect.top > 2 * p)
    l.rect = {map_rect.left + p, map_rect.top + p, map_rect.right - p,
              map_rect.bottom - p};
  const int width = l.rect.right - l.rect.left;
  l.top_right = l.rect;
  l.top_right.right -= std::min(right_inset, width);
  l.bottom = l.rect;
  l.bottom.bottom -= bottom_inset;
  l.compass_size = ((19 + 13) * Layout::scale_1024) >> 10;
  return l;
}

namespace {

/* a fixed buffer that never ends in half a character */
class StatusText {
  char buffer[256];
  std::size_t length = 0;

public:
  StatusText() noexcept { buffer[0] = 0; }

  [[gnu::format(printf, 2, 3)]]
  void Append(const char *fmt, ...) noexcept {
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buffer + length, sizeof(buffer) - length,
                                 fmt, ap);
    va_end(ap);
    if (n < 0)
      return;
    if (length + n >= sizeof(buffer)) {
      CropIncompleteUTF8(buffer);
      length = std::char_traits<char>::length(buffer);
    } else
      length += n;
  }

  /** Appends one item, a space apart from the one before it, so that
      items never run together. */
  template<typename... Args>
  void Word(const char *fmt, Args... args) noexcept {
    if (length > 0 && buffer[length - 1] != ' ')
      Append("%s", " ");
    Append(fmt, args...);
    /* a translation may still end in the old trailing space */
    while (length > 0 && buffer[length - 1] == ' ')
      buffer[--length] = 0;
  }

  std::string str() const { return {buffer, length}; }
};

} // namespace

std::string
FormatMapStatusLine(const MapStatusLine &line)
{
  StatusText text;
  if (line.auto_zoom)
    text.Word("%s", TranslateText("AUTO"));
  if (line.pan)
    text.Word("%s", TranslateText("PAN"));

  if (line.replay) {
    if (line.replay_time_scale > 0)
      text.Word(TranslateText("REPLAY %.0fx"), line.replay_time_scale);
    else
      text.Word("%s", TranslateText("REPLAY"));
  } else if (line.simulator)
    text.Word("%s", TranslateText("Simulator"));

  if (line.panel_text2 != nullptr && *line.panel_text2 != 0)
    text.Word("| %s", line.panel_text2);
  else if (line.panel_text != nullptr && *line.panel_text != 0)
    text.Word("%s", line.panel_text);

  if (line.ballast_dumping)
    text.Word(TranslateText("BALLAST %d LITERS"), int(line.ballast_litres));

  const double zoom = std::round(line.web_map_zoom);
  if (std::fabs(line.web_map_zoom - zoom) < 0.01)
    text.Word("Z%d", int(zoom));

  if (line.attribution)
    text.Word("%s", "\xc2\xa9 OpenStreetMap");

  return text.str();
}

std::string
FormatMapScaleText(double metres)
{
  char buffer[32];
  FormatUserDistanceSmart(metres, buffer, true, 1000, 9.999);
  return buffer;
}

void
RenderMapScale(Canvas &canvas, const WindowProjection &projection,
               const PixelRect &rc, double contour_interval) noexcept
{
  if (!projection.IsValid() || canvas.GetFont() == nullptr)
    return;

  const std::string text =
    FormatMapScaleText(projection.GetScreenWidth() / projection.GetScale());
  const PixelSize size = canvas.CalcTextSize(text);
  const int width = rc.right - rc.left;
  if (width < 3 * int(size.width))
    return;

  const int pad = Layout::text_padding;
  const int h = pad + int(size.height);
  PixelRect box{rc.left, rc.bottom - h - 1, rc.left + int(size.width) + 2 * pad,
                rc.bottom};
  canvas.DrawFilledRectangle(box, COLOR_WHITE);
  canvas.SetBackgroundTransparent();
  canvas.SetTextColor(COLOR_BLACK);
  canvas.DrawText({box.left + pad, box.top + pad / 2}, text);

  if (contour_interval > 0) {
    char buffer[32];
    FormatUserAltitude(contour_interval, buffer);
    const PixelSize c = canvas.CalcTextSize(buffer);
    const PixelRect cbox{box.right + pad, box.top,
                         box.right + 3 * pad + int(c.width), box.bottom};
    canvas.DrawFilledRectangle(cbox, COLOR_WHITE);
    canvas.DrawText({cbox.left + pad, cbox.top + pad / 2}, buffer);
  }
}

void
DrawMapStatusLine(Canvas &canvas, const WindowProjection &projection,
                  const PixelRect &bottom, const MapStatusLine &line) noexcept
{
  RenderMapScale(canvas, projection, bottom, 0);
  if (!projection.IsValid())
    return;

  const std::string text = FormatMapStatusLine(line);
  if (text.empty())
    return;

  const Font *font = canvas.GetFont();
  const int height = font != nullptr ? int(font->GetHeight()) : 0;
  /* above the scale legend */
  const PixelPoint p{bottom.left,
                     bottom.bottom - 2 * (height + int(Layout::text_padding))};
  TextInBox(canvas, text.c_str(), p, {TextInBoxMode::OUTLINED}, bottom,
            nullptr);
}

static int
S(int n) noexcept
{
  return (n * int(Layout::scale_1024)) >> 10;
}

static int
Pt(int n) noexcept
{
  return int((unsigned(n) * Layout::pt_scale) >> 10);
}

const char *const NO_MAP_DATA_HINT[NO_MAP_DATA_HINT_LINES] = {
  N_("No map, waypoints or airspace yet."),
  N_("Choose files on the Site Files page of the System settings, or download them with the File Manager."),
  /* the menu button is off by default */
  N_("The menu opens with a double tap on the map or the Menu key."),
};

void
DrawNoMapDataHint(Canvas &canvas, const MapLook &look,
                  const PixelRect &map_rect) noexcept
try {
  canvas.Select(look.overlay_font);
  const int line = int(look.overlay_font.GetLineSpacing()) +
    4 * int(Layout::text_padding);
  /* in the upper third: the glider sits in the middle or below */
  const PixelPoint c{(map_rect.left + map_rect.right) / 2,
                     map_rect.top + int(map_rect.GetHeight()) / 3};

  /* each sentence wrapped to the map's width (less the boxes' frames),
     so that a narrow map cuts none */
  const int margin = 8 * int(Layout::text_padding);
  const unsigned width = map_rect.GetWidth() > 2 * margin + 1
    ? unsigned(int(map_rect.GetWidth()) - 2 * margin) : 1u;
  const TextWidthFunction measure = [&canvas](std::string_view s) {
    return canvas.CalcTextWidth(s);
  };
  std::vector<std::string> lines;
  std::vector<char> buffer;
  for (const char *hint : NO_MAP_DATA_HINT)
    for (const std::string_view l :
           WrapText(TranslateText(hint), width, 0, measure, buffer))
      lines.emplace_back(l);

  const int n = int(lines.size());
  for (int i = 0; i < n; ++i)
    TextInBox(canvas, lines[std::size_t(i)].c_str(),
              {c.x, c.y + (i * 2 - (n - 1)) * line / 2},
              {TextInBoxMode::ROUNDED_BLACK, TextInBoxMode::CENTER,
               TextInBoxMode::MIDDLE, 1},
              map_rect, nullptr);
} catch (...) {
  /* no memory for the lines: the map is drawn without the hint */
}

const char *
GPSStatusText(bool connected, bool location_valid) noexcept
{
  if (!connected)
    return "GPS not connected";
  if (!location_valid)
    return "GPS waiting for fix";
  return nullptr;
}

void
DrawGPSStatus(Canvas &canvas, const MapLook &look, const PixelRect &bottom,
              unsigned line_height, const MoreData &basic) noexcept
{
  const bool connected = basic.alive.IsValid();
  const char *text = GPSStatusText(connected, basic.location_available.IsValid());
  if (text == nullptr)
    return;

  const MaskedIcon &icon = connected ? look.gps_status_icon_2
                                     : look.gps_status_icon_1;
  canvas.Select(look.overlay_font);
  const unsigned f = look.overlay_font.GetHeight();
  const unsigned height = std::max(f, icon.GetSize().height);
  const PixelPoint at{bottom.left,
                      bottom.bottom - int(line_height) - int(height)};
  icon.DrawScaled(canvas, at, height);

  const unsigned width = icon.GetScaledSize(height).width;
  TextInBox(canvas, TranslateText(text),
            {at.x + int(width) + S(4), at.y + int(height) / 2},
            {TextInBoxMode::ROUNDED_BLACK, TextInBoxMode::LEFT,
             TextInBoxMode::MIDDLE},
            bottom, nullptr);
}

void
DrawFlightMode(Canvas &canvas, const MapLook &look, const PixelRect &bottom,
               bool abort, unsigned display_mode,
               int flarm_alarm_level) noexcept
{
  const MaskedIcon &icon = abort ? look.abort_mode_icon
    : display_mode == 1 ? look.climb_mode_icon
    : display_mode == 3 ? look.final_glide_mode_icon
    : look.cruise_mode_icon;

  const unsigned height = std::max(icon.GetSize().height,
                                   Layout::font_dpi * 7 / 25);
  const PixelSize size = icon.GetScaledSize(height);
  const PixelPoint at{bottom.right - int(size.width),
                      bottom.bottom - int(size.height)};
  icon.DrawScaled(canvas, at, height);

  if (flarm_alarm_level < 0)
    return;
  const MaskedIcon &flarm = flarm_alarm_level == 0 ? look.traffic_safe_icon
    : flarm_alarm_level == 1 || flarm_alarm_level == 4
    ? look.traffic_warning_icon : look.traffic_alarm_icon;
  const PixelSize fs = flarm.GetSize();
  flarm.Draw(canvas, {at.x - int(Layout::text_padding) - int(fs.width),
                      bottom.bottom - int(fs.height)});
}

int
StallTickY(const PixelRect &bottom, double ratio) noexcept
{
  const double r = std::clamp(ratio, 0., 1.);
  return bottom.bottom - int((bottom.bottom - bottom.top) * r * r);
}

void
DrawStallRatio(Canvas &canvas, const PixelRect &bottom, double ratio) noexcept
{
  const int y = StallTickY(bottom, ratio);
  canvas.SelectBlackPen();
  canvas.DrawLine({bottom.right - 11, y}, {bottom.right - 1, y});
}

void
DrawPanCross(Canvas &canvas, const MapLook &look, PixelPoint c) noexcept
{
  const int u = int(Layout::scale);
  const int near = 10 * u, far = 20 * u;
  canvas.Select(Pen(2, COLOR_BLACK));
  for (const int sx : {-1, 1})
    for (const int sy : {-1, 1}) {
      const PixelPoint corner{c.x + sx * far, c.y + sy * far};
      canvas.DrawLine(corner, {corner.x - sx * near, corner.y});
      canvas.DrawLine(corner, {corner.x, corner.y - sy * near});
    }

  canvas.Select(look.grey_pen);
  const int a = 30 * u, b = 10 * u;
  canvas.DrawLine({c.x - a, c.y}, {c.x - b, c.y});
  canvas.DrawLine({c.x + a, c.y}, {c.x + b, c.y});
  canvas.DrawLine({c.x, c.y - a}, {c.x, c.y - b});
  canvas.DrawLine({c.x, c.y + a}, {c.x, c.y + b});
}

void
DrawPanInfoLines(Canvas &canvas, PixelPoint anchor, const PixelRect &rc,
                 std::span<const std::string> lines) noexcept
{
  const Font *font = canvas.GetFont();
  const int step = (font != nullptr ? int(font->GetHeight()) : 12) +
    2 * int(Layout::text_padding);
  int y = anchor.y;
  for (const std::string &line : lines) {
    TextInBox(canvas, line.c_str(), {anchor.x, y},
              {TextInBoxMode::OUTLINED, TextInBoxMode::RIGHT,
               TextInBoxMode::BELOW},
              rc, nullptr);
    y += step;
  }
}

unsigned
PageDotsAlpha(std::chrono::steady_clock::duration elapsed,
              bool animated) noexcept
{
  using namespace std::chrono;
  if (elapsed < steady_clock::duration::zero() || elapsed >= seconds(2))
    return 0;
  const auto remaining = seconds(2) - elapsed;
  if (animated && remaining < milliseconds(300))
    return unsigned(duration_cast<nanoseconds>(remaining).count() *
                    8.500000000000002e-7);
  return 255;
}

void
DrawPageDots(Canvas &canvas, const PixelRect &map_rect, int bottom_inset,
             unsigned count, unsigned current, unsigned alpha) noexcept
{
  if (count <= 1 || current >= count || alpha == 0)
    return;

  const int step = Pt(12);
  const int height = Pt(7) + 2 * Pt(5);
  const int width = int(count + 1) * step;
  const int box_bottom = map_rect.bottom - bottom_inset + int(Layout::text_padding)
    - S(12);
  const int left = (map_rect.left + map_rect.right - width) / 2;
  const PixelRect box{left, box_bottom - height, left + width, box_bottom};
  canvas.DrawShadowedPill(box, uint8_t(alpha));

  const unsigned diameter = unsigned(std::max(Pt(7) - 1, 2));
  const Color ink(0, 0, 0, uint8_t(alpha));
  OpenGL::EnableAlphaBlend();
  canvas.Select(Pen(1, ink));
  for (unsigned i = 0; i < count; ++i) {
    const PixelPoint centre{box.left + step * int(i + 1),
                            (box.top + box.bottom) / 2};
    if (i == current)
      canvas.Select(Brush(ink));
    else
      canvas.SelectHollowBrush();
    canvas.DrawCircle(centre, diameter / 2);
  }
  glDisable(GL_BLEND);
}

void
DrawGestureTrail(Canvas &canvas, const GestureLook &look,
                 std::span<const PixelPoint> points, bool bound,
                 const char *label, const PixelRect &map_rect) noexcept
{
  if (points.size() < 2)
    return;

  RoundLines::Draw(look.line, points, bound);

  if (label != nullptr && *label != 0)
    TextInBox(canvas, label,
              {(map_rect.left + map_rect.right) / 2, map_rect.top + S(12)},
              {TextInBoxMode::PILL, TextInBoxMode::CENTER,
               TextInBoxMode::BELOW, 1},
              map_rect, nullptr);
}
