#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <string>

class Canvas;
class WindowProjection;

/** The rectangles of the map's screen texts. */
struct MapLayoutRects {
  PixelRect rect, top_right, bottom;
  unsigned compass_size;
};

/**
 * From the map rectangle inside the margins, the padding, the pixels
 * covered at the right (@p right_inset) and at the bottom.
 */
[[gnu::const]] MapLayoutRects
CalculateMapLayout(const PixelRect &map_rect, unsigned padding,
                   int right_inset, int bottom_inset) noexcept;

/** What the status line reports. */
struct MapStatusLine {
  bool auto_zoom = false;
  bool pan = false;
  bool replay = false;
  /* 0 when no replay runs */
  double replay_time_scale = 0;
  bool simulator = false;
  const char *panel_text = nullptr;
  const char *panel_text2 = nullptr;
  bool ballast_dumping = false;
  double ballast_litres = 0;
  double web_map_zoom = 0.5;
  bool attribution = false;
};

/** The status line's text, at most 255 bytes, cut at a whole character. */
[[gnu::pure]] std::string
FormatMapStatusLine(const MapStatusLine &line);

/** The screen width @p metres as the scale legend shows it. */
[[gnu::pure]] std::string
FormatMapScaleText(double metres);

/** The scale legend at the bottom left of @p rc; nothing when narrow. */
void
RenderMapScale(Canvas &canvas, const WindowProjection &projection,
               const PixelRect &rc, double contour_interval) noexcept;

/** The scale legend, then the status line above it. */
void
DrawMapStatusLine(Canvas &canvas, const WindowProjection &projection,
                  const PixelRect &bottom, const MapStatusLine &line) noexcept;
