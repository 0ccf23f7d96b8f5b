#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "TerrainDisplay/TerrainRenderer.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/GLCapabilities.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Toolkit/Canvas/Shaders.hpp"
#include "Toolkit/Canvas/ShapeGeometry.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <array>
#include <cmath>

namespace {

constexpr double kEarthRadius = 6371000;

int16_t
ClampShort(int32_t v) noexcept
{
  return int16_t(std::clamp(v, int32_t(INT16_MIN), int32_t(INT16_MAX)));
}

/** The matrix that places the local plane of a layer on the screen. */
GLMatrix
PlaneToScreen(const WindowProjection &projection, const GeoPoint &center,
              double center_y) noexcept
{
  const double k = projection.GetMercatorScale();
  const double c = projection.GetRotationCos() / 1024.;
  const double s = projection.GetRotationSin() / 1024.;

  /* screen offsets (before rotation) of the plane's origin: positive
     west and south of the view's centre */
  const double a =
    k * (projection.GetGeoLocation().longitude - center.longitude).AsDelta().Radians();
  const double b = k * (projection.GetCenterY() - center_y);
  const PixelPoint o = projection.GetScreenOrigin();

  GLMatrix m = IdentityMatrix();
  m[0] = GLfloat(c * k);
  m[1] = GLfloat(-s * k);
  m[4] = GLfloat(-s * k);
  m[5] = GLfloat(-c * k);
  m[12] = GLfloat(o.x - c * a + s * b);
  m[13] = GLfloat(o.y + s * a + c * b);
  return m;
}

} // namespace

GeoPoint
TopographyPlaneToGeo(FloatPoint2D p, const GeoPoint &center,
                     double center_y) noexcept
{
  const double m = double(p.y) + center_y;
  double lat;
  if (m > 3.141592653589793)
    lat = WindowProjection::kInverseMercatorLimit;
  else if (m < -3.141592653589793)
    lat = -WindowProjection::kInverseMercatorLimit;
  else
    lat = std::atan(std::sinh(m));
  return GeoPoint(Angle::Radians(double(p.x) + center.longitude.Radians()),
                  Angle::Radians(lat));
}

unsigned
TopographyThinningLevel(double range, double map_scale) noexcept
{
  if (range < 2 * map_scale)
    return 3;
  if (range < 3 * map_scale)
    return 2;
  if (range < 4 * map_scale)
    return 1;
  return 0;
}

unsigned
TopographyLabelStep(double range, double map_scale) noexcept
{
  if (map_scale > 0.75 * range)
    return 4;
  if (range < 2 * map_scale)
    return 3;
  if (range < 4 * map_scale)
    return 2;
  return 1;
}

TopographyFileRenderer::TopographyFileRenderer(const TopographyFile &_file,
                                               const TopographyLook &_look) noexcept
  :file(_file), look(_look)
{
  const unsigned pen_scale_1024 = std::max(Layout::dpi_scale_160, 1024u);
  pen_width = file.GetPenWidth() * pen_scale_1024 / 1024;

  const TopographyColor &c = file.GetColor();
  color[0] = c.red / 255.f;
  color[1] = c.green / 255.f;
  color[2] = c.blue / 255.f;
  color[3] = c.alpha / 255.f;
}

TopographyFileRenderer::~TopographyFileRenderer() noexcept
{
  if (vertex_buffer != 0) {
    const GLuint id = vertex_buffer;
    glDeleteBuffers(1, &id);
  }
  for (const LevelBatch &b : batches)
    if (b.buffer != 0) {
      const GLuint id = b.buffer;
      glDeleteBuffers(1, &id);
    }
}

unsigned
TopographyFileRenderer::GetBatchLevels() const noexcept
{
  unsigned n = 0;
  for (const LevelBatch &b : batches)
    n += b.valid;
  return n;
}

std::size_t
TopographyFileRenderer::GetBatchIndexCount() const noexcept
{
  std::size_t n = 0;
  for (const LevelBatch &b : batches)
    if (b.valid)
      n += b.index_count;
  return n;
}

