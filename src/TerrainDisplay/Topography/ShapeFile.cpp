#include "TerrainDisplay/Topography/ShapeFile.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace {

uint32_t
LoadLE32(const void *p) noexcept
{
  uint32_t v;
  std::memcpy(&v, p, sizeof(v));
  if constexpr (std::endian::native == std::endian::big)
    v = __builtin_bswap32(v);
  return v;
}

uint32_t
LoadBE32(const void *p) noexcept
{
  uint32_t v;
  std::memcpy(&v, p, sizeof(v));
  if constexpr (std::endian::native == std::endian::little)
    v = __builtin_bswap32(v);
  return v;
}

int32_t
LoadLEInt(const void *p) noexcept
{
  return int32_t(LoadLE32(p));
}

double
LoadLEDouble(const void *p) noexcept
{
  uint64_t v;
  std::memcpy(&v, p, sizeof(v));
  if constexpr (std::endian::native == std::endian::big)
    v = __builtin_bswap64(v);
  return std::bit_cast<double>(v);
}

ShapeBox
LoadBox(const std::byte *p) noexcept
{
  return {LoadLEDouble(p), LoadLEDouble(p + 8),
          LoadLEDouble(p + 16), LoadLEDouble(p + 24)};
}

/** Opens base + suffix, else base + the upper-case suffix. */
bool
OpenWithSuffix(ShapeStream &stream, const ZipArchive *archive,
               const std::string &base, const char *lower, const char *upper,
               std::size_t window)
{
  return stream.Open(archive, (base + lower).c_str(), window) ||
         stream.Open(archive, (base + upper).c_str(), window);
}

/* read-ahead windows: records and index entries are read in small
   pieces, mostly in ascending order */
constexpr std::size_t SHP_WINDOW = 4096;
constexpr std::size_t SHX_WINDOW = 256;
constexpr std::size_t DBF_WINDOW = 4096;

/** The path without its extension: the part after the last "." that
    follows the last "/" or "\". */
std::string_view
RemoveExtension(std::string_view path) noexcept
{
  const auto slash = path.find_last_of("/\\");
  const auto dot = path.rfind('.');
  if (dot != path.npos && (slash == path.npos || dot > slash))
    path = path.substr(0, dot);
  return path;
}

constexpr bool
IsPointType(int type) noexcept
{
  return type == 1 || type == 11 || type == 21;
}

/* the ".shx" and ".shp" headers */
constexpr std::size_t HEADER_SIZE = 100;

/* record offsets and lengths in 16-bit words */
constexpr uint32_t MAX_WORDS = 0x3FFFFFFE;

} // namespace

/*
 * Attribute table
 */

AttributeTable::~AttributeTable() noexcept
{
  Close();
}

void
AttributeTable::Close() noexcept
{
  stream.Close();
  record_count = header_length = record_length = 0;
  fields.clear();
  cached_record = -1;
  record.reset();
  std::free(text);
  text = nullptr;
  text_capacity = 0;
}

bool
AttributeTable::Open(const ZipArchive *archive, const char *_path) noexcept
{
  Close();

  if (!stream.Open(archive, _path, DBF_WINDOW))
    return false;

  uint8_t header[32];
  if (!stream.ReadAt(0, header, sizeof(header))) {
    Close();
    return false;
  }

  /* a set top bit of the count marks a damaged or foreign header */
  record_count = (header[7] & 0x80) != 0 ? 0 : LoadLE32(header + 4);
  header_length = header[8] | (unsigned(header[9]) << 8);
  record_length = header[10] | (unsigned(header[11]) << 8);

  try {
    if (header_length > 32) {
      const unsigned n = (header_length - 32) / 32;
      fields.reserve(n);
      unsigned offset = 1; // after the deletion flag
      for (unsigned i = 0; i < n; ++i) {
        uint8_t d[32];
        if (!stream.ReadAt(32 + 32 * int64_t(i), d, sizeof(d))) {
          Close();
          return false;
        }

        Field f;
        f.type = char(d[11]);
        if (f.type == 'N' || f.type == 'F') {
          f.width = d[16];
          f.decimals = d[17];
        } else {
          f.width = d[16] | (unsigned(d[17]) << 8);
          f.decimals = 0;
        }
        f.offset = offset;
        offset += f.width;
        fields.push_back(f);
      }
    }

    record = std::make_unique<char[]>(std::max(record_length, 1u));
  } catch (...) {
    Close();
    return false;
  }

  return true;
}

