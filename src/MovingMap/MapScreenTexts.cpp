#include "MovingMap/MapScreenTexts.hpp"
#include "Gauges/TextInBox.hpp"
#include "MovingMap/Projection/WindowProjection.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdio>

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

  std::string str() const { return {buffer, length}; }
};

} // namespace

std::string
FormatMapStatusLine(const MapStatusLine &line)
{
  StatusText text;
  if (line.auto_zoom)
    text.Append("%s", "AUTO ");
  if (line.pan)
    text.Append("%s", "PAN ");

  if (line.replay) {
    if (line.replay_time_scale > 0)
      text.Append(TranslateText("REPLAY %.0fx "), line.replay_time_scale);
    else
      text.Append("%s", TranslateText("REPLAY "));
  } else if (line.simulator)
    text.Append("%s", TranslateText("Simulator"));

  if (line.panel_text2 != nullptr && *line.panel_text2 != 0)
    text.Append("| %s", line.panel_text2);
  else if (line.panel_text != nullptr && *line.panel_text != 0)
    text.Append("%s", line.panel_text);

  if (line.ballast_dumping)
    text.Append(TranslateText("BALLAST %d LITERS "), int(line.ballast_litres));

  const double zoom = std::round(line.web_map_zoom);
  if (std::fabs(line.web_map_zoom - zoom) < 0.01)
    text.Append("Z%d ", int(zoom));

  if (line.attribution)
    text.Append("%s", "\xc2\xa9 OpenStreetMap ");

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
  if (!projection.IsValid())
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
