#include "GestureLook.hpp"
#include "LookUtil.hpp"

void
GestureLook::Initialise() noexcept
{
  line.first = Color(240, 20, 45);
  line.second = Color(240, 20, 45, 179);
  line.width = LookUtil::Width80(6);
}
