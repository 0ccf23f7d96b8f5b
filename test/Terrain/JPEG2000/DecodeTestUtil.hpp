#pragma once

/*
 * Whole decodes for the tests: the tiles that the decoder delivers are
 * put together into one image per component; reference images come
 * from PGX files and from OpenJPEG's command-line tools, run as an
 * independent encoder (and, for fixtures without a source raster, as a
 * reference decoder).
 */

#include "CodeStreamTestUtil.hpp"
#include "support/TempDir.hpp"
#include "Terrain/JPEG2000/J2kDecoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace j2k_test {

/** One component on its sample grid. */
struct Image {
  unsigned x0 = 0, y0 = 0, width = 0, height = 0;
  std::vector<int32_t> samples;

  int32_t At(unsigned x, unsigned y) const {
    return samples[std::size_t(y) * width + x];
  }
};

/** Puts the delivered tiles together, one image per component. */
class ImageCollector : public J2kTileCallback {
public:
  struct Piece {
    unsigned tile, component, x0, y0, x1, y1;
    std::vector<int32_t> samples;
  };

  std::vector<Piece> pieces;
  std::vector<std::string> comments;

  void ProcessComment(const char *data, std::size_t length) noexcept override {
    comments.emplace_back(data != nullptr ? std::string(data, length) : std::string());
  }

  void PutTileData(unsigned index, unsigned x0, unsigned y0, unsigned x1,
                   unsigned y1, const SampleMatrix &m) noexcept override {
    unsigned component = 0;
    for (const auto &p : pieces)
      if (p.tile == index)
        ++component;

    Piece p{index, component, x0, y0, x1, y1, {}};
    for (unsigned r = 0; r < m.GetNumRows(); ++r)
      p.samples.insert(p.samples.end(), m.GetRow(r), m.GetRow(r) + m.GetNumCols());
    pieces.push_back(std::move(p));
  }

  std::vector<Image> Images() const {
    std::vector<Image> images;
    for (const auto &p : pieces) {
      if (p.component >= images.size())
        images.resize(p.component + 1, Image{~0u, ~0u, 0, 0, {}});
      Image &i = images[p.component];
      i.x0 = std::min(i.x0, p.x0);
      i.y0 = std::min(i.y0, p.y0);
      i.width = std::max(i.width, p.x1);
      i.height = std::max(i.height, p.y1);
    }
    for (auto &i : images) {
      i.width -= i.x0;
      i.height -= i.y0;
      i.samples.assign(std::size_t(i.width) * i.height, INT32_MIN);
    }
    for (const auto &p : pieces) {
      Image &i = images[p.component];
      const unsigned w = p.x1 - p.x0;
      for (unsigned y = p.y0; y < p.y1; ++y)
        std::copy_n(p.samples.begin() + std::size_t(y - p.y0) * w, w,
                    i.samples.begin() + std::size_t(y - i.y0) * i.width + (p.x0 - i.x0));
    }
    return images;
  }
};

struct FullDecode {
  int result = -1;
  std::vector<Image> images;
  std::vector<std::string> comments;
  std::size_t num_pieces = 0;
};

/** Decodes a bare code stream or a JP2 file completely. */
inline FullDecode
DecodeImages(const Bytes &data, J2kDecoderOptions options = {})
{
  FullDecode d;
  auto in = MemoryStream(data);
  if (data.size() >= 8 && data[4] == 'j' && data[5] == 'P') {
    while (true) {
      const auto box = jp2_box_get(*in);
      if (box == nullptr)
        return d;
      if (box->type == J2K_BOX_JP2C)
        break;
    }
  }

  ImageCollector collector;
  const UniqueJ2kDecoder decoder{jpc_dec_create(options, *in)};
  decoder->SetCallback(&collector);
  d.result = jpc_dec_decode(*decoder);
  d.images = collector.Images();
  d.comments = collector.comments;
  d.num_pieces = collector.pieces.size();
  return d;
}

/** A PGX file (the reference decodes of the conformance streams). */
inline Image
ReadPgx(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  std::string line;
  std::getline(f, line);

  /* "PG ML +8 128 128" or "PG ML - 16 97 75" */
  std::istringstream header(line.substr(2));
  std::string order;
  header >> order;
  std::string rest;
  std::getline(header, rest);
  bool is_signed = false;
  for (char &ch : rest) {
    if (ch == '-')
      is_signed = true;
    if (ch == '+' || ch == '-')
      ch = ' ';
  }
  std::istringstream numbers(rest);
  unsigned depth = 0;
  Image image;
  numbers >> depth >> image.width >> image.height;

  const unsigned bytes = depth <= 8 ? 1 : depth <= 16 ? 2 : 4;
  const bool big_endian = order == "ML";
  image.samples.resize(std::size_t(image.width) * image.height);
  for (auto &s : image.samples) {
    uint32_t v = 0;
    for (unsigned i = 0; i < bytes; ++i) {
      const uint32_t b = uint8_t(f.get());
      v = big_endian ? (v << 8 | b) : (v | b << (8 * i));
    }
    if (is_signed && bytes < 4 && (v >> (8 * bytes - 1)) & 1)
      v |= ~uint32_t(0) << (8 * bytes);
    s = int32_t(v);
  }
  return image;
}

/** A scratch folder of its own for each test, removed at its end. */
inline TestUtil::TempDir
ScratchDir(const std::string &name)
{
  return TestUtil::TempDir{"j2k-" + name};
}

/** Runs a command quietly; true when it succeeded. */
inline bool
RunTool(const std::string &command)
{
  return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

/** A DEM-like raster: hills, a valley below sea level and roughness. */
inline std::vector<int16_t>
MakeDem(unsigned width, unsigned height, unsigned seed = 1)
{
  std::vector<int16_t> dem(std::size_t(width) * height);
  uint32_t state = seed * 2654435761u + 1;
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const double fx = double(x) / width, fy = double(y) / height;
      double v = 2400 * std::exp(-((fx - 0.3) * (fx - 0.3) + (fy - 0.35) * (fy - 0.35)) * 12);
      v += 1500 * std::exp(-((fx - 0.75) * (fx - 0.75) + (fy - 0.7) * (fy - 0.7)) * 20);
      v += 90 * std::sin(x * 0.11) * std::cos(y * 0.07) - 200;
      v += double(state >> 27) - 16;
      dem[std::size_t(y) * width + x] = int16_t(std::lround(v));
    }
  return dem;
}

/** Writes samples as raw 16-bit little-endian (opj_compress -F ...,16,s). */
inline void
WriteRaw16(const std::filesystem::path &path, const std::vector<int16_t> &samples)
{
  std::ofstream f(path, std::ios::binary);
  for (const int16_t s : samples) {
    const uint16_t u = uint16_t(s);
    f.put(char(u & 0xff));
    f.put(char(u >> 8));
  }
}

} // namespace j2k_test
