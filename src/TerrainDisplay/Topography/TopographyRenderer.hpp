#pragma once

#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Toolkit/Image/MaskedIcon.hpp"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Canvas;
class BufferCanvas;
class Font;
class ShapeGeometry;
class TopographyFile;
class TopographyStore;
class XShape;

/** The fonts of the topography labels (owned by the map look). */
struct TopographyLook {
  const Font *label_font = nullptr;
  const Font *important_label_font = nullptr;
};

/**
 * Collision check of the map's labels: accepts (and records) a
 * rectangle when it overlaps no label accepted before.
 */
class TopographyLabelBlock {
public:
  virtual bool Check(const PixelRect &rc) noexcept = 0;

protected:
  ~TopographyLabelBlock() noexcept = default;
};

/** The map's decision about its off-screen topography cache. */
class TopographyCacheCheck {
public:
  enum class Result {
    /* draw all layers directly */
    DIRECT,
    /* paint the cache again, then draw it */
    RENDER,
    /* draw the cache as it is */
    REUSE,
  };

  virtual Result Check(const WindowProjection &projection,
                       unsigned content_count) noexcept = 0;

protected:
  ~TopographyCacheCheck() noexcept = default;
};

/** The location of a point of a layer's local plane. */
[[gnu::pure]] GeoPoint
TopographyPlaneToGeo(FloatPoint2D p, const GeoPoint &center,
                     double center_y) noexcept;

/**
 * The thinning level (0..3) of a layer with @p range (m) at @p map_scale.
 */
[[gnu::const]] unsigned
TopographyThinningLevel(double range, double map_scale) noexcept;

/** The label sampling step (1..4) of a layer with @p range at @p map_scale. */
[[gnu::const]] unsigned
TopographyLabelStep(double range, double map_scale) noexcept;

/**
 * Draws one topography layer: lines, areas and icons in the layer's
 * colour and width, and its labels.  UI thread, under the file's lock.
 */
class TopographyFileRenderer {
public:
  struct LabelAnchor {
    std::string text;
    GeoPoint location;
    PixelSize size;
  };

private:
  const TopographyFile &file;
  const TopographyLook &look;

  unsigned pen_width;

  float color[4];

  MaskedIcon icon;
  bool icon_loaded = false;

  /* the visible lists and what they were built for */
  std::vector<const XShape *> visible_shapes, visible_labels;
  std::vector<GeoPoint> visible_points;
  GeoBounds visible_bounds = GeoBounds::Invalid();
  unsigned visible_serial = 0;
  bool have_visible = false;

  /* increased with every rebuild of the visible lists */
  unsigned serial = 0;

  std::vector<LabelAnchor> anchors;
  struct {
    unsigned serial = ~0u;
    double map_scale = -1;
    WindowProjection projection;
    unsigned step = 0;
    bool important = false;
    bool valid = false;
  } anchor_key;

  /* per loaded shape: its index lists, its first vertex in the vertex
     buffer and its area strips shifted there (per level); dropped when
     the loaded shapes change */
  struct ShapeCache {
    std::unique_ptr<ShapeGeometry> geometry;
    unsigned first_vertex = 0;
    std::vector<uint16_t> shifted_strips[4];
    bool shifted[4] = {};
  };
  std::unordered_map<const XShape *, ShapeCache> shape_cache;

  /* all points of the loaded shapes; filled from this file serial */
  unsigned vertex_buffer = 0;
  unsigned vertex_buffer_serial = 0;
  unsigned vertex_count = 0;
  bool vertex_buffer_filled = false;

  /* The visible shapes of one thinning level joined into few draw calls:
     lines as one segment list, areas as one strip with degenerate joins,
     in the order the per-shape path draws them.  Kept in a GL index
     buffer while the visible lists and the vertex buffer stay (the
     projection only changes the matrix).  Bound: one batch per level
     (four), each at most 6 indices per point of the loaded shapes. */
  struct BatchCall {
    /* GL_LINES or GL_TRIANGLE_STRIP; 0: the shape alone, per shape */
    unsigned mode;
    /* first vertex of the call (16-bit indices count from here) */
    unsigned base;
    /* into the index buffer, in indices */
    unsigned offset, count;
    const XShape *shape;
  };
  struct LevelBatch {
    unsigned buffer = 0;
    unsigned visible_serial = 0, vertex_serial = 0;
    bool valid = false;
    unsigned index_count = 0;
    std::vector<BatchCall> calls;
  };
  LevelBatch batches[4];

