#pragma once

/* Small encoders that make test images in memory or on disk. */

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

inline std::span<const std::byte>
AsBytes(std::string_view s) noexcept
{
  return {reinterpret_cast<const std::byte *>(s.data()), s.size()};
}

struct PngOptions {
  int color_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  /* palette entries (RGB) for PNG_COLOR_TYPE_PALETTE */
  std::vector<png_color> palette;
  /* a transparent grey value (grey images) */
  int transparent_grey = -1;
};

inline PngOptions
Png(int color_type, int bit_depth = 8, std::vector<png_color> palette = {},
    int transparent_grey = -1)
{
  PngOptions o;
  o.color_type = color_type;
  o.bit_depth = bit_depth;
  o.palette = std::move(palette);
  o.transparent_grey = transparent_grey;
  return o;
}

/** The CRC-32 of PNG chunks. */
inline uint32_t
Crc32(std::string_view data)
{
  uint32_t crc = 0xFFFFFFFF;
  for (const char ch : data) {
    crc ^= uint8_t(ch);
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

/** A PNG of @p width × @p height with @p rows as the raw row bytes. */
inline std::string
EncodePNG(unsigned width, unsigned height, const std::vector<uint8_t> &rows,
          const PngOptions &options = {})
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                            nullptr, nullptr);
  png_infop info = png_create_info_struct(png);

  std::string out;
  png_set_write_fn(png, &out, [](png_structp p, png_bytep data, size_t n) {
    static_cast<std::string *>(png_get_io_ptr(p))
      ->append(reinterpret_cast<const char *>(data), n);
  }, nullptr);

  png_set_IHDR(png, info, width, height, options.bit_depth,
               options.color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!options.palette.empty())
    png_set_PLTE(png, info, options.palette.data(), int(options.palette.size()));
  if (options.transparent_grey >= 0) {
    png_color_16 trans{};
    trans.gray = png_uint_16(options.transparent_grey);
    png_set_tRNS(png, info, nullptr, 0, &trans);
  }

  png_write_info(png, info);
  const std::size_t pitch = rows.size() / height;
  for (unsigned y = 0; y < height; ++y)
    png_write_row(png, rows.data() + y * pitch);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

/** A JPEG of 1 (grey) or 3 (RGB) components. */
inline std::string
EncodeJPEG(unsigned width, unsigned height, unsigned components,
           const std::vector<uint8_t> &pixels)
{
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);

  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);

  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = int(components);
  cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < height) {
    JSAMPROW row = const_cast<uint8_t *>(pixels.data()) +
      std::size_t(cinfo.next_scanline) * width * components;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);

  std::string out{reinterpret_cast<const char *>(buffer), size};
  std::free(buffer);
  return out;
}

/** An RGB TIFF whose pixel (x, y) is @p colour (x, y), top row first. */
inline void
WriteTIFF(const std::string &path, unsigned width, unsigned height,
          const std::function<std::array<uint8_t, 3>(unsigned, unsigned)> &colour)
{
  TIFF *tiff = TIFFOpen(path.c_str(), "w");
  if (tiff == nullptr)
    throw std::runtime_error("cannot write " + path);

  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);

  std::vector<uint8_t> row(3 * std::size_t(width));
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const auto c = colour(x, y);
      row[3 * x] = c[0];
      row[3 * x + 1] = c[1];
      row[3 * x + 2] = c[2];
    }
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  TIFFClose(tiff);
}