bool
AttributeTable::LoadRecord(unsigned i) noexcept
{
  if (int64_t(i) == cached_record)
    return true;

  cached_record = -1;
  const int64_t offset = int64_t(header_length) + int64_t(i) * record_length;
  if (!stream.ReadAt(offset, record.get(), record_length))
    return false;

  cached_record = i;
  return true;
}

char *
AttributeTable::ReserveText(std::size_t size)
{
  if (size > text_capacity) {
    void *p = shapefile_text_alloc(size);
    if (p == nullptr)
      throw std::bad_alloc();
    std::free(text);
    text = static_cast<char *>(p);
    text_capacity = size;
  }

  return text;
}

const char *
AttributeTable::Read(unsigned i, unsigned field)
{
  if (!stream.IsOpen() || i >= record_count || field >= fields.size())
    return nullptr;

  const Field &f = fields[field];

  /* the widths come from the file: a field that does not lie inside the
     record cannot be read */
  if (uint64_t(f.offset) + f.width > record_length)
    return nullptr;

  if (!LoadRecord(i))
    return nullptr;

  std::string_view value{record.get() + f.offset, f.width};

  /* a NUL ends the text, as in a C string */
  if (const auto nul = value.find('\0'); nul != value.npos)
    value = value.substr(0, nul);

  while (!value.empty() && value.back() == ' ')
    value.remove_suffix(1);

  if (f.type == 'D' || f.type == 'F' || f.type == 'N') {
    while (!value.empty() && value.front() == ' ')
      value.remove_prefix(1);

    if (value.empty() ||
        (f.type == 'D' && value == "00000000") ||
        (f.type != 'D' && value.front() == '*'))
      value = "0";
  }

  char *dest = ReserveText(value.size() + 1);
  std::memcpy(dest, value.data(), value.size());
  dest[value.size()] = 0;
  return dest;
}

/*
 * Shape file
 */

void
ShapeFile::Close() noexcept
{
  shp.Close();
  shx.Close();
  table.Close();
  path.clear();
  num_shapes = 0;
  shape_type = 0;
  bounds = {};
  position_blocks.clear();
  buffer.clear();
  selection.clear();
}

int
ShapeFile::Open(const ZipArchive *archive, const char *_path) noexcept
{
  Close();

  if (_path == nullptr)
    return -1;

  const std::string_view base = RemoveExtension(_path);
  if (base.size() > MAX_PATH)
    return -1;

  try {
    path.assign(base);

    if (!OpenWithSuffix(shp, archive, path, ".shp", ".SHP", SHP_WINDOW) ||
        !OpenWithSuffix(shx, archive, path, ".shx", ".SHX", SHX_WINDOW)) {
      Close();
      return -1;
    }

    uint8_t header[HEADER_SIZE];

    /* the main file's header only has to be there; its length field is
       not trusted, the stream's own size is */
    if (!shp.ReadAt(0, header, HEADER_SIZE)) {
      Close();
      return -1;
    }

    if (!shx.ReadAt(0, header, HEADER_SIZE) ||
        header[0] != 0x00 || header[1] != 0x00 || header[2] != 0x27 ||
        (header[3] != 0x0A && header[3] != 0x0D)) {
      Close();
      return -1;
    }

    uint32_t index_words = LoadBE32(header + 24);
    if (index_words > 0x3FFFFFFF)
      index_words = 0;

    const int64_t count = (int64_t(index_words) - 50) / 4;
    if (count < 0 || count > MAX_SHAPES) {
      Close();
      return -1;
    }

    /* the count comes from the header: the index must really hold that
       many entries, or a damaged header would size everything after it */
    if (count > (shx.GetSize() - int64_t(HEADER_SIZE)) / 8) {
      Close();
      return -1;
    }

    num_shapes = unsigned(count);
    shape_type = header[32];
    bounds = {LoadLEDouble(header + 36), LoadLEDouble(header + 44),
              LoadLEDouble(header + 52), LoadLEDouble(header + 60)};

    if (!table.Open(archive, (path + ".dbf").c_str()) &&
        !table.Open(archive, (path + ".DBF").c_str())) {
      Close();
      return -1;
    }

    position_blocks.resize((num_shapes + BLOCK_SIZE - 1) / BLOCK_SIZE);
  } catch (...) {
    Close();
    return -1;
  }

  return 0;
}

