#include "DrawingUtil.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"

void
EnableAlphaBlending() noexcept
{
  OpenGL::EnableAlphaBlend();
}

namespace Layout {

uint32_t
PtScale(uint32_t v) noexcept
{
  return PtScale(v, pt_scale);
}

int
PtScaleSigned(int v) noexcept
{
  return PtScaleSigned(v, pt_scale);
}

} // namespace Layout

PixelRect
GetParentClientRect(const Window &window) noexcept
{
  const ContainerWindow *parent = window.GetParent();
  return parent != nullptr ? parent->GetClientRect() : PixelRect{};
}
