#include "BitmapButtonRenderer.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Image/Bitmap.hpp"

#include <GLES2/gl2.h>

unsigned
BitmapButtonRenderer::GetMinimumButtonWidth() const noexcept
{
  return bitmap.GetWidth();
}

void
BitmapButtonRenderer::DrawButton(Canvas &canvas, const PixelRect &,
                                 ButtonState state) const noexcept
{
  if (use_alpha)
    OpenGL::EnableAlphaBlend();

  if (state == ButtonState::PRESSED)
    canvas.InvertBitmap(bitmap);
  else
    canvas.DrawBitmap({0, 0}, canvas.GetSize(), bitmap);

  if (use_alpha)
    glDisable(GL_BLEND);
}
