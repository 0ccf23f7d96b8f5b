#include "ReachLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

using namespace LookUtil;

void
ReachLook::Initialise()
{
  const Color brown{120, 49, 24}, blue{56, 85, 167};
  terrain_pen = Pen(Pen::DASH3, Width80(), brown);
  terrain_pen_thick = Pen(Pen::DASH3, Width80(2), brown);
  working_pen = Pen(Pen::DASH1, Width80(), blue);
  working_pen_thick = Pen(Pen::DASH1, Width80(2), blue);
}
