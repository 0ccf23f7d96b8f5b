#include "VarioLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"
#include "Toolkit/Text/TextCache.hpp"

#include <algorithm>
#include <cstdint>

using namespace LookUtil;

void
VarioLook::Initialise(bool _inverse, bool _colors, unsigned width,
                      const Font &_text_font)
{
  inverse = _inverse;
  colors = _colors;

  background_color = Pick(inverse, COLOR_BLACK, COLOR_WHITE);
  text_color = Pick(inverse, COLOR_WHITE, COLOR_BLACK);
  dimmed_color = Pick(inverse, Color(160, 160, 160), Color(95, 95, 95));

  sink_color = Pick(inverse, Color(196, 128, 30), Color(163, 105, 13));
  climb_color = Pick(inverse, Color(30, 241, 115), Color(25, 148, 3));
  sink_brush = Brush(sink_color);
  climb_brush = Brush(climb_color);

  arc_pen = Pen(Width160(), Color(128, 128, 128));

  climb_icon.LoadResource("IDB_CLIMB", true);

  text_font = &_text_font;

  ReinitialiseLayout(width);
}

static void
FitAndLoad(Font &font, unsigned start, unsigned width, const char *text)
{
  FontDescription description(start);
  FitFontToWidth(description, width, text);
  font.Load(description);
}

void
VarioLook::ReinitialiseLayout(unsigned width, unsigned height)
{
  unsigned c = width;
  scale_percent = 100;
  if (height != 0) {
    const std::uint64_t h = std::uint64_t(height) * 4 / 5;
    const std::uint64_t high = std::uint64_t(width) * 4 / 3;
    c = unsigned(std::clamp<std::uint64_t>(h, width, high));
    scale_percent = unsigned(std::uint64_t(width) * 100 / height);
  }
  layout_size = c;

  /* the pens are in the second colour, the one of the background */
  thick_background_pen = Pen(Width80(2), background_color);
  thin_background_pen = Pen(Width80(), background_color);

  FitAndLoad(scale_font, 8, c / 10, "-5");
  FitAndLoad(value_font, 14, unsigned(c * 0.6666666666666666), "-00.0m");
  FitAndLoad(small_value_font, 8, unsigned(c * 0.23696682464454977), "00.0m");
  FitAndLoad(label_font, 8, c / 2, "Auto MC");

  TextCache::Flush();
}
