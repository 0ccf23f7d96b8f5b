#include "TraceHistoryLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

using namespace LookUtil;

void
TraceHistoryLook::Initialise(bool dark) noexcept
{
  dark_mode = dark;
  axis_pen = Pen(Width160(), Color(128, 128, 128));
  line_pen = Pen(Width80(2), Pick(dark, COLOR_WHITE, COLOR_BLACK));
}
