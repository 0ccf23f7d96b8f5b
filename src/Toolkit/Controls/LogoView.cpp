#include "LogoView.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>

static void
Load(Bitmap &bitmap, const char *name)
{
  bitmap.Load(FindBitmapResource(name));
}

LogoView::LogoView()
{
  Load(logo, "IDB_LOGO");
  Load(big_logo, "IDB_LOGO_HD");
  Load(huge_logo, "IDB_LOGO_UHD");
  Load(title, "IDB_TITLE");
  Load(big_title, "IDB_TITLE_HD");
  Load(huge_title, "IDB_TITLE_UHD");
  Load(logo_rgba, "IDB_LOGO_RGBA");
  Load(big_logo_rgba, "IDB_LOGO_HD_RGBA");
  Load(huge_logo_rgba, "IDB_LOGO_UHD_RGBA");
  Load(title_rgba, "IDB_TITLE_RGBA");
  Load(big_title_rgba, "IDB_TITLE_HD_RGBA");
  Load(huge_title_rgba, "IDB_TITLE_UHD_RGBA");
  Load(big_white_title, "IDB_TITLE_HD_WHITE");
  Load(huge_white_title, "IDB_TITLE_UHD_WHITE");

  /* the version text is an extra: the logo works without it */
  try {
    font.Load(FontDescription(std::max(1u, unsigned(std::uint64_t(
                                Layout::font_scale) * 10 / 1024))));
  } catch (...) {
    font.Destroy();
  }
}

LogoView::~LogoView() noexcept = default;

LogoView::Shape
LogoView::GetShape(PixelSize size) noexcept
{
  if (size.width == size.height)
    return Shape::SQUARE;
  return size.height > size.width ? Shape::PORTRAIT : Shape::LANDSCAPE;
}

LogoView::SizeClass
LogoView::GetSizeClass(PixelSize size) noexcept
{
  const unsigned w = size.width, h = size.height;

  switch (GetShape(size)) {
  case Shape::LANDSCAPE:
    if (w > 1023 && h > 339)
      return SizeClass::LARGE;
    if (w >= 510 && h >= 170)
      return SizeClass::MEDIUM;
    break;

  case Shape::PORTRAIT:
    if (w > 659 && h > 499)
      return SizeClass::LARGE;
    if (w >= 330 && h >= 250)
      return SizeClass::MEDIUM;
    break;

  case Shape::SQUARE:
    if (w > 419 && h > 419)
      return SizeClass::LARGE;
    if (w >= 210 && h >= 210)
      return SizeClass::MEDIUM;
    break;
  }

  return SizeClass::SMALL;
}

LogoView::SizeClass
LogoView::GetUsedSizeClass(PixelSize size) const noexcept
{
  const bool has_huge = huge_logo.IsDefined() && huge_title.IsDefined();
  const bool has_big = big_logo.IsDefined() && big_title.IsDefined();

  switch (GetSizeClass(size)) {
  case SizeClass::LARGE:
    if (has_huge)
      return SizeClass::LARGE;
    [[fallthrough]];

  case SizeClass::MEDIUM:
    if (has_big)
      return SizeClass::MEDIUM;
    break;

  case SizeClass::SMALL:
    break;
  }

  return SizeClass::SMALL;
}

