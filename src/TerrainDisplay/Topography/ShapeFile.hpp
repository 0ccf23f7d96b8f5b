#pragma once

#include "TerrainDisplay/Topography/ShapeStream.hpp"
#include "Foundation/Util/TestSeam.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ZipArchive;

/*
 * Reader of ESRI shape files: the geometry (".shp"), its record index
 * (".shx"), the dBASE attribute table (".dbf") and an optional quadtree
 * (".qix"), opened from the map file or as plain files.  Failures are
 * return values; the caller turns them into its own messages.  A
 * ShapeFile is used by one thread at a time.
 */

/**
 * Gets memory for the attribute text returned by
 * ShapeFile::ReadAttribute() (malloc() semantics; freed with free()).
 * Default: malloc().  A null result makes ReadAttribute() throw
 * std::bad_alloc.  Tests install one that fails.
 */
inline TestSeam<void *(std::size_t size)> shapefile_text_alloc{
  [](std::size_t size) { return std::malloc(size); }};

enum class ShapeKind : uint8_t {
  POINT = 0,
  LINE = 1,
  AREA = 2,
  NONE = 3,
};

/** A box in the file's coordinates (degrees). */
struct ShapeBox {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;

  /** Closed intervals: touching boxes overlap. */
  constexpr bool Overlaps(const ShapeBox &o) const noexcept {
    return min_x <= o.max_x && o.min_x <= max_x &&
           min_y <= o.max_y && o.min_y <= max_y;
  }

  constexpr bool Contains(const ShapeBox &o) const noexcept {
    return min_x <= o.min_x && o.max_x <= max_x &&
           min_y <= o.min_y && o.max_y <= max_y;
  }
};

struct ShapePoint {
  double x, y;
  /** only for the Z types, else 0 */
  double z;
  /** only for the M types, else 0 */
  double m;
};

/** One shape as read from the file. */
struct ShapeRecord {
  ShapeKind type = ShapeKind::NONE;
  ShapeBox bounds;

  /** The points of all parts, back to back. */
  std::vector<ShapePoint> points;

  /** Part i holds the points from part_starts[i] to part_starts[i + 1];
      one more entry than there are parts. */
  std::vector<uint32_t> part_starts;

  unsigned index = 0;

  unsigned GetPartCount() const noexcept {
    return part_starts.empty() ? 0 : unsigned(part_starts.size() - 1);
  }

  std::span<const ShapePoint> GetPart(unsigned i) const noexcept {
    return std::span<const ShapePoint>{points}.subspan(
      part_starts[i], part_starts[i + 1] - part_starts[i]);
  }

  void Clear() noexcept {
    type = ShapeKind::NONE;
    bounds = {};
    points.clear();
    part_starts.clear();
  }
};

/** The dBASE table beside a shape file. */
class AttributeTable {
  struct Field {
    char type;
    unsigned width;
    unsigned decimals;
    /** from the start of the record (after the deletion flag) */
    unsigned offset;
  };

  ShapeStream stream;

  unsigned record_count = 0;
  unsigned header_length = 0;
  unsigned record_length = 0;
  std::vector<Field> fields;

  /* one-record read cache */
  int64_t cached_record = -1;
  std::unique_ptr<char[]> record;

  /* the text handed out by ReadAttribute() */
  char *text = nullptr;
  std::size_t text_capacity = 0;

public:
  AttributeTable() noexcept = default;
  ~AttributeTable() noexcept;

  AttributeTable(const AttributeTable &) = delete;
  AttributeTable &operator=(const AttributeTable &) = delete;

  /** @return false when the table cannot be opened or its header is bad */
  bool Open(const ZipArchive *archive, const char *path) noexcept;
  void Close() noexcept;

  unsigned GetRecordCount() const noexcept { return record_count; }
  unsigned GetFieldCount() const noexcept { return unsigned(fields.size()); }
  unsigned GetRecordLength() const noexcept { return record_length; }

