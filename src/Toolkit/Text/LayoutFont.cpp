#include "Font.hpp"
#include "Toolkit/Window/Layout.hpp"

unsigned
Layout::GetMinimumControlHeight(const Font &font, unsigned &horizontal_padding,
                                unsigned &vertical_padding) noexcept
{
  return GetMinimumControlHeight(font.GetHeight(), horizontal_padding,
                                 vertical_padding);
}
