#include "ChartLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

using namespace LookUtil;

void
ChartLook::Initialise(bool dark)
{
  const Color blue{0, 50, 255}, red{200, 50, 50}, green{0, 255, 0};
  const Color grid{176, 176, 176};
  const Color foreground = Pick(dark, COLOR_WHITE, COLOR_BLACK);
  const Color background = Pick(dark, COLOR_BLACK, COLOR_WHITE);

  pens[BLUE_THIN_DASH] = Pen(Pen::DASH2, Width80(), blue);
  pens[BLUE_DASH] = Pen(Pen::DASH2, Width80(2), blue);
  pens[BLUE] = Pen(Width80(2), blue);
  pens[RED_THICK_DASH] = Pen(Pen::DASH3, Width80(3), red);
  pens[RED] = Pen(Width80(2), red);
  pens[GREEN_DASH] = Pen(Pen::DASH2, Width80(2), green);
  pens[GREEN] = Pen(Width80(2), green);
  pens[BLACK] = Pen(Width80(2), foreground);
  pens[WHITE] = Pen(Width80(2), background);
  pens[GRID_MINOR] = Pen(Pen::DASH1, Width80(), grid);
  pens[GRID] = Pen(Width80(), grid);
  pens[GRID_ZERO] = Pen(Width80(2), grid);

  positive_color = Color(0, 255, 0);
  negative_color = Color(255, 0, 0);
  bar_color = Pick(dark, Color(64, 64, 64, 128), Color(192, 192, 192, 128));
  label_blank_color = Pick(dark, Color(10, 21, 31, 192),
                           Color(255, 255, 255, 192));
  label_color = foreground;

  LoadPointFont(label_font, 12);
  LoadPointFont(axis_label_font, 10, true);
  LoadPointFont(axis_value_font, 9);

  light_blue_color = Color(160, 208, 243);
  light_orange_color = Color(243, 208, 160);
  background_color = Pick(dark, Color(10, 21, 31), COLOR_WHITE);
  text_color = foreground;
}
