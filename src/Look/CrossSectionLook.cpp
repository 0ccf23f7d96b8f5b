#include "CrossSectionLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

void
CrossSectionLook::Initialise(const Font &font) noexcept
{
  background_color = COLOR_WHITE;
  text_color = COLOR_BLACK;
  sky_color = Color(160, 208, 243);
  terrain_color = terrain_fill_color = Color(128, 69, 21);
  sea_color = sea_fill_color = Color(189, 197, 213);
  grid_pen = Pen(Pen::DASH2, LookUtil::Width160(), Color(96, 96, 96));
  aircraft_color = COLOR_BLACK;
  grid_font = &font;
}
