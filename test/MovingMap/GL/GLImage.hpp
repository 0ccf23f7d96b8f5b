#pragma once

#include "Toolkit/Canvas/GL/GLFixture.hpp"

#include <cstdint>
#include <cstdio>
#include <vector>

/** The pixels of the bound frame buffer, read at once (canvas y down):
    probing pixel by pixel would read the GL buffer every time. */
class GLImage {
  int width, height;
  std::vector<std::uint8_t> rgba;

public:
  explicit GLImage(PixelSize size)
    :width(int(size.width)), height(int(size.height)),
     rgba(std::size_t(width) * height * 4) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  }

  /** Writes a binary PPM (for looking at a failing probe). */
  void Save(const char *path) const {
    if (FILE *f = std::fopen(path, "wb")) {
      std::fprintf(f, "P6\n%d %d\n255\n", width, height);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const RGB c = (*this)(x, y);
          const unsigned char rgb[3] = {(unsigned char)c.r,
                                        (unsigned char)c.g,
                                        (unsigned char)c.b};
          std::fwrite(rgb, 1, 3, f);
        }
      std::fclose(f);
    }
  }

  /** White outside the buffer. */
  RGB operator()(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
      return kWhite;
    const std::uint8_t *p =
      &rgba[(std::size_t(height - 1 - y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }

  /** Whether @p colour appears within @p r pixels of @p p. */
  bool Near(PixelPoint p, RGB colour, int r = 3, int tolerance = 6) const {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if ((*this)(p.x + dx, p.y + dy).Near(colour, tolerance))
          return true;
    return false;
  }

  /** The pixels of the box [x0, x1) × [y0, y1) near @p colour. */
  unsigned Count(int x0, int y0, int x1, int y1, RGB colour,
                 int tolerance = 40) const {
    unsigned n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if ((*this)(x, y).Near(colour, tolerance))
          ++n;
    return n;
  }
};
