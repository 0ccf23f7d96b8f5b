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
[[gnu::pure]] MapLayoutRects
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
std::string
FormatMapScaleText(double metres);

/** The scale legend at the bottom left of @p rc; nothing when narrow. */
void
RenderMapScale(Canvas &canvas, const WindowProjection &projection,
               const PixelRect &rc, double contour_interval) noexcept;

/** The scale legend, then the status line above it. */
void
DrawMapStatusLine(Canvas &canvas, const WindowProjection &projection,
                  const PixelRect &bottom, const MapStatusLine &line) noexcept;

struct MapLook;
struct MoreData;
struct GestureLook;

#include <chrono>
#include <span>

/** The lines that tell a pilot with an empty data folder where maps,
    waypoints and airspace come from, and how to open the menu
    (untranslated). */
inline constexpr unsigned NO_MAP_DATA_HINT_LINES = 3;
extern const char *const NO_MAP_DATA_HINT[NO_MAP_DATA_HINT_LINES];

/** NO_MAP_DATA_HINT in the middle of @p map_rect. */
void
DrawNoMapDataHint(Canvas &canvas, const MapLook &look,
                  const PixelRect &map_rect) noexcept;

/** "GPS not connected", "GPS waiting for fix" or none (untranslated). */
[[gnu::pure]] const char *
GPSStatusText(bool connected, bool location_valid) noexcept;

/** The GPS status icon and its text at the bottom left of @p bottom. */
void
DrawGPSStatus(Canvas &canvas, const MapLook &look, const PixelRect &bottom,
              unsigned line_height, const MoreData &basic) noexcept;

/**
 * The flight-mode icon (abort, circling, final glide or cruise) at the
 * bottom right, and to its left the FLARM status icon by alarm level
 * (@p flarm_alarm_level negative: none).
 */
void
DrawFlightMode(Canvas &canvas, const MapLook &look, const PixelRect &bottom,
               bool abort, unsigned display_mode,
               int flarm_alarm_level) noexcept;

/** The height of the stall tick for a stall ratio (limited to 0 ... 1). */
[[gnu::pure]] int
StallTickY(const PixelRect &bottom, double ratio) noexcept;

/** The tick at the right edge of @p bottom. */
void
DrawStallRatio(Canvas &canvas, const PixelRect &bottom, double ratio) noexcept;

/** The four corner brackets and the axis lines around @p centre. */
void
DrawPanCross(Canvas &canvas, const MapLook &look, PixelPoint centre) noexcept;

/**
 * The lines about the pan centre, one TextInBox each, right-aligned at
 * @p anchor and going down.
 */
void
DrawPanInfoLines(Canvas &canvas, PixelPoint anchor, const PixelRect &rc,
                 std::span<const std::string> lines) noexcept;

/**
 * The alpha of the page dots @p elapsed after a page change: 255, fading
 * in the last 300 ms when animated; 0 after 2 s.
 */
[[gnu::const]] unsigned
PageDotsAlpha(std::chrono::steady_clock::duration elapsed,
              bool animated) noexcept;

/** The page dots centred at the bottom of @p map_rect. */
void
DrawPageDots(Canvas &canvas, const PixelRect &map_rect, int bottom_inset,
             unsigned count, unsigned current, unsigned alpha) noexcept;

/** The trail of the gesture being drawn and its label. */
void
DrawGestureTrail(Canvas &canvas, const GestureLook &look,
                 std::span<const PixelPoint> points, bool bound,
                 const char *label, const PixelRect &map_rect) noexcept;
