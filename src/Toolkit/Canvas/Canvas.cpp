#include "Canvas.hpp"
#include "Clip.hpp"
#include "GLState.hpp"
#include "GLTexture.hpp"
#include "Shaders.hpp"

#include <algorithm>
#include <array>

using namespace OpenGL;

bool
Canvas::NeedsOutline() const noexcept
{
  if (pen.width == 0)
    return false;
  if (brush.IsHollow())
    return true;
  return !pen.color.SameRGB(brush.color);
}

bool
Canvas::IsCircleVisible(PixelPoint center, unsigned radius) const noexcept
{
  const int64_t x = center.x, y = center.y, r = radius;
  return x + r >= 0 && x < int64_t(size.width) + r &&
    y + r >= 0 && y < int64_t(size.height) + r;
}

namespace {

/** @p rc limited to the clip box; empty when nothing of it remains. */
PixelRect
ClipRect(const PixelRect &rc, PixelSize canvas_size) noexcept
{
  const CanvasClip::Box box = CanvasClip::GetClipBox(canvas_size);
  return {std::max(rc.left, box.min_x), std::max(rc.top, box.min_y),
          std::min(rc.right, box.max_x), std::min(rc.bottom, box.max_y)};
}

/** The strip corners (left, top), (right, top), (left, bottom), (right, bottom). */
std::array<BulkPixelPoint, 4>
ToStrip(const PixelRect &rc) noexcept
{
  using CanvasClip::Narrow;
  return {
    Narrow({rc.left, rc.top}), Narrow({rc.right, rc.top}),
    Narrow({rc.left, rc.bottom}), Narrow({rc.right, rc.bottom}),
  };
}

} // namespace

