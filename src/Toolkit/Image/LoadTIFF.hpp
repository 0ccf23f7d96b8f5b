#pragma once

#include "UncompressedImage.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdint>
#include <memory>

typedef struct tiff TIFF;

struct TiffCloser {
  void operator()(TIFF *tiff) const noexcept;
};

/** An open TIFF handle, closed with the object. */
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

/** The largest width or height of a TIFF image that is read. */
inline constexpr unsigned kMaxTiffSize = 8192;

/**
 * Opens a TIFF file for reading (the library's warnings are silenced,
 * once per process).  Throws "Failed to open TIFF file: " and the path.
 */
TiffHandle
OpenTiff(Path path);

/**
 * Reads the image through the library's RGBA reader and magnifies it
 * four times (bilinear) when the result stays within 268435456 bytes.
 * The result is RGBA with rows bottom-up.  Throws "TIFF file is too
 * large" beyond 8192 pixels a side, or the library's message.
 */
UncompressedImage
LoadTiffImage(TIFF *tiff);

/** OpenTiff(), LoadTiffImage(), close. */
UncompressedImage
LoadTiffFile(Path path);

/**
 * The four-times bilinear magnification of an RGBA raster of
 * @p width × @p height pixels (four bytes each, R, G, B, A).
 */
UncompressedImage
MagnifyRGBA4(const uint8_t *pixels, unsigned width, unsigned height);
