#pragma once

#include <zlib.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

/**
 * Makes tiled TIFF files byte by byte, in either byte order, so that the
 * radar tests can feed any header, sound or damaged.
 */
namespace TiffBuilder {

struct Tag {
  std::uint16_t tag, type;
  std::uint32_t count;
  /** the values, already in the file's byte order */
  std::string payload;
};

class Writer {
  bool big_endian;

public:
  explicit Writer(bool _big_endian) noexcept :big_endian(_big_endian) {}

  bool IsBigEndian() const noexcept { return big_endian; }

  void Put(std::string &s, std::uint64_t v, unsigned size) const {
    for (unsigned i = 0; i < size; ++i) {
      const unsigned shift = big_endian ? 8 * (size - 1 - i) : 8 * i;
      s.push_back(char((v >> shift) & 0xff));
    }
  }

  Tag Short(std::uint16_t tag, std::initializer_list<std::uint32_t> v) const {
    return Shorts(tag, std::vector<std::uint32_t>(v));
  }

  Tag Shorts(std::uint16_t tag, const std::vector<std::uint32_t> &v) const {
    Tag t{tag, 3, std::uint32_t(v.size()), {}};
    for (auto x : v)
      Put(t.payload, x, 2);
    return t;
  }

  Tag Long(std::uint16_t tag, std::initializer_list<std::uint32_t> v) const {
    return Longs(tag, std::vector<std::uint32_t>(v));
  }

  Tag Longs(std::uint16_t tag, const std::vector<std::uint32_t> &v) const {
    Tag t{tag, 4, std::uint32_t(v.size()), {}};
    for (auto x : v)
      Put(t.payload, x, 4);
    return t;
  }

  Tag Doubles(std::uint16_t tag, std::initializer_list<double> v) const {
    Tag t{tag, 12, std::uint32_t(v.size()), {}};
    for (auto x : v)
      Put(t.payload, std::bit_cast<std::uint64_t>(x), 8);
    return t;
  }

  /** A float32 sample in the file's order. */
  void PutFloat(std::string &s, float f) const {
    Put(s, std::bit_cast<std::uint32_t>(f), 4);
  }

  /**
   * The file: header, the directories from offset 8 (each followed by
   * its out-of-line values), zero padding up to @p data_offset, then
   * @p data.
   */
  std::string Build(const std::vector<std::vector<Tag>> &ifds,
                    const std::string &data = {},
                    std::size_t data_offset = 16384,
                    std::uint16_t magic = 42) const {
    std::string s = big_endian ? "MM" : "II";
    Put(s, magic, 2);
    Put(s, ifds.empty() ? 0 : 8, 4);

    for (std::size_t d = 0; d < ifds.size(); ++d) {
      const auto &tags = ifds[d];
      const std::size_t ifd_size = 2 + 12 * tags.size() + 4;
      std::size_t extra = s.size() + ifd_size;
      std::string out_of_line;

      Put(s, tags.size(), 2);
      for (const auto &t : tags) {
        Put(s, t.tag, 2);
        Put(s, t.type, 2);
        Put(s, t.count, 4);
        if (t.payload.size() <= 4) {
          std::string v = t.payload;
          v.resize(4, '\0');
          s += v;
        } else {
          Put(s, extra + out_of_line.size(), 4);
          out_of_line += t.payload;
          if (out_of_line.size() % 2)
            out_of_line.push_back('\0');
        }
      }
      const std::size_t next = d + 1 < ifds.size()
        ? s.size() + 4 + out_of_line.size()
        : 0;
      Put(s, next, 4);
      s += out_of_line;
    }

    if (!data.empty()) {
      if (s.size() > data_offset)
        throw std::logic_error("header too large");
      s.resize(data_offset, '\0');
      s += data;
    }
    return s;
  }
};

/** One level's tags: Deflate, a pixel scale and a tie point. */
inline std::vector<Tag>
LevelTags(const Writer &w, std::uint32_t width, std::uint32_t height,
          std::uint32_t tile, const std::vector<std::uint32_t> &offsets,
          const std::vector<std::uint32_t> &counts,
          double scale, double origin_x, double origin_y)
{
  std::vector<Tag> tags{
    w.Long(256, {width}), w.Long(257, {height}), w.Short(259, {8}),
    w.Short(322, {tile}), w.Short(323, {tile}),
    w.Longs(324, offsets), w.Longs(325, counts),
  };
  if (scale > 0) {
    tags.push_back(w.Doubles(33550, {scale, scale, 0}));
    tags.push_back(w.Doubles(33922, {0, 0, 0, origin_x, origin_y, 0}));
  }
  return tags;
}

/** A tile of @p n float samples of @p value, deflated. */
inline std::string
DeflatedTile(const Writer &w, std::size_t n, float value)
{
  std::string raw;
  for (std::size_t i = 0; i < n; ++i)
    w.PutFloat(raw, value);
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef *>(out.data()), &size,
            reinterpret_cast<const Bytef *>(raw.data()), raw.size(), 6);
  out.resize(size);
  return out;
}

} // namespace TiffBuilder
