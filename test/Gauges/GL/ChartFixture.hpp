#pragma once

#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Look/LookTestUtil.hpp"
#include "Look/ChartLook.hpp"

#include <optional>

/* pixels that differ from @p background, inside and outside a rectangle */
struct InkCount {
  unsigned inside = 0, outside = 0;
};

inline InkCount
CountInk(const Surface &s, PixelSize size, const PixelRect &rc,
         RGB background = kWhite, int tolerance = 8)
{
  InkCount c;
  for (int y = 0; y < int(size.height); ++y)
    for (int x = 0; x < int(size.width); ++x)
      if (!s(x, y).Near(background, tolerance)) {
        if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom)
          ++c.inside;
        else
          ++c.outside;
      }
  return c;
}

/** A GL context, a layout of one pixel per unit and the chart look. */
class ChartFixture : public GLFixture {
protected:
  std::optional<ScopedLayout> layout;
  ChartLook look;

  void SetUp() override {
    GLFixture::SetUp();
    SetUpFonts();
    layout.emplace(PixelSize{800, 480}, 96);
    Layout::scale_1024 = 1024;
    Layout::scale = 1;
    Layout::font_scale = 1024;
    Layout::text_padding = 2;
    Layout::dpi_scale_80 = 1024;
    Layout::dpi_scale_160 = 1024;
    look.Initialise(false);
  }

  void TearDown() override {
    layout.reset();
    GLFixture::TearDown();
  }
};

#include <functional>
#include <vector>

/** Every pixel of a surface of @p size, row by row. */
inline std::vector<RGB>
ReadAll(const Surface &s, PixelSize size)
{
  std::vector<RGB> v;
  v.reserve(size.width * size.height);
  for (int y = 0; y < int(size.height); ++y)
    for (int x = 0; x < int(size.width); ++x)
      v.push_back(s(x, y));
  return v;
}

/** What @p draw paints into a fresh white surface of @p size. */
inline std::vector<RGB>
Paint(PixelSize size, const std::function<void(Canvas &)> &draw)
{
  Surface surface(size);
  draw(surface.GetCanvas());
  return ReadAll(surface, size);
}

/** Pixels of @p pixels near @p colour. */
inline unsigned
CountNear(const std::vector<RGB> &pixels, RGB colour, int tolerance = 10)
{
  unsigned n = 0;
  for (const RGB &p : pixels)
    n += p.Near(colour, tolerance);
  return n;
}