  /* off: every shape with calls of its own (the reference for tests) */
  bool batching = true;

public:
  TopographyFileRenderer(const TopographyFile &_file,
                         const TopographyLook &_look) noexcept;
  ~TopographyFileRenderer() noexcept;

  TopographyFileRenderer(const TopographyFileRenderer &) = delete;
  TopographyFileRenderer &operator=(const TopographyFileRenderer &) = delete;

  const TopographyFile &GetFile() const noexcept { return file; }
  unsigned GetPenWidth() const noexcept { return pen_width; }

  /** @return whether a shape or an icon lay in view */
  bool Paint(Canvas &canvas, const WindowProjection &projection,
             double map_scale) noexcept;

  void PaintLabels(Canvas &canvas, const WindowProjection &projection,
                   TopographyLabelBlock &label_block) noexcept;

  /** For tests and benchmarks: draw every shape with calls of its own. */
  void SetBatching(bool on) noexcept { batching = on; }

  /** For tests: the levels holding a batch and their index count. */
  unsigned GetBatchLevels() const noexcept;
  std::size_t GetBatchIndexCount() const noexcept;
  /** The draw calls of the batch of @p level (0 when none). */
  std::size_t GetBatchCallCount(unsigned level) const noexcept {
    return level < 4 && batches[level].valid ? batches[level].calls.size() : 0;
  }

  /* for tests: the lists of the last Paint() */
  const std::vector<const XShape *> &GetVisibleShapes() const noexcept {
    return visible_shapes;
  }
  const std::vector<GeoPoint> &GetVisiblePoints() const noexcept {
    return visible_points;
  }
  const std::vector<LabelAnchor> &GetLabelAnchors() const noexcept {
    return anchors;
  }

  /** Caller holds the file's lock. */
  void UpdateVisible(const WindowProjection &projection);

private:
  ShapeCache &GetCache(const XShape &shape);
  ShapeGeometry &GetGeometry(const XShape &shape);
  void FillVertexBuffer();
  void DrawShapes(unsigned level, float threshold);
  void DrawShape(const XShape &shape, unsigned level, float threshold);
  void BuildBatch(LevelBatch &batch, unsigned level, float threshold);
  void DrawBatched(unsigned level, float threshold);
  void UpdateAnchors(const Canvas &canvas, const WindowProjection &projection,
                     unsigned step, bool important);
};

/**
 * Draws the layers of a topography store, directly or through an
 * off-screen texture a little larger than the screen.
 */
class TopographyRenderer {
  const TopographyStore &store;

  std::vector<std::unique_ptr<TopographyFileRenderer>> files;

  /* the off-screen cache */
  WindowProjection cache_projection;
  std::unique_ptr<BufferCanvas> buffer;
  PixelSize buffer_size;
  bool cache_valid = false;
  bool cache_empty = false;

public:
  TopographyRenderer(const TopographyStore &_store,
                     const TopographyLook &look) noexcept;
  ~TopographyRenderer() noexcept;

  TopographyRenderer(const TopographyRenderer &) = delete;
  TopographyRenderer &operator=(const TopographyRenderer &) = delete;

  const TopographyStore &GetStore() const noexcept { return store; }

  TopographyFileRenderer &GetFileRenderer(std::size_t i) noexcept {
    return *files[i];
  }

  /** All layers directly. */
  void Draw(Canvas &canvas, const WindowProjection &projection) noexcept;

  /** All layers through the off-screen texture, as @p cache decides. */
  void DrawCached(Canvas &canvas, const WindowProjection &projection,
                  TopographyCacheCheck &cache) noexcept;

  /** The labels of all layers. */
  void DrawLabels(Canvas &canvas, const WindowProjection &projection,
                  TopographyLabelBlock &label_block) noexcept;

  bool IsCacheValid() const noexcept { return cache_valid; }
  /** The cache holds nothing to see: it is not drawn. */
  bool IsCacheEmpty() const noexcept { return cache_empty; }
};
