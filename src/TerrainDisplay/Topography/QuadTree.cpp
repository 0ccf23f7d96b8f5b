/*
 * The ".qix" spatial index beside a shape file: a header, then the nodes
 * depth first.  Each node: the byte size of its children, its box, its
 * shape numbers and its child count, then the children.
 */

#include "TerrainDisplay/Topography/ShapeFile.hpp"

#include <bit>
#include <cstring>

namespace {

/* far deeper than any tree whose boxes still differ at double
   precision; a damaged file must not exhaust the stack */
constexpr unsigned MAX_DEPTH = 128;

/* limits of the counts in a node */
constexpr uint32_t MAX_COUNT = 0x1FFFFFFF;

/* tree nodes are read one after the other */
constexpr std::size_t QIX_WINDOW = 16384;

class QuadTreeReader {
  ShapeStream &stream;
  int64_t position;

  /* the file's byte order differs from the machine's */
  const bool swap;

  const ShapeBox &query;
  std::vector<uint32_t> &selection;
  const unsigned num_shapes;

public:
  QuadTreeReader(ShapeStream &_stream, int64_t _position, bool _swap,
                 const ShapeBox &_query,
                 std::vector<uint32_t> &_selection, unsigned _num_shapes) noexcept
    :stream(_stream), position(_position), swap(_swap), query(_query),
     selection(_selection), num_shapes(_num_shapes) {}

  /** @return false when the search has to end (short read, damage) */
  bool SearchNode(unsigned depth) noexcept;

private:
  uint32_t Load32(const uint8_t *p) const noexcept {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return swap ? __builtin_bswap32(v) : v;
  }

  double LoadDouble(const uint8_t *p) const noexcept {
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    return std::bit_cast<double>(swap ? __builtin_bswap64(v) : v);
  }

  bool Read(void *dest, std::size_t size) noexcept {
    if (!stream.ReadAt(position, dest, size))
      return false;
    position += int64_t(size);
    return true;
  }

  /** A skip beyond the end shows at the next read. */
  bool Skip(int64_t n) noexcept {
    position += n;
    return position <= stream.GetSize();
  }

  bool ReadShapeNumbers(uint32_t count) noexcept;
};

bool
QuadTreeReader::ReadShapeNumbers(uint32_t count) noexcept
{
  uint8_t raw[4096];
  while (count > 0) {
    const uint32_t n = std::min<uint32_t>(count, sizeof(raw) / 4);
    if (!Read(raw, 4 * std::size_t(n)))
      return false;

    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t shape = Load32(raw + 4 * i);
      /* a number from the file: one beyond the shapes is ignored */
      if (shape < num_shapes)
        selection[shape >> 5] |= uint32_t(1) << (shape & 31);
    }

    count -= n;
  }

  return true;
}

bool
QuadTreeReader::SearchNode(unsigned depth) noexcept
{
  if (depth > MAX_DEPTH)
    return false;

  uint8_t head[40];
  if (!Read(head, sizeof(head)))
    return false;

  const uint32_t offset = Load32(head);
  const ShapeBox box{LoadDouble(head + 4), LoadDouble(head + 12),
                     LoadDouble(head + 20), LoadDouble(head + 28)};
  const uint32_t count = Load32(head + 36);
  if (count > MAX_COUNT)
    return false;

  if (!box.Overlaps(query))
    /* the shape numbers, the child count and the children */
    return Skip(int64_t(offset) + 4 * int64_t(count) + 4);

  if (!ReadShapeNumbers(count))
    return false;

  uint8_t raw[4];
  if (!Read(raw, sizeof(raw)))
    return false;

  const uint32_t children = Load32(raw);
  if (children > MAX_COUNT)
    return false;

  for (uint32_t i = 0; i < children; ++i)
    if (!SearchNode(depth + 1))
      return false;

  return true;
}

bool
OpenQuadTree(ShapeStream &stream, const ZipArchive *archive,
             const std::string &base) noexcept
{
  try {
    return stream.Open(archive, (base + ".qix").c_str(), QIX_WINDOW) ||
           stream.Open(archive, (base + ".QIX").c_str(), QIX_WINDOW);
  } catch (...) {
    return false;
  }
}

} // namespace

int
ShapeFile::QueryQuadTree(const ZipArchive *archive, const ShapeBox &box) noexcept
{
  ShapeStream stream;
  if (!OpenQuadTree(stream, archive, path))
    return -1;

  uint8_t h[8];
  if (!stream.ReadAt(0, h, sizeof(h)))
    return -1;

  int64_t position = 8;

  bool little_endian;
  uint8_t counts[8];
  if (h[0] == 'S' && h[1] == 'Q' && h[2] == 'T') {
    little_endian = h[3] != 2;
    if (!stream.ReadAt(8, counts, sizeof(counts)))
      return -1;
    position = 16;
  } else {
    /* the old header without signature: guess the byte order from the
       depth, which is small */
    std::memcpy(counts, h, sizeof(counts));
    if (h[4] != 0)
      little_endian = true;
    else if (h[5] != 0)
      little_endian = true;
    else if (h[6] == 0 && h[7] == 0 && (h[0] != 0 || h[1] != 0))
      little_endian = true;
    else
      little_endian = false;
  }

  const bool swap = little_endian != (std::endian::native == std::endian::little);

  uint32_t count;
  std::memcpy(&count, counts, sizeof(count));
  if (swap)
    count = __builtin_bswap32(count);

  /* a tree of another version of the shape file is useless */
  if (count != num_shapes)
    return -1;

  QuadTreeReader reader{stream, position, swap, box, selection, num_shapes};
  /* a short read ends the search; what it found so far is kept */
  reader.SearchNode(0);
  return 0;
}