bool
ShapeFile::LoadPositionBlock(unsigned b) noexcept
{
  auto block = std::unique_ptr<RecordPosition[]>(new (std::nothrow)
                                                 RecordPosition[BLOCK_SIZE]());
  if (block == nullptr)
    return false;

  const unsigned first = b * BLOCK_SIZE;
  const unsigned n = std::min(BLOCK_SIZE, num_shapes - first);

  uint8_t raw[BLOCK_SIZE * 8];
  const std::size_t nbytes = shx.ReadSomeAt(HEADER_SIZE + int64_t(b) * BLOCK_SIZE * 8,
                                            raw, std::size_t(n) * 8);
  /* what cannot be read stays zero (unusable) */
  const unsigned valid = unsigned(nbytes / 8);

  for (unsigned i = 0; i < valid; ++i) {
    const uint32_t offset = LoadBE32(raw + 8 * i);
    const uint32_t length = LoadBE32(raw + 8 * i + 4);
    block[i].offset = offset >= 1 && offset <= MAX_WORDS ? offset * 2 : 0;
    block[i].length = length >= 1 && length <= MAX_WORDS ? length * 2 : 0;
  }

  position_blocks[b] = std::move(block);
  return true;
}

const ShapeFile::RecordPosition *
ShapeFile::GetRecordPosition(unsigned i) noexcept
{
  if (i >= num_shapes)
    return nullptr;

  const unsigned b = i / BLOCK_SIZE;
  if (position_blocks[b] == nullptr && !LoadPositionBlock(b))
    return nullptr;

  return &position_blocks[b][i % BLOCK_SIZE];
}

bool
ShapeFile::ReadShapeBounds(unsigned i, ShapeBox &box) noexcept
{
  const RecordPosition *pos = GetRecordPosition(i);
  if (pos == nullptr || pos->length <= 4 ||
      pos->offset < 1 || pos->offset > 0x7FFFFFF2)
    return false;

  std::byte raw[32];
  if (IsPointType(shape_type)) {
    if (!shp.ReadAt(int64_t(pos->offset) + 12, raw, 16))
      return false;
    box.min_x = box.max_x = LoadLEDouble(raw);
    box.min_y = box.max_y = LoadLEDouble(raw + 8);
  } else {
    if (!shp.ReadAt(int64_t(pos->offset) + 12, raw, 32))
      return false;
    box = LoadBox(raw);
  }

  return std::isfinite(box.min_x);
}

bool
ShapeFile::ReadRecord(unsigned i) noexcept
{
  const RecordPosition *pos = GetRecordPosition(i);
  if (pos == nullptr || pos->offset == 0)
    return false;

  /* the index may point anywhere: the record must lie inside the main
     file before a buffer is sized for it */
  const int64_t size = int64_t(pos->length) + 8;
  if (int64_t(pos->offset) + size > shp.GetSize())
    return false;

  try {
    buffer.resize(std::size_t(size));
  } catch (...) {
    return false;
  }

  return shp.ReadAt(pos->offset, buffer.data(), buffer.size());
}

