#pragma once

#include "UncompressedImage.hpp"

#include <cstddef>
#include <span>

/**
 * Decodes a PNG image from memory: 16-bit channels are stripped to 8,
 * palettes and low-bit grey are expanded, transparency becomes alpha,
 * grey with alpha becomes RGBA.  Rows top-down.  Throws on a damaged
 * file or an unsupported colour type (grey with a transparency chunk).
 */
UncompressedImage
LoadPNG(std::span<const std::byte> data);
