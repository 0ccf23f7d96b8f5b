#pragma once

#include "TerrainDisplay/Topography/ShapeFile.hpp"
#include "TerrainDisplay/Topography/XShape.hpp"
#include "Foundation/Geo/GeoBounds.hpp"

#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ZipArchive;
class WindowProjection;

/** A layer's colour: red, green, blue and opacity, 0..255 each. */
struct TopographyColor {
  uint8_t red = 0, green = 0, blue = 0, alpha = 0xff;

  constexpr bool operator==(const TopographyColor &) const noexcept = default;
};

/**
 * One topography layer: an open shape file and the layer's drawing
 * parameters.  It holds only the shapes around the current view (the
 * loaded list), updated on the topography thread; renderers read the
 * list under the file's lock.
 */
class TopographyFile {
  struct ShapeSlot {
    std::unique_ptr<XShape> shape;

    /* the next filled slot, in shape order */
    ShapeSlot *next = nullptr;
  };

  /* keeps the map file open while any layer reads from it; null for
     plain files */
  std::shared_ptr<const ZipArchive> archive;

  ShapeFile file;

  GeoPoint center;

  /* Mercator ordinate of the centre latitude */
  double center_y;

  /* one slot per shape of the file */
  std::vector<ShapeSlot> shapes;

  /* the first filled slot */
  ShapeSlot *first = nullptr;

  /* 0-based attribute column of the labels; −1 = no labels */
  int label_field;

  /* name of the built-in icon drawn at point shapes; empty = none */
  std::string icon;

  unsigned pen_width;
  TopographyColor color;

  /* map scales (metres) up to which shapes, labels and important
     labels are drawn */
  double scale_threshold;
  double label_threshold;
  double important_label_threshold;

  /* the area for which the loaded list was last built */
  GeoBounds cache_bounds = GeoBounds::Invalid();

  /* guards the loaded list and the serial against the renderers */
  mutable std::mutex mutex;

  /* increased on every change of the loaded list */
  unsigned serial = 0;

  /* reused for every shape that is read */
  ShapeRecord record;

public:
  static constexpr unsigned MAX_SHAPES = 16777216;

  /**
   * Opens the shape file and checks it.
   *
   * @param archive the map file, or null to read plain files
   * @param path the ".shp" file (an entry name inside the archive)
   * @param threshold map scale up to which the layer is drawn (m)
   * @param label_field 0-based attribute column, −1 for none
   * @param pen_width 1..31
   *
   * @throws std::runtime_error "Failed to open shapefile", "Empty
   * shapefile", "Too many shapes in shapefile", "Malformed shapefile
   * bounds"
   */
  TopographyFile(std::shared_ptr<const ZipArchive> archive, const char *path,
                 double threshold, double label_threshold,
                 double important_label_threshold, TopographyColor color,
                 int label_field, std::string icon, unsigned pen_width);

  ~TopographyFile() noexcept;

  TopographyFile(const TopographyFile &) = delete;
  TopographyFile &operator=(const TopographyFile &) = delete;

  /**
   * Brings the loaded list up to date for @p projection: the shapes that
   * overlap twice the screen box.  Topography thread only.
   *
   * @return whether the loaded list changed
   * @throws std::runtime_error "Failed to update shapefile", "Failed to
   * read shape", "Malformed shape bounds"; std::bad_alloc
   */
  bool Update(const WindowProjection &projection);

  /** Loads every shape that is not loaded yet; throws like Update(). */
  void LoadAll();

  /** Drops all loaded shapes. */
  void ClearCache() noexcept;

  /** Locks the loaded list and the serial for reading. */
  [[nodiscard]] std::unique_lock<std::mutex> Lock() const noexcept {
    return std::unique_lock<std::mutex>{mutex};
  }

  /** The loaded shapes in file order; read under Lock(). */
  class const_iterator {
    const ShapeSlot *slot;

  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = XShape;
    using difference_type = std::ptrdiff_t;
    using pointer = const XShape *;
    using reference = const XShape &;

    constexpr const_iterator() noexcept :slot(nullptr) {}
    constexpr explicit const_iterator(const ShapeSlot *_slot) noexcept :slot(_slot) {}

    reference operator*() const noexcept { return *slot->shape; }
    pointer operator->() const noexcept { return slot->shape.get(); }

    const_iterator &operator++() noexcept {
      slot = slot->next;
      return *this;
    }

    const_iterator operator++(int) noexcept {
      auto old = *this;
      slot = slot->next;
      return old;
    }

    bool operator==(const const_iterator &) const noexcept = default;
  };

  const_iterator begin() const noexcept { return const_iterator{first}; }
  const_iterator end() const noexcept { return const_iterator{}; }

  /** Read under Lock(). */
  unsigned GetSerial() const noexcept { return serial; }

  /** The number of loaded shapes; read under Lock(). */
  [[gnu::pure]] unsigned GetLoadedCount() const noexcept;

  unsigned GetShapeCount() const noexcept { return unsigned(shapes.size()); }

  const GeoPoint &GetCenter() const noexcept { return center; }
  double GetCenterY() const noexcept { return center_y; }

  int GetLabelField() const noexcept { return label_field; }
  const std::string &GetIcon() const noexcept { return icon; }
  unsigned GetPenWidth() const noexcept { return pen_width; }
  const TopographyColor &GetColor() const noexcept { return color; }

  double GetScaleThreshold() const noexcept { return scale_threshold; }
  double GetLabelThreshold() const noexcept { return label_threshold; }
  double GetImportantLabelThreshold() const noexcept {
    return important_label_threshold;
  }

  /** The area of the last query; invalid before the first. */
  const GeoBounds &GetCacheBounds() const noexcept { return cache_bounds; }

  /** The shape file's attribute table, to inspect it. */
  const AttributeTable &GetAttributeTable() const noexcept {
    return file.GetAttributeTable();
  }

private:
  /** Reads shape @p i and builds its XShape (outside the lock); null
      for a null record. */
  std::unique_ptr<XShape> LoadShape(unsigned i);

  /** Links @p shape into slot @p i after @p previous (null: first). */
  void Link(ShapeSlot &slot, ShapeSlot *previous,
            std::unique_ptr<XShape> shape) noexcept;
};
