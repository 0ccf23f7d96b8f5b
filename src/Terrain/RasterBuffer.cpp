#include "RasterBuffer.hpp"

void
RasterBuffer::Resize(unsigned _width, unsigned _height)
{
  const std::size_t n = std::size_t(_width) * _height;
  if (n > capacity || data == nullptr) {
    data.reset();
    capacity = 0;
    data = std::make_unique_for_overwrite<int16_t[]>(n > 0 ? n : 1);
    capacity = n;
  }

  width = _width;
  height = _height;
}