void
TopographyFileRenderer::UpdateVisible(const WindowProjection &projection)
{
  const GeoBounds &screen = projection.GetScreenBounds();
  if (!screen.IsValid()) {
    /* nothing to show; the old lists may name shapes that are gone */
    visible_shapes.clear();
    visible_labels.clear();
    visible_points.clear();
    shape_cache.clear();
    vertex_buffer_filled = false;
    have_visible = false;
    ++serial;
    return;
  }

  const unsigned file_serial = file.GetSerial();
  if (have_visible && file_serial == visible_serial &&
      visible_bounds.Contains(screen) &&
      screen.Scale(2).Contains(visible_bounds))
    return;

  if (!have_visible || file_serial != visible_serial) {
    /* shapes may have been freed: their index lists go too */
    shape_cache.clear();
    vertex_buffer_filled = false;
  }

  visible_bounds = screen.Scale(1.2);
  visible_serial = file_serial;
  have_visible = true;
  ++serial;

  visible_shapes.clear();
  visible_labels.clear();
  visible_points.clear();

  const bool with_icon = !file.GetIcon().empty();
  for (const XShape &shape : file) {
    if (!shape.GetBounds().Overlaps(visible_bounds))
      continue;

    switch (shape.GetType()) {
    case ShapeKind::POINT:
      if (with_icon)
        for (const FloatPoint2D &p : shape.GetPoints())
          visible_points.push_back(TopographyPlaneToGeo(p, file.GetCenter(),
                                                        file.GetCenterY()));
      break;

    case ShapeKind::LINE:
    case ShapeKind::AREA:
      visible_shapes.push_back(&shape);
      break;

    case ShapeKind::NONE:
      break;
    }

    if (shape.GetLabel() != nullptr)
      visible_labels.push_back(&shape);
  }
}

TopographyFileRenderer::ShapeCache &
TopographyFileRenderer::GetCache(const XShape &shape)
{
  return shape_cache[&shape];
}

ShapeGeometry &
TopographyFileRenderer::GetGeometry(const XShape &shape)
{
  auto &g = GetCache(shape).geometry;
  if (g == nullptr)
    g = std::make_unique<ShapeGeometry>(shape.GetType() == ShapeKind::AREA
                                        ? ShapeGeometry::Kind::AREA
                                        : ShapeGeometry::Kind::LINE,
                                        shape.GetLines(), shape.GetPoints());
  return *g;
}

void
TopographyFileRenderer::FillVertexBuffer()
{
  const unsigned file_serial = file.GetSerial();
  if (vertex_buffer_filled && vertex_buffer_serial == file_serial)
    return;

  std::vector<FloatPoint2D> points;
  for (const XShape &shape : file) {
    ShapeCache &c = GetCache(shape);
    c.first_vertex = unsigned(points.size());
    for (auto &strip : c.shifted_strips)
      strip.clear();
    std::fill(std::begin(c.shifted), std::end(c.shifted), false);

    const auto p = shape.GetPoints();
    points.insert(points.end(), p.begin(), p.end());
  }

  if (vertex_buffer == 0) {
    GLuint id;
    glGenBuffers(1, &id);
    vertex_buffer = id;
  }

  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(points.size() * sizeof(FloatPoint2D)),
               points.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  vertex_count = unsigned(points.size());
  vertex_buffer_serial = file_serial;
  vertex_buffer_filled = true;
}

