#include "TaskLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

using namespace LookUtil;

void
TaskLook::Initialise()
{
  const Color task{98, 78, 144}, magenta{255, 0, 255};

  oz_active_pen = Pen(Width80(2), task);
  oz_inactive_pen = Pen(Width80(), task);
  oz_shadow_pen = Pen(Width80(), Color(49, 39, 72));
  leg_active_pen = Pen(Pen::DASH2, Width80(2), task);
  leg_inactive_pen = Pen(Pen::DASH2, Width80(), task);
  arrow_active_pen = Pen(Width80(2), task);
  arrow_inactive_pen = Pen(Width80(), task);
  isoline_pen = Pen(Pen::DASH2, Width80(), magenta);
  bearing_pen = Pen(Width80(2), magenta);
  best_cruise_track_pen = Pen(Width80(), Color(127, 0, 127));
  best_cruise_track_brush = Brush(magenta.WithAlpha(160));
  highlight_pen = Pen(Width80(4), COLOR_BLACK);

  target_icon.LoadResource("IDB_TARGET", true);

  gray_color = Color(128, 128, 128);
  green_color = Color(0, 255, 0);
  orange_color = Color(255, 162, 0);
  light_gray_color = Color(192, 192, 192);
  unreachable_terrain_color = Color(255, 128, 128);
}