void
Canvas::DrawFilledRectangle(const PixelRect &rc, const Color &color) noexcept
{
  const PixelRect clipped = ClipRect(rc, size);
  if (clipped.IsEmpty())
    return;

  const auto vertices = ToStrip(clipped);
  SetColor(color);
  const ScopeVertexPointer vp(vertices.data());
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void
Canvas::DrawRectangle(const PixelRect &rc) noexcept
{
  if (!brush.IsHollow())
    DrawFilledRectangle(rc, brush.color);

  if (NeedsOutline())
    DrawOutlineRectangle(rc);
}

namespace {

void
DrawFrame(Canvas &canvas, const PixelRect &rc, int w,
          const Color &color) noexcept
{
  if (rc.IsEmpty() || w <= 0 || w >= rc.GetWidth() || w >= rc.GetHeight())
    return;

  const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
  canvas.DrawFilledRectangle({l, t, r, t + w}, color);
  canvas.DrawFilledRectangle({l, b - w, r, b}, color);
  canvas.DrawFilledRectangle({l, t + w, l + w, b - w}, color);
  canvas.DrawFilledRectangle({r - w, t + w, r, b - w}, color);
}

} // namespace

void
Canvas::DrawOutlineRectangle(const PixelRect &rc) noexcept
{
  DrawFrame(*this, rc, pen.width, pen.color);
}

void
Canvas::DrawOutlineRectangle(const PixelRect &rc, const Color &color) noexcept
{
  DrawFrame(*this, rc, 1, color);
}

void
Canvas::DrawGreyFrame(const PixelRect &rc) noexcept
{
  DrawOutlineRectangle(rc, Color(64, 64, 64));
}

void
Canvas::DrawRaisedEdge(PixelRect &rc) noexcept
{
  const PixelPoint light[3] = {
    {rc.left, rc.bottom - 2}, {rc.left, rc.top}, {rc.right - 1, rc.top},
  };
  DrawExactPolyline(light, 3, Color(240, 240, 240), 1);

  const PixelPoint dark[3] = {
    {rc.left, rc.bottom - 1}, {rc.right - 1, rc.bottom - 1},
    {rc.right - 1, rc.top + 1},
  };
  DrawExactPolyline(dark, 3, Color(128, 128, 128), 1);

  rc.Grow(-1);
}

void
Canvas::InvertRectangle(const PixelRect &rc) noexcept
{
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);

  DrawFilledRectangle(rc, COLOR_WHITE);

  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void
Canvas::FadeRectangle(const PixelRect &rc, uint8_t alpha) noexcept
{
  EnableAlphaBlend();
  DrawFilledRectangle(rc, COLOR_WHITE.WithAlpha(alpha));
  glDisable(GL_BLEND);
}

void
Canvas::DrawGradientRectangle(const PixelRect &rc, const Color &top,
                              const Color &bottom) noexcept
{
  const PixelRect clipped = ClipRect(rc, size);
  if (clipped.IsEmpty())
    return;

  /* a cut edge gets the colour of its position in the gradient */
  const double h = rc.GetHeight();
  auto mix = [&](int32_t y) {
    const float f = float((y - rc.top) / h);
    return Color::FromFloats(top.Red() + (bottom.Red() - top.Red()) * f,
                             top.Green() + (bottom.Green() - top.Green()) * f,
                             top.Blue() + (bottom.Blue() - top.Blue()) * f,
                             top.Alpha() + (bottom.Alpha() - top.Alpha()) * f);
  };
  const Color c0 = mix(clipped.top), c1 = mix(clipped.bottom);

  const GLfloat colors[16] = {
    c0.Red(), c0.Green(), c0.Blue(), c0.Alpha(),
    c0.Red(), c0.Green(), c0.Blue(), c0.Alpha(),
    c1.Red(), c1.Green(), c1.Blue(), c1.Alpha(),
    c1.Red(), c1.Green(), c1.Blue(), c1.Alpha(),
  };

  const auto vertices = ToStrip(clipped);
  const ScopeVertexPointer vp(vertices.data());
  glEnableVertexAttribArray(ATTRIB_COLOR);
  glVertexAttribPointer(ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableVertexAttribArray(ATTRIB_COLOR);
}

void
Canvas::DrawCenteredRectangle(PixelPoint center, PixelSize half) noexcept
{
  const int32_t w = int32_t(half.width), h = int32_t(half.height);
  DrawRectangle({center.x - w, center.y - h, center.x + w, center.y + h});
}

/* textures */

void
Canvas::DrawTexture(const GLTexture &texture, const PixelRect &dest,
                    const PixelRect &src) noexcept
{
  texture_shader.Use();
  texture.Bind();
  texture.Draw(dest, src);
  solid_shader.Use();
}

void
Canvas::DrawBitmap(PixelPoint pos, PixelSize dest_size,
                   const GLTexture &texture) noexcept
{
  DrawTexture(texture, {pos, dest_size}, PixelRect{texture.GetSize()});
}

void
Canvas::Stretch(PixelPoint pos, PixelSize dest_size, const GLTexture &texture,
                PixelPoint src_pos, PixelSize src_size) noexcept
{
  DrawTexture(texture, {pos, dest_size}, {src_pos, src_size});
}

void
Canvas::Copy(PixelPoint pos, PixelSize dest_size, const GLTexture &texture,
             PixelPoint src_pos) noexcept
{
  DrawTexture(texture, {pos, dest_size}, {src_pos, dest_size});
}

void
Canvas::Copy(const GLTexture &texture) noexcept
{
  Copy({0, 0}, texture.GetSize(), texture, {0, 0});
}

void
Canvas::InvertBitmap(const GLTexture &texture) noexcept
{
  invert_shader.Use();
  texture.Bind();
  texture.Draw(GetRect(), PixelRect{texture.GetSize()});
  solid_shader.Use();
}

void
Canvas::DrawAlphaMask(PixelPoint pos, PixelSize dest_size,
                      const GLTexture &texture, PixelPoint src_pos,
                      PixelSize src_size, const Color &color) noexcept
{
  UseAlphaProgram(color);
  EnableAlphaBlend();
  texture.Bind();
  texture.Draw({pos, dest_size}, {src_pos, src_size});
  glDisable(GL_BLEND);
  solid_shader.Use();
}

SubCanvas::SubCanvas(Canvas &parent, PixelPoint position,
                     PixelSize _size) noexcept
  :Canvas(parent.GetOffset() + position, _size), relative(position)
{
  if (relative != PixelPoint{0, 0}) {
    OpenGL::translate += relative;
    UploadTranslate();
  }
}

SubCanvas::~SubCanvas() noexcept
{
  if (relative != PixelPoint{0, 0}) {
    OpenGL::translate -= relative;
    UploadTranslate();
  }
}