void
TopographyFileRenderer::DrawShapes(unsigned level, float threshold)
{
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
  glEnableVertexAttribArray(OpenGL::ATTRIB_POSITION);

  auto point_at = [](unsigned first_vertex) {
    glVertexAttribPointer(OpenGL::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0,
                          reinterpret_cast<const void *>(std::size_t(first_vertex) *
                                                         sizeof(FloatPoint2D)));
  };

  /* all areas in one call when every index fits in 16 bits */
  const auto multi_draw = OpenGL::capabilities.multi_draw_elements;
  const bool batch_areas = multi_draw != nullptr && vertex_count <= 65536;
  std::vector<GLsizei> counts;
  std::vector<const void *> starts;

  for (const XShape *shape : visible_shapes) {
    ShapeCache &c = GetCache(*shape);

    if (shape->GetType() == ShapeKind::LINE) {
      point_at(c.first_vertex);
      if (level == 0) {
        GLint first = 0;
        for (const uint16_t n : shape->GetLines()) {
          if (n >= 2)
            glDrawArrays(GL_LINE_STRIP, first, n);
          first += n;
        }
      } else {
        const auto indices = GetGeometry(*shape).GetIndices(level, threshold);
        const unsigned parts = shape->GetLineCount();
        if (indices.size() < parts)
          continue;
        const uint16_t *p = indices.data() + parts;
        for (unsigned i = 0; i < parts; ++i) {
          const unsigned n = indices[i];
          if (n >= 2)
            glDrawElements(GL_LINE_STRIP, GLsizei(n), GL_UNSIGNED_SHORT, p);
          p += n;
        }
      }
      continue;
    }

    const auto indices = GetGeometry(*shape).GetIndices(level, threshold);
    if (indices.size() < 2)
      continue;
    const unsigned n = std::min<unsigned>(indices[0], unsigned(indices.size() - 1));
    if (n < 3)
      continue;

    if (!batch_areas) {
      point_at(c.first_vertex);
      glDrawElements(GL_TRIANGLE_STRIP, GLsizei(n), GL_UNSIGNED_SHORT,
                     indices.data() + 1);
      continue;
    }

    /* the strip shifted to the shape's place in the vertex buffer */
    auto &shifted = c.shifted_strips[level];
    if (!c.shifted[level]) {
      shifted.assign(indices.begin() + 1, indices.begin() + 1 + n);
      for (auto &i : shifted)
        i = uint16_t(i + c.first_vertex);
      c.shifted[level] = true;
    }
    counts.push_back(GLsizei(shifted.size()));
    starts.push_back(shifted.data());
  }

  if (!counts.empty()) {
    point_at(0);
    multi_draw(GL_TRIANGLE_STRIP, counts.data(), GL_UNSIGNED_SHORT,
               starts.data(), GLsizei(counts.size()));
  }

  glDisableVertexAttribArray(OpenGL::ATTRIB_POSITION);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

namespace {

/* the first vertex of a call and its 16-bit indices above it */
constexpr unsigned kMaxCallVertices = 65536;

} // namespace

void
TopographyFileRenderer::DrawShape(const XShape &shape, unsigned level,
                                  float threshold)
{
  const ShapeCache &c = GetCache(shape);
  glVertexAttribPointer(OpenGL::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0,
                        reinterpret_cast<const void *>(std::size_t(c.first_vertex) *
                                                       sizeof(FloatPoint2D)));
  if (shape.GetType() == ShapeKind::LINE) {
    if (level == 0) {
      GLint first = 0;
      for (const uint16_t n : shape.GetLines()) {
        if (n >= 2)
          glDrawArrays(GL_LINE_STRIP, first, n);
        first += n;
      }
      return;
    }

    const auto indices = GetGeometry(shape).GetIndices(level, threshold);
    const unsigned parts = shape.GetLineCount();
    if (indices.size() < parts)
      return;
    const uint16_t *p = indices.data() + parts;
    for (unsigned i = 0; i < parts; ++i) {
      const unsigned n = indices[i];
      if (n >= 2)
        glDrawElements(GL_LINE_STRIP, GLsizei(n), GL_UNSIGNED_SHORT, p);
      p += n;
    }
    return;
  }

  const auto indices = GetGeometry(shape).GetIndices(level, threshold);
  if (indices.size() < 2)
    return;
  const unsigned n = std::min<unsigned>(indices[0], unsigned(indices.size() - 1));
  if (n >= 3)
    glDrawElements(GL_TRIANGLE_STRIP, GLsizei(n), GL_UNSIGNED_SHORT,
                   indices.data() + 1);
}

void
TopographyFileRenderer::BuildBatch(LevelBatch &batch, unsigned level,
                                   float threshold)
{
  batch.calls.clear();
  std::vector<uint16_t> indices, local;
  BatchCall *open = nullptr;

  auto add = [&](const XShape &shape) {
    const ShapeCache &c = GetCache(shape);
    const unsigned n_points = unsigned(shape.GetPoints().size());
    if (n_points > kMaxCallVertices) {
      /* too many points for 16-bit indices: drawn on its own */
      batch.calls.push_back({0, 0, 0, 0, &shape});
      open = nullptr;
      return;
    }

    const bool line = shape.GetType() == ShapeKind::LINE;
    local.clear();
    if (line && level == 0) {
      unsigned first = 0;
      for (const uint16_t n : shape.GetLines()) {
        for (unsigned i = 1; i < n; ++i) {
          local.push_back(uint16_t(first + i - 1));
          local.push_back(uint16_t(first + i));
        }
        first += n;
      }
    } else if (line) {
      const auto kept = GetGeometry(shape).GetIndices(level, threshold);
      const unsigned parts = shape.GetLineCount();
      if (kept.size() < parts)
        return;
      const uint16_t *p = kept.data() + parts;
      for (unsigned i = 0; i < parts; ++i) {
        const unsigned n = kept[i];
        for (unsigned j = 1; j < n; ++j) {
          local.push_back(p[j - 1]);
          local.push_back(p[j]);
        }
        p += n;
      }
    } else {
      const auto strip = GetGeometry(shape).GetIndices(level, threshold);
      if (strip.size() < 2)
        return;
      const unsigned n = std::min<unsigned>(strip[0], unsigned(strip.size() - 1));
      if (n < 3)
        return;
      local.assign(strip.begin() + 1, strip.begin() + 1 + n);
    }
    if (local.empty())
      return;

    const unsigned mode = line ? GL_LINES : GL_TRIANGLE_STRIP;
    if (open == nullptr || open->mode != mode || c.first_vertex < open->base ||
        c.first_vertex + n_points > open->base + kMaxCallVertices) {
      batch.calls.push_back({mode, c.first_vertex, unsigned(indices.size()),
                             0, nullptr});
      open = &batch.calls.back();
    }

    const unsigned shift = c.first_vertex - open->base;
    if (mode == GL_TRIANGLE_STRIP && open->count > 0) {
      /* degenerate triangles (no pixels) from the last strip to this one;
         an even join keeps every triangle's winding */
      const uint16_t last = indices.back();
      if (open->count % 2 != 0)
        indices.push_back(last);
      indices.push_back(last);
      indices.push_back(uint16_t(local.front() + shift));
    }
    for (const uint16_t i : local)
      indices.push_back(uint16_t(i + shift));
    open->count = unsigned(indices.size()) - open->offset;
  };

  /* the per-shape path draws the areas after all lines when it joins
     them into one multi-draw call; keep that order */
  const bool areas_last = OpenGL::capabilities.multi_draw_elements != nullptr &&
    vertex_count <= kMaxCallVertices;
  if (areas_last) {
    for (const XShape *shape : visible_shapes)
      if (shape->GetType() == ShapeKind::LINE)
        add(*shape);
    open = nullptr;
    for (const XShape *shape : visible_shapes)
      if (shape->GetType() != ShapeKind::LINE)
        add(*shape);
  } else
    for (const XShape *shape : visible_shapes)
      add(*shape);

  if (!indices.empty()) {
    if (batch.buffer == 0) {
      GLuint id;
      glGenBuffers(1, &id);
      batch.buffer = id;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 GLsizeiptr(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }

  batch.index_count = unsigned(indices.size());
  batch.visible_serial = serial;
  batch.vertex_serial = vertex_buffer_serial;
  batch.valid = true;
}

void
TopographyFileRenderer::DrawBatched(unsigned level, float threshold)
{
  LevelBatch &batch = batches[level];
  if (!batch.valid || batch.visible_serial != serial ||
      batch.vertex_serial != vertex_buffer_serial)
    BuildBatch(batch, level, threshold);

  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
  glEnableVertexAttribArray(OpenGL::ATTRIB_POSITION);
  bool indices_bound = false;
  for (const BatchCall &call : batch.calls) {
    if (call.shape != nullptr) {
      /* the per-shape calls read their indices from client memory */
      if (indices_bound) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        indices_bound = false;
      }
      DrawShape(*call.shape, level, threshold);
      continue;
    }

    if (!indices_bound) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.buffer);
      indices_bound = true;
    }
    glVertexAttribPointer(OpenGL::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0,
                          reinterpret_cast<const void *>(std::size_t(call.base) *
                                                         sizeof(FloatPoint2D)));
    glDrawElements(GLenum(call.mode), GLsizei(call.count), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void *>(std::size_t(call.offset) *
                                                  sizeof(uint16_t)));
  }
  if (indices_bound)
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDisableVertexAttribArray(OpenGL::ATTRIB_POSITION);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool
TopographyFileRenderer::Paint(Canvas &canvas,
                              const WindowProjection &projection,
                              double map_scale) noexcept
try {
  const double range = file.GetScaleThreshold();
  if (map_scale > range)
    return false;

  const auto lock = file.Lock();
  UpdateVisible(projection);

  if (!visible_points.empty()) {
    if (!icon_loaded) {
      icon_loaded = true;
      try {
        /* the layer list says "town", the built-in bitmap is "IDB_TOWN" */
        std::string name = "IDB_";
        for (const char c : file.GetIcon())
          name += char(std::toupper(static_cast<unsigned char>(c)));
        icon.LoadResource(name.c_str(), true);
      } catch (...) {
        LogError(std::current_exception());
      }
    }

    if (icon.IsDefined())
      for (const GeoPoint &p : visible_points)
        if (const auto s = projection.GeoToScreenIfVisible(p))
          icon.Draw(canvas, *s);
  }

  if (visible_shapes.empty())
    return !visible_points.empty() && icon.IsDefined();

  const unsigned level = TopographyThinningLevel(range, map_scale);
  static constexpr double factors[] = {0, 0.13333333333333333, 0.2, 0.3};
  const float threshold =
    float(factors[level] * range / (std::max(Layout::scale, 1u) * kEarthRadius));

  const auto &shader = OpenGL::solid_shader;
  shader.Use();
  const GLMatrix m = PlaneToScreen(projection, file.GetCenter(),
                                   file.GetCenterY());
  glUniformMatrix4fv(shader.modelview, 1, GL_FALSE, m.data());
  glVertexAttrib4f(OpenGL::ATTRIB_COLOR, color[0], color[1], color[2],
                   color[3]);
  glLineWidth(GLfloat(std::max(pen_width, 1u)));

  const bool blend = color[3] < 0.99f;
  if (blend)
    OpenGL::EnableAlphaBlend();

  FillVertexBuffer();
  if (batching)
    DrawBatched(level, threshold);
  else
    DrawShapes(level, threshold);

  if (blend)
    glDisable(GL_BLEND);

  const GLMatrix identity = IdentityMatrix();
  glUniformMatrix4fv(shader.modelview, 1, GL_FALSE, identity.data());
  return true;
} catch (...) {
  LogError(std::current_exception());
  /* what was drawn before the failure stays */
  return true;
}

void
TopographyFileRenderer::UpdateAnchors(const Canvas &canvas,
                                      const WindowProjection &projection,
                                      unsigned step, bool important)
{
  const double map_scale = projection.GetMapScale();
  if (anchor_key.valid && anchor_key.serial == serial &&
      anchor_key.map_scale == map_scale && anchor_key.step == step &&
      anchor_key.important == important &&
      IsSameView(anchor_key.projection, projection))
    return;

  anchor_key.valid = true;
  anchor_key.serial = serial;
  anchor_key.map_scale = map_scale;
  anchor_key.projection = projection;
  anchor_key.step = step;
  anchor_key.important = important;

  anchors.clear();
  for (const XShape *shape : visible_labels) {
    const char *label = shape->GetLabel();
    const auto points = shape->GetPoints();
    const PixelSize size = canvas.CalcTextSize(label);

    std::size_t first = 0;
    for (const uint16_t n : shape->GetLines()) {
      const GeoPoint *best_location = nullptr;
      GeoPoint best = GeoPoint::Invalid();
      int best_x = 0;
      for (std::size_t i = first; i < first + n && i < points.size(); i += step) {
        const GeoPoint g = TopographyPlaneToGeo(points[i], file.GetCenter(),
                                                file.GetCenterY());
        const int x = projection.GeoToScreen(g).x;
        if (best_location == nullptr || x < best_x) {
          best = g;
          best_location = &best;
          best_x = x;
        }
      }
      first += n;

      if (best_location != nullptr)
        anchors.push_back({label, best, size});
    }
  }
}

void
TopographyFileRenderer::PaintLabels(Canvas &canvas,
                                    const WindowProjection &projection,
                                    TopographyLabelBlock &label_block) noexcept
try {
  const double map_scale = projection.GetMapScale();
  const double range = file.GetScaleThreshold();
  if (map_scale > range || map_scale > file.GetLabelThreshold())
    return;

  const bool important = map_scale <= file.GetImportantLabelThreshold();
  const Font *font = important ? look.important_label_font : look.label_font;
  if (font == nullptr)
    return;

  canvas.Select(*font);
  canvas.SetTextColor(important ? COLOR_BLACK : Color(32, 32, 32));
  canvas.SetBackgroundTransparent();

  const auto lock = file.Lock();
  UpdateVisible(projection);
  UpdateAnchors(canvas, projection, TopographyLabelStep(range, map_scale),
                important);

  for (const LabelAnchor &a : anchors) {
    const PixelPoint p = projection.GeoToScreen(a.location);
    if (p.x < 0 || p.x >= int(canvas.GetWidth()) || p.y < 0 ||
        p.y >= int(canvas.GetHeight()))
      continue;

    const PixelRect box{PixelPoint{p.x + 2, p.y + 2}, a.size};
    if (label_block.Check(box))
      canvas.DrawText({box.left, box.top}, a.text);
  }
} catch (...) {
  LogError(std::current_exception());
}

TopographyRenderer::TopographyRenderer(const TopographyStore &_store,
                                       const TopographyLook &look) noexcept
  :store(_store)
{
  files.reserve(store.size());
  for (std::size_t i = 0; i < store.size(); ++i)
    files.push_back(std::make_unique<TopographyFileRenderer>(store[i], look));
}

TopographyRenderer::~TopographyRenderer() noexcept = default;

void
TopographyRenderer::Draw(Canvas &canvas,
                         const WindowProjection &projection) noexcept
{
  const double map_scale = projection.GetMapScale();
  for (auto &f : files)
    f->Paint(canvas, projection, map_scale);
}

void
TopographyRenderer::DrawLabels(Canvas &canvas,
                               const WindowProjection &projection,
                               TopographyLabelBlock &label_block) noexcept
{
  for (auto &f : files)
    f->PaintLabels(canvas, projection, label_block);
}

void
TopographyRenderer::DrawCached(Canvas &canvas,
                               const WindowProjection &projection,
                               TopographyCacheCheck &cache) noexcept
{
  switch (cache.Check(projection, unsigned(files.size()))) {
  case TopographyCacheCheck::Result::DIRECT:
    Draw(canvas, projection);
    return;

  case TopographyCacheCheck::Result::RENDER: {
    const unsigned w = projection.GetScreenWidth();
    const unsigned h = projection.GetScreenHeight();
    const int margin = int(std::max(w, h) / 10);

    cache_projection = projection;
    const PixelSize size{w + 2 * unsigned(margin), h + 2 * unsigned(margin)};
    cache_projection.SetScreenSize(size);
    const PixelRect rect = projection.GetScreenRect();
    cache_projection.SetScreenOrigin(projection.GetScreenOrigin() -
                                     PixelPoint{rect.left - margin,
                                                rect.top - margin});
    cache_projection.UpdateScreenBounds();

    if (buffer == nullptr)
      buffer = std::make_unique<BufferCanvas>(GL_RGBA);
    if (!buffer->IsDefined() || buffer_size != size) {
      buffer->Create(size);
      buffer_size = size;
    }

    buffer->Begin();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const double map_scale = cache_projection.GetMapScale();
    bool painted = false;
    for (auto &f : files)
      painted |= f->Paint(*buffer, cache_projection, map_scale);
    buffer->End();
    cache_valid = true;
    cache_empty = !painted;
    break;
  }

  case TopographyCacheCheck::Result::REUSE:
    break;
  }

  /* a transparent texture over the whole map costs a software
     renderer as much as a full layer */
  if (!cache_valid || cache_empty || buffer == nullptr || !buffer->IsDefined())
    return;

  /* the buffer's corners through the cached view to the current one */
  const PixelRect r = cache_projection.GetScreenRect();
  const std::array<PixelPoint, 4> corners{
    PixelPoint{r.left, r.top}, PixelPoint{r.right, r.top},
    PixelPoint{r.left, r.bottom}, PixelPoint{r.right, r.bottom},
  };
  std::array<BulkPixelPoint, 4> vertices;
  for (std::size_t i = 0; i < 4; ++i) {
    const PixelPoint p =
      projection.GeoToScreen(cache_projection.ScreenToGeo(corners[i]));
    vertices[i] = {ClampShort(p.x), ClampShort(p.y)};
  }

  const GLTexture &texture = buffer->GetTexture();
  const auto texcoords =
    GetTextureCoordinates(PixelRect{buffer_size}, texture.GetAllocatedSize(),
                          texture.IsFlipped());

  (void)canvas;
  OpenGL::texture_shader.Use();
  glEnable(GL_BLEND);
  /* the buffer holds colours already weighted by their opacity */
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  texture.Bind();
  {
    const OpenGL::ScopeVertexPointer vp(vertices.data());
    glEnableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
    glVertexAttribPointer(OpenGL::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 0,
                          texcoords.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  }
  glDisable(GL_BLEND);
  OpenGL::solid_shader.Use();
}
