#include "MaskedIcon.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Toolkit/Canvas/Shaders.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <string>

unsigned
ChooseIconDensity(unsigned dpi, bool has160, bool has320,
                  bool has480) noexcept
{
  if (dpi >= 400 && has480)
    return 480;
  if (dpi >= 240 && has320)
    return 320;
  if (dpi >= 128 && has160)
    return 160;
  return 96;
}

unsigned
GetIconDpi() noexcept
{
  return Layout::small_screen ? Layout::font_dpi * 3 / 2 : Layout::font_dpi;
}

unsigned
GetIconScale(unsigned font_scale, unsigned density) noexcept
{
  return unsigned(((uint64_t(font_scale) * 110592u) >> 10) / (3 * density));
}

void
MaskedIcon::LoadResource(BitmapResourceId base, BitmapResourceId v160,
                         BitmapResourceId v320, BitmapResourceId v480,
                         bool center)
{
  const unsigned density =
    ChooseIconDensity(GetIconDpi(), v160.IsDefined(), v320.IsDefined(),
                      v480.IsDefined());
  const BitmapResourceId id = density == 480 ? v480
    : density == 320 ? v320
    : density == 160 ? v160
    : base;

  bitmap.Load(id);
  keep_colours = bitmap.HasColour();

  const unsigned g = GetIconScale(Layout::font_scale, density);
  const PixelSize bitmap_size = bitmap.GetSize();
  size = {(bitmap_size.width * g) >> 10, (bitmap_size.height * g) >> 10};
  origin = center
    ? PixelPoint{int(size.width / 2), int(size.height / 2)}
    : PixelPoint{0, 0};
}

void
MaskedIcon::LoadResource(const char *name, bool center)
{
  const std::string base{name};
  LoadResource(FindBitmapResource(name),
               FindBitmapResource((base + "_MDPI").c_str()),
               FindBitmapResource((base + "_XHDPI").c_str()),
               FindBitmapResource((base + "_XXHDPI").c_str()),
               center);
}

void
MaskedIcon::LoadSharpResource(const char *name, bool center)
{
  LoadResource(name, center);

  const std::string base{name};
  for (const char *suffix : {"_XXHDPI", "_XHDPI", "_MDPI"})
    if (const BitmapResourceId id = FindBitmapResource((base + suffix).c_str());
        id.IsDefined()) {
      bitmap.Load(id);
      keep_colours = bitmap.HasColour();
      return;
    }
}

PixelSize
MaskedIcon::GetScaledSize(unsigned height) const noexcept
{
  if (height == 0 || size.height == 0 || height == size.height)
    return size;

  return {unsigned(uint64_t(height) * size.width / size.height), height};
}

bool
MaskedIcon::IsInverted(const Canvas &canvas) const noexcept
{
  if (keep_colours)
    return false;

  const Color &c = canvas.GetTextColor();
  return unsigned(c.RedByte()) + c.GreenByte() + c.BlueByte() > 384;
}

void
MaskedIcon::DrawTexture(Canvas &, const PixelRect &dest,
                        bool invert) const noexcept
{
  if (!bitmap.IsDefined())
    return;

  (invert ? OpenGL::invert_shader : OpenGL::texture_shader).Use();
  OpenGL::EnableAlphaBlend();
  const GLTexture &texture = bitmap.GetNative();
  texture.Bind();
  texture.Draw(dest, PixelRect{texture.GetSize()});
  glDisable(GL_BLEND);
  OpenGL::solid_shader.Use();
}

void
MaskedIcon::Draw(Canvas &canvas, PixelPoint pos) const noexcept
{
  DrawTexture(canvas, PixelRect{pos - origin, size}, false);
}

void
MaskedIcon::DrawScaled(Canvas &canvas, PixelPoint pos,
                       unsigned height) const noexcept
{
  if (size.height == 0)
    return;

  if (height == 0 || height == size.height) {
    Draw(canvas, pos);
    return;
  }

  const PixelSize scaled = GetScaledSize(height);
  const PixelPoint scaled_origin{
    int(int64_t(origin.x) * height / size.height),
    int(int64_t(origin.y) * height / size.height),
  };
  DrawTexture(canvas, PixelRect{pos - scaled_origin, scaled},
              IsInverted(canvas));
}

void
MaskedIcon::DrawCentered(Canvas &canvas, const PixelRect &rc) const noexcept
{
  const PixelPoint pos{
    int((int64_t(rc.left) + rc.right - size.width) / 2),
    int((int64_t(rc.top) + rc.bottom - size.height) / 2),
  };
  DrawTexture(canvas, PixelRect{pos, size}, IsInverted(canvas));
}