void
ShapeFile::ReadShape(unsigned i, ShapeRecord &shape) noexcept
{
  shape.Clear();
  shape.index = i;

  if (!ReadRecord(i) || buffer.size() < 12)
    return;

  const std::byte *const r = buffer.data();
  const std::size_t size = buffer.size();
  const int type = LoadLEInt(r + 8);

  try {
    switch (type) {
    case 3: case 5: case 13: case 15: case 23: case 25: {
      if (size < 52)
        return;

      const int32_t nparts = LoadLEInt(r + 44);
      const int32_t npoints = LoadLEInt(r + 48);
      if (nparts < 0 || nparts > 10000000 || npoints < 0 || npoints > 50000000)
        return;

      const std::size_t xy_offset = 52 + 4 * std::size_t(nparts);
      const std::size_t xy_end = xy_offset + 16 * std::size_t(npoints);
      if (xy_end > size)
        return;

      shape.part_starts.resize(std::size_t(nparts) + 1);
      for (int32_t p = 0; p < nparts; ++p) {
        const int32_t start = LoadLEInt(r + 52 + 4 * p);
        const int32_t end = p + 1 < nparts ? LoadLEInt(r + 52 + 4 * (p + 1)) : npoints;
        if (start < 0 || start > end || end > npoints) {
          shape.Clear();
          return;
        }
        shape.part_starts[p] = uint32_t(start);
      }
      shape.part_starts[nparts] = uint32_t(npoints);

      shape.points.resize(std::size_t(npoints));
      for (int32_t k = 0; k < npoints; ++k) {
        const std::byte *p = r + xy_offset + 16 * std::size_t(k);
        shape.points[k] = {LoadLEDouble(p), LoadLEDouble(p + 8), 0, 0};
      }

      /* after the points: a range (16 bytes) and one value per point */
      const std::size_t extra_end = xy_end + 16 + 8 * std::size_t(npoints);
      if (extra_end <= size) {
        const std::byte *values = r + xy_end + 16;
        if (type == 13 || type == 15)
          for (int32_t k = 0; k < npoints; ++k)
            shape.points[k].z = LoadLEDouble(values + 8 * std::size_t(k));
        else if (type == 23 || type == 25)
          for (int32_t k = 0; k < npoints; ++k)
            shape.points[k].m = LoadLEDouble(values + 8 * std::size_t(k));
      }

      shape.bounds = LoadBox(r + 12);
      shape.type = type == 5 || type == 15 || type == 25
        ? ShapeKind::AREA
        : ShapeKind::LINE;
      return;
    }

    case 1: case 11: case 21: {
      if (size < 28)
        return;

      ShapePoint p{LoadLEDouble(r + 12), LoadLEDouble(r + 20), 0, 0};
      if (size >= 36) {
        if (type == 11)
          p.z = LoadLEDouble(r + 28);
        else if (type == 21)
          p.m = LoadLEDouble(r + 28);
      }

      shape.points.assign(1, p);
      shape.part_starts = {0, 1};
      shape.bounds = {p.x, p.y, p.x, p.y};
      shape.type = ShapeKind::POINT;
      return;
    }

    case 8: case 18: case 28: {
      if (size < 48)
        return;

      const int32_t npoints = LoadLEInt(r + 44);
      if (npoints < 0 || npoints > 50000000)
        return;

      const std::size_t xy_end = 48 + 16 * std::size_t(npoints);
      const std::size_t needed = type == 8
        ? xy_end
        : xy_end + 16 + 8 * std::size_t(npoints);
      if (needed > size)
        return;

      shape.points.resize(std::size_t(npoints));
      for (int32_t k = 0; k < npoints; ++k) {
        const std::byte *p = r + 48 + 16 * std::size_t(k);
        shape.points[k] = {LoadLEDouble(p), LoadLEDouble(p + 8), 0, 0};
        if (type != 8) {
          const double v = LoadLEDouble(r + xy_end + 16 + 8 * std::size_t(k));
          (type == 18 ? shape.points[k].z : shape.points[k].m) = v;
        }
      }

      shape.part_starts = {0, uint32_t(npoints)};
      shape.bounds = LoadBox(r + 12);
      shape.type = ShapeKind::POINT;
      return;
    }

    default:
      /* null shapes, multipatch and unknown types */
      return;
    }
  } catch (...) {
    /* out of memory */
    shape.Clear();
    shape.index = i;
  }
}

int
ShapeFile::Query(const ZipArchive *archive, const ShapeBox &box) noexcept
{
  selection.clear();

  if (!box.Overlaps(bounds))
    return 2;

  try {
    selection.assign((std::size_t(num_shapes) + 31) / 32, 0);
  } catch (...) {
    selection.clear();
    return 1;
  }

  if (box.Contains(bounds)) {
    for (unsigned i = 0; i < num_shapes / 32; ++i)
      selection[i] = ~uint32_t(0);
    if (num_shapes % 32 != 0)
      selection.back() = (uint32_t(1) << (num_shapes % 32)) - 1;
    return 0;
  }

  if (QueryQuadTree(archive, box) == 0) {
    /* the tree selects by node; narrow down to the shapes themselves */
    for (unsigned i = 0; i < num_shapes; ++i) {
      if (!IsSelected(i))
        continue;

      ShapeBox shape_box;
      if (ReadShapeBounds(i, shape_box) && !shape_box.Overlaps(box))
        selection[i >> 5] &= ~(uint32_t(1) << (i & 31));
    }
    return 0;
  }

  for (unsigned i = 0; i < num_shapes; ++i) {
    ShapeBox shape_box;
    if (ReadShapeBounds(i, shape_box)) {
      if (shape_box.Overlaps(box))
        selection[i >> 5] |= uint32_t(1) << (i & 31);
    } else {
      const RecordPosition *pos = GetRecordPosition(i);
      if (pos == nullptr || pos->length != 4) {
        selection.clear();
        return 1;
      }
    }
  }

  return 0;
}