LogoView::Placement
LogoView::Place(const PixelRect &rc, PixelSize logo_size,
                PixelSize title_size) noexcept
{
  const Shape shape = GetShape(rc.GetSize());
  const int width = rc.GetWidth(), height = rc.GetHeight();

  int lw = int(logo_size.width), lh = int(logo_size.height);
  int tw = int(title_size.width), th = int(title_size.height);
  int gap = th / 2;

  int total_width, total_height;
  switch (shape) {
  case Shape::PORTRAIT:
    total_width = tw;
    total_height = th + gap + lh;
    break;

  case Shape::LANDSCAPE:
    total_width = lw + gap + tw;
    total_height = lh;
    break;

  case Shape::SQUARE:
  default:
    total_width = lw;
    total_height = lh;
    break;
  }

  if (total_width > 0 && total_height > 0) {
    const int scale = std::min((width - 16) / total_width,
                               (height - 16) / total_height);
    if (scale > 1) {
      lw *= scale;
      lh *= scale;
      tw *= scale;
      th *= scale;
      gap *= scale;
    }
  }

  Placement p;
  switch (shape) {
  case Shape::PORTRAIT: {
    const int margin = (height - th - lh - gap) / 2;
    const int logo_x = rc.left + (width - lw) / 2;
    p.logo = {logo_x, rc.top + margin, logo_x + lw, rc.top + margin + lh};
    const int title_x = rc.left + (width - tw) / 2;
    const int title_y = rc.top + margin + lh + gap;
    p.title = {title_x, title_y, title_x + tw, title_y + th};
    break;
  }

  case Shape::LANDSCAPE: {
    const int margin = (width - tw - gap - lw) / 2;
    const int logo_y = rc.top + (height - lh) / 2;
    p.logo = {rc.left + margin, logo_y, rc.left + margin + lw, logo_y + lh};
    const int title_x = rc.left + margin + lw + gap;
    const int title_y = rc.top + (height - th) / 2;
    p.title = {title_x, title_y, title_x + tw, title_y + th};
    break;
  }

  case Shape::SQUARE: {
    const int x = rc.left + (width - lw) / 2, y = rc.top + (height - lh) / 2;
    p.logo = {x, y, x + lw, y + lh};
    p.title = {x, y, x, y};
    break;
  }
  }

  return p;
}

static void
DrawBlended(Canvas &canvas, const PixelRect &rc, const Bitmap &bitmap) noexcept
{
  if (!bitmap.IsDefined() || rc.IsEmpty())
    return;

  OpenGL::EnableAlphaBlend();
  canvas.DrawBitmap(rc.GetTopLeft(), rc.GetSize(), bitmap);
  glDisable(GL_BLEND);
}

static const Bitmap &
Prefer(const Bitmap &a, const Bitmap &b) noexcept
{
  return a.IsDefined() ? a : b;
}

void
LogoView::Draw(Canvas &canvas, const PixelRect &rc,
               bool white) const noexcept
{
  if (!logo.IsDefined() && !big_logo.IsDefined() && !huge_logo.IsDefined() &&
      !title.IsDefined() && !big_title.IsDefined() && !huge_title.IsDefined())
    return;

  const SizeClass size_class = GetUsedSizeClass(rc.GetSize());
  const Bitmap &plain_logo = size_class == SizeClass::LARGE ? huge_logo
    : size_class == SizeClass::MEDIUM ? big_logo : logo;
  const Bitmap &plain_title = size_class == SizeClass::LARGE ? huge_title
    : size_class == SizeClass::MEDIUM ? big_title : title;
  const Bitmap &alpha_logo = size_class == SizeClass::LARGE ? huge_logo_rgba
    : size_class == SizeClass::MEDIUM ? big_logo_rgba : logo_rgba;
  const Bitmap &alpha_title = size_class == SizeClass::LARGE ? huge_title_rgba
    : size_class == SizeClass::MEDIUM ? big_title_rgba : title_rgba;

  const Bitmap &logo_bitmap = Prefer(alpha_logo, plain_logo);
  const Placement p = Place(rc, logo_bitmap.GetSize(), plain_title.GetSize());

  if (GetShape(rc.GetSize()) != Shape::SQUARE) {
    const Bitmap &title_bitmap = white
      ? (size_class == SizeClass::LARGE ? huge_white_title : big_white_title)
      : Prefer(alpha_title, plain_title);
    DrawBlended(canvas, p.title, title_bitmap);
  }

  DrawBlended(canvas, p.logo, logo_bitmap);

  if (font.IsDefined()) {
    const std::string version = logo_version_text();
    if (!version.empty()) {
      canvas.Select(font);
      canvas.SetTextColor(white ? COLOR_WHITE : COLOR_BLACK);
      canvas.SetBackgroundTransparent();
      canvas.DrawText({rc.left + 2, rc.top + 2}, version);
    }
  }
}
