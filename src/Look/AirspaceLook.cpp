#include "AirspaceLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"
#include "FlightData/Settings/MapSettings.hpp"

#include <cstdint>

using namespace LookUtil;

void
AirspaceLook::Initialise(const AirspaceRendererSettings &settings,
                         const Font &_name_font)
{
  for (unsigned i = 0; i < AIRSPACECLASSCOUNT; ++i) {
    const AirspaceClassRendererSettings &s = settings.classes[i];
    Class &c = classes[i];

    c.fill_color = Color(s.fill_color.red, s.fill_color.green,
                         s.fill_color.blue);
    c.fill_brush = Brush(c.fill_color);

    if (s.border_width != 0) {
      const Color border{s.border_color.red, s.border_color.green,
                         s.border_color.blue};
      c.border_pen = Pen(ToPenWidth((std::uint64_t(s.border_width) *
                                     Layout::dpi_scale_80) >> 10),
                         border);
      c.thin_border_pen = Pen(1, border);
    } else
      /* a rebuild must not keep the pens of a former width */
      c.border_pen = c.thin_border_pen = Pen();
  }

  thick_pen = Pen(ToPenWidth((std::uint64_t(5) * Layout::dpi_scale_80) >> 9),
                  COLOR_BLACK);

  intercept_icon.LoadResource("IDB_AIRSPACEI", true);
  intercept_pen = Pen(1, Color(0, 0, 255));
  label_background_color = COLOR_WHITE;
  label_text_color = Color(0, 0, 255);
  label_line_color = Color(96, 96, 96);

  name_font = &_name_font;
  ++serial;
}
