#include "OverlayLook.hpp"
#include "Toolkit/Look/LookUtil.hpp"

void
OverlayLook::Initialise(const Font &_font)
{
  map_scale_left_icon.LoadResource("IDB_MAPSCALE_LEFT");
  map_scale_right_icon.LoadResource("IDB_MAPSCALE_RIGHT");
  contour_spacing_icon.LoadResource("IDB_CONTOUR_SPACING");

  font = &_font;

  overlay_pen = Pen(LookUtil::Width80(2), Color(64, 64, 64));
  overlay_halo_pen = Pen(LookUtil::Width80(2), COLOR_WHITE);
}