  /**
   * The text of one field, trimmed; nullptr when the record or the field
   * does not exist or cannot be read.  Valid until the next call.
   *
   * @throws std::bad_alloc when no memory is left for the text
   */
  const char *Read(unsigned record, unsigned field);

private:
  bool LoadRecord(unsigned record) noexcept;
  char *ReserveText(std::size_t size);
};

class ShapeFile {
  struct RecordPosition {
    /* bytes into the ".shp" file; 0 = unusable */
    uint32_t offset;
    /* content length in bytes (without the 8-byte record header) */
    uint32_t length;
  };

  static constexpr unsigned BLOCK_SIZE = 1024;

  ShapeStream shp, shx;
  AttributeTable table;

  std::string path;

  unsigned num_shapes = 0;
  int shape_type = 0;
  ShapeBox bounds;

  /* record positions, read from the index in blocks of 1024 on demand */
  std::vector<std::unique_ptr<RecordPosition[]>> position_blocks;

  /* reused for record contents */
  std::vector<std::byte> buffer;

  /* the last query: one bit per shape */
  std::vector<uint32_t> selection;

public:
  static constexpr unsigned MAX_SHAPES = 256000000;
  static constexpr std::size_t MAX_PATH = 1024;

  ShapeFile() noexcept = default;
  ~ShapeFile() noexcept { Close(); }

  ShapeFile(const ShapeFile &) = delete;
  ShapeFile &operator=(const ShapeFile &) = delete;

  /**
   * Opens "path" with its extension replaced by ".shp", ".shx" and
   * ".dbf" (or their upper-case forms), from @p archive or, when it is
   * null, as plain files.
   *
   * @return 0 on success, -1 on failure (nothing stays open)
   */
  int Open(const ZipArchive *archive, const char *path) noexcept;

  void Close() noexcept;

  bool IsOpen() const noexcept { return shp.IsOpen(); }

  unsigned GetShapeCount() const noexcept { return num_shapes; }
  int GetShapeType() const noexcept { return shape_type; }
  const ShapeBox &GetBounds() const noexcept { return bounds; }

  const AttributeTable &GetAttributeTable() const noexcept { return table; }

  /**
   * Selects the shapes whose bounds overlap @p box, through the
   * quadtree when a usable one exists.
   *
   * @return 0 selection made, 1 failure, 2 the box does not overlap the
   * file (nothing selected)
   */
  int Query(const ZipArchive *archive, const ShapeBox &box) noexcept;

  /** Whether the last query selected shape @p i. */
  bool IsSelected(unsigned i) const noexcept {
    return i < num_shapes && (i >> 5) < selection.size() &&
           (selection[i >> 5] >> (i & 31)) & 1;
  }

  /** The selection as words of 32 shapes each; empty without one. */
  const std::vector<uint32_t> &GetSelection() const noexcept {
    return selection;
  }

  /**
   * Reads shape @p i into @p shape (reusing its memory); the type is
   * ShapeKind::NONE when it cannot be read.
   */
  void ReadShape(unsigned i, ShapeRecord &shape) noexcept;

  /** Whether record @p i is a null shape (nothing but its type). */
  bool IsNullShape(unsigned i) noexcept {
    const RecordPosition *pos = GetRecordPosition(i);
    return pos != nullptr && pos->length == 4;
  }

  /** The bounds of shape @p i from its record; false when unreadable. */
  bool ReadShapeBounds(unsigned i, ShapeBox &box) noexcept;

  /**
   * The text of attribute @p field (0-based) of record @p i, or nullptr.
   * Valid until the next call.
   *
   * @throws std::bad_alloc when no memory is left for the text
   */
  const char *ReadAttribute(unsigned i, unsigned field) {
    return table.Read(i, field);
  }

private:
  const RecordPosition *GetRecordPosition(unsigned i) noexcept;
  bool LoadPositionBlock(unsigned block) noexcept;
  bool ReadRecord(unsigned i) noexcept;

  int QueryQuadTree(const ZipArchive *archive, const ShapeBox &box) noexcept;
};
