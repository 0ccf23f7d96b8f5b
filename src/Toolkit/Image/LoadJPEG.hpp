#pragma once

#include "UncompressedImage.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstddef>
#include <span>

/**
 * Decodes a JPEG image from memory into RGB rows, top-down.  Only images
 * of three components are decoded; others (grey, CMYK) give an empty
 * image.  Throws on a damaged or truncated file.
 */
UncompressedImage
LoadJPEG(std::span<const std::byte> data);

/** The same from a file; a file that cannot be opened gives an empty image. */
UncompressedImage
LoadJPEGFile(Path path);
