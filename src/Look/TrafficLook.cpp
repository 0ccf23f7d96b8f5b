#include "TrafficLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

#include <cstdint>

using namespace LookUtil;

void
TrafficLook::Initialise(const Font &_font)
{
  safe_above_color = Color(29, 155, 197);
  safe_below_color = Color(29, 197, 16);
  warning_color = Color(254, 132, 56);
  highlight_color = Color(255, 0, 255);
  alarm_color = Color(251, 53, 47);

  fading_pen = Pen(Pen::DASH1, Width80(), Color(96, 96, 96, 160));
  fading_fill_color = Color(192, 192, 192, 96);

  const auto width = ToPenWidth(std::uint64_t(Layout::dpi_scale_80) >> 9);
  team_pens = {Pen(width, Color(116, 255, 0)), Pen(width, Color(0, 144, 255)),
               Pen(width, Color(255, 232, 0)), Pen(width, Color(255, 0, 203))};

  teammate_icon.LoadResource("IDB_TEAMMATE_POS", true);

  font = &_font;
}
