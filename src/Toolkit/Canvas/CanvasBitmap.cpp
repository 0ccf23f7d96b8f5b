/* The Bitmap forms of the canvas's texture operations; an empty bitmap
   draws nothing. */

#include "Canvas.hpp"
#include "GLTexture.hpp"
#include "Toolkit/Image/Bitmap.hpp"

void
Canvas::DrawBitmap(PixelPoint pos, PixelSize dest_size,
                   const Bitmap &bitmap) noexcept
{
  if (bitmap.IsDefined())
    DrawBitmap(pos, dest_size, bitmap.GetNative());
}

void
Canvas::Stretch(PixelPoint pos, PixelSize dest_size, const Bitmap &bitmap,
                PixelPoint src_pos, PixelSize src_size) noexcept
{
  if (bitmap.IsDefined())
    Stretch(pos, dest_size, bitmap.GetNative(), src_pos, src_size);
}

void
Canvas::Copy(PixelPoint pos, PixelSize dest_size, const Bitmap &bitmap,
             PixelPoint src_pos) noexcept
{
  if (bitmap.IsDefined())
    Copy(pos, dest_size, bitmap.GetNative(), src_pos);
}

void
Canvas::Copy(const Bitmap &bitmap) noexcept
{
  if (bitmap.IsDefined())
    Copy(bitmap.GetNative());
}

void
Canvas::InvertBitmap(const Bitmap &bitmap) noexcept
{
  if (bitmap.IsDefined())
    InvertBitmap(bitmap.GetNative());
}
