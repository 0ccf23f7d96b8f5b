#include "FlarmTrafficLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

using namespace LookUtil;

void
FlarmTrafficLook::Initialise(bool _small, bool dark)
{
  small = _small;
  dark_mode = dark;

  warning_color = Color(254, 132, 56);
  alarm_color = Color(251, 53, 47);
  default_color = selection_color = Pick(dark, COLOR_WHITE, COLOR_BLACK);
  passive_color = Color(153, 153, 153);
  background_color = Pick(dark, COLOR_BLACK, COLOR_WHITE);
  radar_color = Color(128, 128, 128);
  safe_above_color = Color(29, 155, 197);
  safe_below_color = Color(29, 197, 16);
  highlight_color = Color(255, 0, 255);
  team_colors = {Color(116, 255, 0), Color(0, 144, 255), Color(255, 232, 0),
                 Color(255, 0, 203)};

  warning_brush = Brush(warning_color);
  alarm_brush = Brush(alarm_color);
  default_brush = Brush(default_color);
  selection_brush = Brush(selection_color);
  passive_brush = Brush(passive_color);
  radar_brush = Brush(radar_color);
  safe_above_brush = Brush(safe_above_color);
  safe_below_brush = Brush(safe_below_color);
  highlight_brush = Brush(highlight_color);
  for (unsigned i = 0; i < team_colors.size(); ++i)
    team_brushes[i] = Brush(team_colors[i]);

  ReinitialiseLayout();
}

void
FlarmTrafficLook::ReinitialiseLayout()
{
  const auto width = Width80(small ? 1 : 2);

  warning_pen = Pen(width, warning_color);
  alarm_pen = Pen(width, alarm_color);
  default_pen = Pen(width, default_color);
  selection_pen = Pen(width, selection_color);
  plane_pen = Pen(width, default_color);
  for (unsigned i = 0; i < team_colors.size(); ++i)
    team_pens[i] = Pen(width, team_colors[i]);
  radar_pen = Pen(width, radar_color);
  unit_fraction_pen = Pen(Width160(), radar_color);
  no_heading_pen = Pen(Width160(), Pick(dark_mode, COLOR_WHITE, COLOR_BLACK));

  LoadPointFont(label_font, 22);
  LoadPointFont(side_info_font, 12);
  LoadPointFont(no_traffic_font, small ? 8 : 12, true);
  LoadPointFont(call_sign_font, 12, true);
  LoadPointFont(info_values_font, 16);
  LoadPointFont(info_units_font, 8);
  LoadPointFont(info_labels_font, 24, true);
}
