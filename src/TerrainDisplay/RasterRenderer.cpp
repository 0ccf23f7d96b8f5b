#include "TerrainDisplay/RasterRenderer.hpp"
#include "Terrain/RasterHeightMap.hpp"
#include "Terrain/Height.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLCapabilities.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Toolkit/Canvas/Shaders.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

/* below this many cells a matrix is done on the calling thread alone */
constexpr std::size_t kBandMinCells = 32768;

/**
 * Runs @p f (first row, end row) over bands of the rows [0, @p rows)
 * on up to four threads, the calling one included, and returns when all
 * are done.  Every row is written by one band only, so the result is
 * the same as one pass over all rows.
 */
template<typename F>
void
ForEachRowBand(unsigned rows, std::size_t cells, unsigned max_bands, F &&f)
{
  unsigned bands = std::min({std::max(std::thread::hardware_concurrency(), 1u),
                             max_bands, 4u});
  if (cells < kBandMinCells || rows < 2 * bands)
    bands = 1;

  std::vector<std::thread> helpers;
  unsigned first = 0;
  for (unsigned b = 1; b < bands; ++b) {
    const unsigned end = unsigned(std::size_t(rows) * b / bands);
    try {
      helpers.emplace_back([&f, first, end] { f(first, end); });
    } catch (const std::system_error &) {
      /* no thread to be had: this band on the calling thread */
      f(first, end);
    }
    first = end;
  }
  f(first, rows);
  for (auto &t : helpers)
    t.join();
}

/* the 4096-step sine table over a full turn */
double
TableSin(double radians) noexcept
{
  const long i = std::lround(radians * 4096 / kTwoPi) & 4095;
  return std::sin(double(i) * kTwoPi / 4096);
}

double
TableCos(double radians) noexcept
{
  const long i = (std::lround(radians * 4096 / kTwoPi) + 1024) & 4095;
  return std::sin(double(i) * kTwoPi / 4096);
}

constexpr bool
IsSpecial(int h) noexcept
{
  return h <= TerrainHeight::SPECIAL;
}

int16_t
ClampShort(int32_t v) noexcept
{
  return int16_t(std::clamp(v, int32_t(INT16_MIN), int32_t(INT16_MAX)));
}

} // namespace

RasterRenderer::RasterRenderer() noexcept
  :color_table(std::size_t(TABLE_COLUMNS) * TABLE_ROWS * 4, 0)
{
}

RasterRenderer::~RasterRenderer() noexcept = default;

unsigned
RasterRenderer::ChooseQuantisation(bool epaper, bool slow_cpu, bool idle_1500,
                                   bool idle_750,
                                   unsigned layout_scale) noexcept
{
  if (epaper || !slow_cpu || idle_1500)
    return 1;
  if (idle_750)
    return 2;
  return 2 * std::max(layout_scale, 1u);
}

void
RasterRenderer::SetQuantisation(unsigned q) noexcept
{
  if (!fixed_quantisation)
    quantisation_pixels = std::max(q, min_quantisation);
}

void
RasterRenderer::FixQuantisation(unsigned q) noexcept
{
  quantisation_pixels = std::max(q, min_quantisation);
  fixed_quantisation = true;
}

void
RasterRenderer::ColorTable(std::span<const ColorRamp> ramp, bool draw_water,
                           unsigned _height_shift,
                           unsigned interpolation_bits) noexcept
{
  height_shift = _height_shift;
  alpha_table = false;

  for (unsigned c = 0; c < COLUMN_SPECIAL; ++c) {
    const RGB8Color rgb =
      ColorRampLookup(int(c << height_shift), ramp, interpolation_bits);
    const int R = rgb.red, G = rgb.green, B = rgb.blue;

    for (int s = -64; s < 64; ++s) {
      uint8_t *p = &color_table[(std::size_t(s + ROW_PLAIN) * TABLE_COLUMNS + c) * 4];
      if (s == -64) {
        /* contour line */
        p[0] = uint8_t(R / 2 + 50);
        p[1] = uint8_t(G / 2 + 35);
        p[2] = uint8_t(B / 2 + 13);
      } else if (s < 0) {
        /* darker, towards blue */
        p[0] = uint8_t(R * (s + 128) / 128);
        p[1] = uint8_t(G * (s + 128) / 128);
        p[2] = uint8_t((B * (s + 128) - 32 * s) / 128);
      } else if (s == 0) {
        p[0] = uint8_t(R);
        p[1] = uint8_t(G);
        p[2] = uint8_t(B);
      } else {
        /* lighter, towards pale yellow */
        const int g = s / 2;
        p[0] = uint8_t((R * (128 - g) + 255 * g) / 128);
        p[1] = uint8_t((G * (128 - g) + 255 * g) / 128);
        p[2] = uint8_t((B * (128 - g) + 196 * g) / 128);
      }
      p[3] = 255;
    }
  }

  for (int s = -64; s < 64; ++s) {
    uint8_t *p = &color_table[(std::size_t(s + ROW_PLAIN) * TABLE_COLUMNS + COLUMN_SPECIAL) * 4];
    if (draw_water) {
      p[0] = WATER_R;
      p[1] = WATER_G;
      p[2] = WATER_B;
    } else {
      p[0] = p[1] = p[2] = 255;
    }
    p[3] = 255;
  }

  color_table_changed = true;
  ++table_serial;
}

void
RasterRenderer::ColorTable(std::span<const ColorRampAlpha> ramp,
                           unsigned _height_shift,
                           unsigned interpolation_bits) noexcept
{
  height_shift = _height_shift;
  alpha_table = true;

  /* the colour through the shared lookup, the opacity through a ramp of
     its own (alpha as the red channel) */
  std::vector<ColorRamp> rgb_ramp, alpha_ramp;
  rgb_ramp.reserve(ramp.size());
  alpha_ramp.reserve(ramp.size());
  for (const auto &e : ramp) {
    rgb_ramp.push_back({e.h, e.r, e.g, e.b});
    alpha_ramp.push_back({e.h, e.a, 0, 0});
  }

  for (unsigned c = 0; c < COLUMN_SPECIAL; ++c) {
    const int h = int(c << height_shift);
    const RGB8Color rgb = ColorRampLookup(h, rgb_ramp, interpolation_bits);
    const uint8_t a = ColorRampLookup(h, alpha_ramp, interpolation_bits).red;
    for (unsigned row = 0; row < TABLE_ROWS; ++row) {
      uint8_t *p = &color_table[(std::size_t(row) * TABLE_COLUMNS + c) * 4];
      p[0] = rgb.red;
      p[1] = rgb.green;
      p[2] = rgb.blue;
      p[3] = a;
    }
  }

  for (unsigned row = 0; row < TABLE_ROWS; ++row) {
    uint8_t *p = &color_table[(std::size_t(row) * TABLE_COLUMNS + COLUMN_SPECIAL) * 4];
    p[0] = p[1] = p[2] = p[3] = 0;
  }

  color_table_changed = true;
  ++table_serial;
}

void
RasterRenderer::ColorTableRGBA(std::span<const std::uint8_t> table,
                               unsigned _height_shift) noexcept
{
  if (table.size() != color_table.size())
    return;
  height_shift = _height_shift;
  alpha_table = true;
  std::copy(table.begin(), table.end(), color_table.begin());
  color_table_changed = true;
  ++table_serial;
}

TerrainLight
RasterRenderer::CalcLight(int brightness, Angle azimuth) noexcept
{
  const double elevation =
    (10 + std::clamp(brightness, 0, 255) * 80. / 255) * kTwoPi / 360;
  const double az = azimuth.Radians();
  const double ce = TableCos(elevation);
  return {
    int(-255 * TableSin(az) * ce),
    int(-255 * TableCos(az) * ce),
    int(255 * TableSin(elevation)),
  };
}

void
RasterRenderer::SetContourInterval(unsigned interval, double pen_scale) noexcept
{
  contour_interval = 0;
  contour_shift = NO_CONTOURS;
  if (interval > 0) {
    unsigned shift = 0;
    while ((1u << shift) < interval && shift <= 15)
      ++shift;
    if (shift <= 15) {
      contour_shift = shift;
      contour_interval = 1u << shift;
    }
  }

  const double t = 0.75 * pen_scale / std::max(quantisation_pixels, 1u);
  contour_thickness = t >= 1 && t < 64 ? unsigned(t) : t >= 64 ? 64 : 1;
}

unsigned
RasterRenderer::CalcSlopeDistance(double diagonal, double cell_size,
                                  unsigned layout_scale) noexcept
{
  layout_scale = std::max(layout_scale, 1u);

  if (cell_size >= 20000)
    return 0;

  if (!(diagonal > 0) || !(cell_size > 0))
    return 1;

  double d;
  double limit;
  if (cell_size < 3000) {
    d = diagonal / cell_size;
    limit = 25. * layout_scale;
  } else {
    d = ((cell_size - 3000) / 4250 + 1) * diagonal / cell_size;
    limit = 40. * layout_scale;
  }

  /* clamped as a double: the quotient may exceed every integer */
  return unsigned(std::clamp(std::trunc(d), 1., limit));
}

unsigned
RasterRenderer::CalcHeightSlopeFactor(unsigned slope_distance,
                                      double cell_size) noexcept
{
  /* no slope distance: no shading, and nothing to divide by */
  if (slope_distance == 0)
    return 1;

  const unsigned by_distance = 8192 / (slope_distance * slope_distance);
  const unsigned by_cell = cell_size >= 1
    ? unsigned(std::min(cell_size, 1e9))
    : 1;
  return std::max(std::min(by_distance, by_cell), 1u);
}

void
RasterRenderer::Invalidate() noexcept
{
  bounds = GeoBounds::Invalid();
  matrix.SetSize(0, 0);
  quantisation_effective = 0;
  matrix_changed = true;
  image_valid = false;
}

HeightMatrix &
RasterRenderer::PrepareMatrix(unsigned width, unsigned height) noexcept
{
  bounds = GeoBounds::Invalid();
  matrix.SetSize(width, height);
  quantisation_effective = 1;
  slope_distance = 0;
  pixel_size = 0;
  matrix_changed = true;
  image_valid = false;
  return matrix;
}

bool
RasterRenderer::IsScrollPossible(const GeoBounds &new_bounds, unsigned width,
                                 unsigned height, int &dx,
                                 int &dy) const noexcept
{
  if (!bounds.IsValid() || width != matrix.GetWidth() ||
      height != matrix.GetHeight() || width == 0 || height == 0)
    return false;

  const double old_w = bounds.GetWidth().Radians();
  const double old_h = bounds.GetHeight().Radians();
  const double cell_w = old_w / width, cell_h = old_h / height;
  if (!(cell_w > 0) || !(cell_h > 0))
    return false;

  if (std::fabs(new_bounds.GetWidth().Radians() - old_w) >= cell_w / 2 ||
      std::fabs(new_bounds.GetHeight().Radians() - old_h) >= cell_h / 2)
    return false;

  const double sx = (new_bounds.GetWest() - bounds.GetWest()).AsDelta().Radians() / cell_w;
  const double sy = (bounds.GetNorth() - new_bounds.GetNorth()).Radians() / cell_h;
  if (!(std::fabs(sx) < width / 2.) || !(std::fabs(sy) < height / 2.))
    return false;

  dx = int(std::lround(sx));
  dy = int(std::lround(sy));
  return 2 * unsigned(std::abs(dx)) < width && 2 * unsigned(std::abs(dy)) < height;
}

void
RasterRenderer::ScrollMatrix(int dx, int dy) noexcept
{
  const int w = int(matrix.GetWidth()), h = int(matrix.GetHeight());

  /* new cell (x, y) = old cell (x + dx, y + dy); walk so that no source
     is overwritten before it is read */
  const int x0 = std::max(0, -dx), x1 = std::min(w, w - dx);
  const std::size_t n = std::size_t(std::max(0, x1 - x0));
  auto move_row = [&](int y) {
    if (n > 0)
      std::memmove(matrix.GetRow(unsigned(y)) + x0,
                   matrix.GetRow(unsigned(y + dy)) + x0 + dx,
                   n * sizeof(int16_t));
  };

  if (dy >= 0) {
    for (int y = 0; y + dy < h; ++y)
      move_row(y);
  } else {
    for (int y = h - 1; y + dy >= 0; --y)
      move_row(y);
  }
}

void
RasterRenderer::Sample(const RasterHeightMap &map, unsigned x0, unsigned x1,
                       unsigned y0, unsigned y1)
{
  if (x0 >= x1 || y0 >= y1)
    return;

  scanned_cells += (x1 - x0) * (y1 - y0);

  const unsigned w = matrix.GetWidth(), h = matrix.GetHeight();
  const double west = bounds.GetWest().Radians();
  const double north = bounds.GetNorth().Radians();
  const double dlon = bounds.GetWidth().Radians() / w;
  const double dlat = bounds.GetHeight().Radians() / h;
  const RasterProjection &p = map.GetProjection();
  const RasterTileCache &cache = map.GetTileCache();

  /* cell centres; the fine column depends on the longitude only */
  std::vector<unsigned> fine_x(x1 - x0);
  for (unsigned x = x0; x < x1; ++x) {
    const GeoPoint g(Angle::Radians(west + (x + 0.5) * dlon),
                     Angle::Radians(north));
    fine_x[x - x0] = unsigned(p.ProjectFine(g).x);
  }

  /* the caller's shared lock on the terrain covers the helpers: they
     only read the tiles and are joined before this returns */
  ForEachRowBand(y1 - y0, std::size_t(x1 - x0) * (y1 - y0), max_bands,
                 [&](unsigned b0, unsigned b1) {
    for (unsigned y = y0 + b0; y < y0 + b1; ++y) {
      const GeoPoint g(Angle::Radians(west),
                       Angle::Radians(north - (y + 0.5) * dlat));
      const unsigned fine_y = unsigned(p.ProjectFine(g).y);
      int16_t *row = matrix.GetRow(y);
      for (unsigned x = x0; x < x1; ++x)
        row[x] = cache.GetInterpolatedHeight(fine_x[x - x0], fine_y).GetValue();
    }
  });
}

bool
RasterRenderer::ScanMap(const RasterHeightMap &map,
                        const WindowProjection &projection, bool force)
{
  scanned_cells = 0;

  const unsigned q = std::max(quantisation_pixels, 1u);
  pixel_size = projection.GetScale() > 0 ? q / projection.GetScale() : 0;

  const GeoBounds &screen = projection.GetScreenBounds();
  if (!screen.IsValid() || !map.IsDefined()) {
    Invalidate();
    return false;
  }

  const double diagonal =
    map.GetProjection().GetDiagonalStep(projection.GetGeoScreenCenter(), 256);
  slope_distance = CalcSlopeDistance(diagonal, pixel_size, layout_scale);

  const GeoBounds new_bounds = screen.Scale(1.5);
  if (!new_bounds.Overlaps(map.GetBounds())) {
    Invalidate();
    return false;
  }

  unsigned width = std::max(unsigned(projection.GetScreenWidth() * 1.5 / q), 1u);
  unsigned height = std::max(unsigned(projection.GetScreenHeight() * 1.5 / q), 1u);

  unsigned max_texture = max_texture_override;
  if (max_texture == 0)
    max_texture = OpenGL::capabilities.max_texture_size;
  if (max_texture == 0)
    max_texture = DEFAULT_MAX_TEXTURE;

  const unsigned larger = std::max(width, height);
  if (larger > max_texture) {
    const unsigned w = std::max(unsigned(uint64_t(width) * max_texture / larger), 1u);
    const unsigned h = std::max(unsigned(uint64_t(height) * max_texture / larger), 1u);
    LogFormat("Terrain: clamp matrix {}x{} -> {}x{} (max texture {})",
              width, height, w, h, max_texture);
    width = w;
    height = h;
  }

  int dx, dy;
  if (!force && IsScrollPossible(new_bounds, width, height, dx, dy)) {
    if (dx != 0 || dy != 0) {
      const Angle cell_w = bounds.GetWidth() / double(width);
      const Angle cell_h = bounds.GetHeight() / double(height);
      bounds = GeoBounds::FromEdges(bounds.GetWest() + cell_w * double(dx),
                                    bounds.GetEast() + cell_w * double(dx),
                                    bounds.GetSouth() - cell_h * double(dy),
                                    bounds.GetNorth() - cell_h * double(dy));
      ScrollMatrix(dx, dy);
      image_dx += dx;
      image_dy += dy;

      /* the rows that came in, then the columns of the other rows */
      unsigned ry0 = 0, ry1 = height;
      if (dy > 0) {
        ry0 = height - unsigned(dy);
        Sample(map, 0, width, ry0, height);
        ry1 = ry0;
        ry0 = 0;
      } else if (dy < 0) {
        Sample(map, 0, width, 0, unsigned(-dy));
        ry0 = unsigned(-dy);
      }

      if (dx > 0)
        Sample(map, width - unsigned(dx), width, ry0, ry1);
      else if (dx < 0)
        Sample(map, 0, unsigned(-dx), ry0, ry1);

      matrix_changed = true;
    }
  } else {
    bounds = new_bounds;
    matrix.SetSize(width, height);
    Sample(map, 0, width, 0, height);
    matrix_changed = true;
    image_valid = false;
  }

  quantisation_effective = q;

  if (width < 2 || height < 2)
    slope_distance = 0;
  else
    slope_distance = std::min({slope_distance, width - 1, height - 1});

  return true;
}

bool
RasterRenderer::UseGPU() const noexcept
{
  return gpu_allowed && !alpha_table && !matrix.empty() &&
    OpenGL::hillshade_shader.IsDefined();
}

void
RasterRenderer::GenerateImage(bool shading, unsigned _height_shift,
                              int _contrast, int brightness, Angle azimuth)
{
  GenerateImage(shading, _height_shift, _contrast,
                CalcLight(brightness, azimuth));
}

void
RasterRenderer::GenerateImage(bool shading, unsigned _height_shift,
                              int _contrast, TerrainLight _light)
{
  height_shift = std::min(_height_shift, 15u);
  contrast = _contrast;
  light = _light;

  /* a slope distance of 0 leaves nothing to measure a slope over */
  do_shading = shading && slope_distance > 0;
  height_slope_factor = CalcHeightSlopeFactor(slope_distance, pixel_size);

  if (UseGPU()) {
    /* the shader reads the values above at drawing time; only a new
       matrix needs an upload */
    if (matrix_changed || !gpu_active)
      height_texture_changed = true;
    gpu_active = true;
  } else {
    gpu_active = false;
    GenerateCPU();
    image_changed = true;
  }

  matrix_changed = false;
}

RasterRenderer::ImageKey
RasterRenderer::MakeImageKey() const noexcept
{
  ImageKey k;
  k.width = matrix.GetWidth();
  k.height = matrix.GetHeight();
  k.slope_distance = slope_distance;
  k.height_shift = height_shift;
  k.height_slope_factor = height_slope_factor;
  k.contour_shift = contour_shift;
  k.contour_thickness = contour_thickness;
  k.table_serial = table_serial;
  k.contrast = contrast;
  k.light = light;
  k.shading = do_shading;
  return k;
}

namespace {

/* new element (x, y) = old (x + dx, y + dy), n bytes an element */
void
ScrollCells(std::uint8_t *data, unsigned w, unsigned h, unsigned n, int dx,
            int dy) noexcept
{
  const int x0 = std::max(0, -dx), x1 = std::min(int(w), int(w) - dx);
  if (x1 <= x0)
    return;
  const std::size_t bytes = std::size_t(x1 - x0) * n;
  auto move_row = [&](int y) {
    std::memmove(data + (std::size_t(y) * w + unsigned(x0)) * n,
                 data + (std::size_t(y + dy) * w + unsigned(x0 + dx)) * n,
                 bytes);
  };
  if (dy >= 0) {
    for (int y = 0; y + dy < int(h); ++y)
      move_row(y);
  } else {
    for (int y = int(h) - 1; y + dy >= 0; --y)
      move_row(y);
  }
}

/* marks [a, b) of [0, n) */
void
MarkRange(std::vector<bool> &v, int a, int b) noexcept
{
  a = std::max(a, 0);
  b = std::min(b, int(v.size()));
  for (int i = a; i < b; ++i)
    v[std::size_t(i)] = true;
}

} // namespace

void
RasterRenderer::GenerateCPU()
{
  const unsigned W = matrix.GetWidth(), H = matrix.GetHeight();
  const bool contours = contour_shift < NO_CONTOURS;
  const ImageKey key = MakeImageKey();

  /* After a scroll with nothing else changed, only the cells near the
     new strips and near the edges (where the shading's neighbourhood is
     cut) differ, widened by the contour thickness twice: once for the
     cells a changed line start paints, once for the starts that paint
     them. */
  const int sd = int(slope_distance);
  const int t = int(contour_thickness);
  const int before = t / 2, after = t >= 3 ? (t - 1) / 2 : 0;
  const int reach = sd + 1, widen = std::max(before, after);
  const bool partial = partial_images && image_valid && key == image_key &&
    image.size() == std::size_t(W) * H * 4 &&
    (!contours || contour_marks.size() == std::size_t(W) * H) &&
    2 * unsigned(std::abs(image_dx)) < W && 2 * unsigned(std::abs(image_dy)) < H;

  /* the rows done whole and the columns done in every other row */
  std::vector<bool> all_rows(H, !partial), all_cols(W, false);
  if (partial) {
    ScrollCells(image.data(), W, H, 4, image_dx, image_dy);
    if (contours)
      ScrollCells(contour_marks.data(), W, H, 1, image_dx, image_dy);

    const int w = int(W), h = int(H), r = reach + widen;
    MarkRange(all_cols, 0, r);
    MarkRange(all_cols, w - r, w);
    MarkRange(all_rows, 0, r);
    MarkRange(all_rows, h - r, h);
    if (image_dx > 0)
      MarkRange(all_cols, w - image_dx - r, w);
    else if (image_dx < 0)
      MarkRange(all_cols, 0, -image_dx + r);
    if (image_dy > 0)
      MarkRange(all_rows, h - image_dy - r, h);
    else if (image_dy < 0)
      MarkRange(all_rows, 0, -image_dy + r);
  } else {
    image.resize(std::size_t(W) * H * 4);
    if (contours)
      contour_marks.assign(std::size_t(W) * H, 0);
  }

  image_key = key;
  image_valid = true;
  image_dx = image_dy = 0;
  coloured_cells = 0;
  if (W == 0 || H == 0)
    return;

  /* the column ranges of the rows not done whole */
  std::vector<std::pair<unsigned, unsigned>> col_ranges;
  for (unsigned x = 0; x < W;) {
    if (!all_cols[x]) {
      ++x;
      continue;
    }
    const unsigned a = x;
    while (x < W && all_cols[x])
      ++x;
    col_ranges.emplace_back(a, x);
  }
  const std::pair<unsigned, unsigned> whole_row[] = {{0, W}};
  for (unsigned y = 0; y < H; ++y) {
    if (all_rows[y])
      coloured_cells += W;
    else
      for (const auto &[a, b] : col_ranges)
        coloured_cells += b - a;
  }

  const unsigned shift = height_shift, cshift = contour_shift;
  auto color_index = [shift](int h) -> unsigned {
    return h < 1 ? 0 : std::min(unsigned(h) >> shift, 254u);
  };
  auto contour_index = [cshift](int h) -> unsigned {
    return h < 1 ? 0 : std::min(unsigned(h) >> cshift, 254u);
  };

  const double lx = light.x, ly = light.y, lz = light.z;
  const double f = height_slope_factor;
  std::atomic<bool> band_contour{false};

  /* each cell reads only the matrix and writes its own pixel and mark */
  ForEachRowBand(H, std::size_t(W) * H, max_bands,
                 [&](unsigned y0, unsigned y1) {
  bool any_contour = false;
  for (unsigned y = y0; y < y1; ++y) {
    const int16_t *row = matrix.GetRow(y);
    const int16_t *above_row = y > 0 ? matrix.GetRow(y - 1) : nullptr;
    const std::span<const std::pair<unsigned, unsigned>> ranges =
      all_rows[y] ? std::span<const std::pair<unsigned, unsigned>>(whole_row)
                  : std::span<const std::pair<unsigned, unsigned>>(col_ranges);

    for (const auto &[xa, xb] : ranges)
    for (unsigned x = xa; x < xb; ++x) {
      uint8_t *out = &image[(std::size_t(y) * W + x) * 4];
      if (contours)
        contour_marks[std::size_t(y) * W + x] = 0;
      const int h = row[x];
      if (IsSpecial(h)) {
        std::memcpy(out, GetTableEntry(0, COLUMN_SPECIAL), 4);
        continue;
      }

      const unsigned idx = color_index(h);
      bool on_contour = false;
      if (contours) {
        const unsigned ci = contour_index(h);
        on_contour = (x > 0 && contour_index(row[x - 1]) != ci) ||
          (above_row != nullptr && contour_index(above_row[x]) != ci);
      }

      int s = 0;
      if (do_shading) {
        const int n = std::min(sd, int(y)), m = std::min(sd, int(H - 1 - y));
        const int p = std::min(sd, int(x)), q = std::min(sd, int(W - 1 - x));
        const int above = matrix.Get(x, y - unsigned(n));
        const int below = matrix.Get(x, y + unsigned(m));
        const int left = row[x - unsigned(p)];
        const int right = row[x + unsigned(q)];

        if (IsSpecial(above) || IsSpecial(below) || IsSpecial(left) ||
            IsSpecial(right)) {
          on_contour = false;
        } else if (!on_contour) {
          const double V = std::clamp(above - below, -512, 512);
          const double Y = std::clamp(right - left, -512, 512);
          const double Wc = (p + q) * V;
          const double X = double(p + q) * (n + m) * f;
          const double Z = (n + m) * Y;
          double dot = lz * X + ly * Wc + lx * Z;
          const double length = std::sqrt(Wc * Wc + X * X + Z * Z);
          if (length >= 1)
            dot /= length;

          const long tt = (long(dot) - light.z) * long(contrast);
          s = tt < -8191 ? -63 : tt > 8191 ? 63 : int(tt / 128);
        }
      }

      if (on_contour) {
        contour_marks[std::size_t(y) * W + x] = uint8_t(idx + 1);
        any_contour = true;
      }

      std::memcpy(out, GetTableEntry(s, idx), 4);
    }
  }
  if (any_contour)
    band_contour.store(true, std::memory_order_relaxed);
  });

  /* after a scroll, lines may also start in the cells kept */
  const bool any_contour = contours &&
    (partial || band_contour.load(std::memory_order_relaxed));
  if (!any_contour)
    return;

  /* contour lines, widened: t / 2 cells left and up, (t - 1) / 2 right
     and down; in order, so that a later line covers an earlier one, and
     after a scroll only into the cells coloured again */
  for (unsigned y = 0; y < H; ++y) {
    for (unsigned x = 0; x < W; ++x) {
      const uint8_t mark = contour_marks[std::size_t(y) * W + x];
      if (mark == 0)
        continue;

      const uint8_t *color = GetTableEntry(-64, mark - 1u);
      const unsigned ya = unsigned(std::max(int(y) - before, 0));
      const unsigned yb = unsigned(std::min(int(y) + after, int(H) - 1));
      const unsigned xa = unsigned(std::max(int(x) - before, 0));
      const unsigned xb = unsigned(std::min(int(x) + after, int(W) - 1));
      for (unsigned yy = ya; yy <= yb; ++yy) {
        const int16_t *mrow = matrix.GetRow(yy);
        const bool whole = all_rows[yy];
        for (unsigned xx = xa; xx <= xb; ++xx)
          if ((whole || all_cols[xx]) && !IsSpecial(mrow[xx]))
            std::memcpy(&image[(std::size_t(yy) * W + xx) * 4], color, 4);
      }
    }
  }
}

/* drawing */

namespace {

BulkPixelPoint
ToBulk(PixelPoint p) noexcept
{
  return {ClampShort(p.x), ClampShort(p.y)};
}

std::array<BulkPixelPoint, 4>
ProjectCorners(const GeoBounds &b, const WindowProjection &projection) noexcept
{
  return {
    ToBulk(projection.GeoToScreen(b.GetNorthWest())),
    ToBulk(projection.GeoToScreen(b.GetNorthEast())),
    ToBulk(projection.GeoToScreen(b.GetSouthWest())),
    ToBulk(projection.GeoToScreen(b.GetSouthEast())),
  };
}

void
SetNearest() noexcept
{
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

/** Uploads @p pixels into @p texture, making or replacing it when the size differs. */
void
Upload(std::unique_ptr<GLTexture> &texture, PixelSize size, GLenum format,
       const void *pixels) noexcept
{
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (texture != nullptr && texture->GetSize() == size) {
    texture->Bind();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(size.width),
                    GLsizei(size.height), format, GL_UNSIGNED_BYTE, pixels);
  } else {
    texture = std::make_unique<GLTexture>(GLint(format), size, format,
                                          GL_UNSIGNED_BYTE, pixels);
    SetNearest();
  }
}

} // namespace

void
RasterRenderer::DeleteTextures() noexcept
{
  image_texture.reset();
  height_texture.reset();
  ramp_texture.reset();
}

void
RasterRenderer::UploadColorTable() noexcept
{
  if (ramp_texture == nullptr || color_table_changed) {
    Upload(ramp_texture, {TABLE_COLUMNS, TABLE_ROWS}, GL_RGBA,
           color_table.data());
    color_table_changed = false;
  }
}

void
RasterRenderer::Draw(Canvas &, const WindowProjection &projection,
                     float alpha) noexcept
{
  if (!bounds.IsValid() || matrix.empty())
    return;

  const GeoBounds &screen = projection.GetScreenBounds();
  if (screen.IsValid() && !bounds.Overlaps(screen))
    return;

  if (gpu_active && OpenGL::hillshade_shader.IsDefined())
    DrawShaded(projection, alpha);
  else if (!gpu_active && !image.empty())
    DrawImage(projection, alpha);
}

namespace {

/** Draws @p texture (the image's @p size in its top-left corner) over @p bounds. */
void
DrawStretched(const GLTexture &texture, PixelSize size, const GeoBounds &bounds,
              const WindowProjection &projection, bool has_alpha,
              float alpha) noexcept
{
  const auto vertices = ProjectCorners(bounds, projection);
  const PixelSize allocated = texture.GetAllocatedSize();
  const GLfloat u = GLfloat(size.width) / allocated.width;
  const GLfloat v = GLfloat(size.height) / allocated.height;
  const GLfloat texcoords[8] = {0, 0, u, 0, 0, v, u, v};

  const ScopeTextureAlpha scope(has_alpha, alpha);
  texture.Bind();
  const OpenGL::ScopeVertexPointer vp(vertices.data());
  glEnableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  glVertexAttribPointer(OpenGL::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 0,
                        texcoords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
}

} // namespace

void
RasterRenderer::DrawImage(const WindowProjection &projection,
                          float alpha) noexcept
{
  const PixelSize size{matrix.GetWidth(), matrix.GetHeight()};
  if (image.size() != std::size_t(size.width) * size.height * 4)
    return;

  if (image_texture == nullptr || image_changed) {
    Upload(image_texture, size, GL_RGBA, image.data());
    image_changed = false;
  }

  DrawStretched(*image_texture, size, bounds, projection, alpha_table, alpha);
}

void
RasterRenderer::CopyImage(RasterImage &out) const
{
  const unsigned w = matrix.GetWidth(), h = matrix.GetHeight();
  if (gpu_active || !bounds.IsValid() ||
      image.size() != std::size_t(w) * h * 4) {
    out.pixels.clear();
    out.width = out.height = 0;
    out.bounds = GeoBounds::Invalid();
    return;
  }

  out.pixels.assign(image.begin(), image.end());
  out.width = w;
  out.height = h;
  out.bounds = bounds;
}

void
RasterRenderer::DrawImage(const RasterImage &image,
                          std::unique_ptr<GLTexture> &texture, bool &changed,
                          const WindowProjection &projection) noexcept
{
  if (image.empty() ||
      image.pixels.size() != std::size_t(image.width) * image.height * 4)
    return;

  const GeoBounds &screen = projection.GetScreenBounds();
  if (screen.IsValid() && !image.bounds.Overlaps(screen))
    return;

  const PixelSize size{image.width, image.height};
  if (texture == nullptr || changed) {
    Upload(texture, size, GL_RGBA, image.pixels.data());
    changed = false;
  }

  DrawStretched(*texture, size, image.bounds, projection, false, 1);
}

void
RasterRenderer::DrawImage(Canvas &canvas, const PixelRect &dest) noexcept
{
  const PixelSize size{matrix.GetWidth(), matrix.GetHeight()};
  if (gpu_active || size.width == 0 || size.height == 0 ||
      image.size() != std::size_t(size.width) * size.height * 4)
    return;

  if (image_texture == nullptr || image_changed) {
    Upload(image_texture, size, GL_RGBA, image.data());
    image_changed = false;
  }

  const ScopeTextureAlpha scope(alpha_table, 1);
  canvas.Stretch(dest.GetTopLeft(), dest.GetSize(), *image_texture, {0, 0},
                 size);
}

void
RasterRenderer::DrawShaded(const WindowProjection &projection,
                           float alpha) noexcept
{
  const PixelSize size{matrix.GetWidth(), matrix.GetHeight()};

  glActiveTexture(GL_TEXTURE1);
  UploadColorTable();
  glActiveTexture(GL_TEXTURE0);
  if (height_texture == nullptr || height_texture_changed) {
    /* little-endian 16-bit heights: low byte as luminance, high byte
       as alpha */
    Upload(height_texture, size, GL_LUMINANCE_ALPHA, matrix.GetData());
    height_texture_changed = false;
  }

  const auto vertices = ProjectCorners(bounds, projection);
  glEnableVertexAttribArray(OpenGL::ATTRIB_POSITION);
  glVertexAttribPointer(OpenGL::ATTRIB_POSITION, 2, GL_SHORT, GL_FALSE, 0,
                        vertices.data());

  glActiveTexture(GL_TEXTURE0);
  height_texture->Bind();
  glActiveTexture(GL_TEXTURE1);
  ramp_texture->Bind();
  glActiveTexture(GL_TEXTURE0);

  const auto &p = OpenGL::hillshade_shader;
  p.Use();

  const PixelSize allocated = height_texture->GetAllocatedSize();
  const GLfloat W = GLfloat(allocated.width), H = GLfloat(allocated.height);
  const GLfloat u = GLfloat(size.width) / W, v = GLfloat(size.height) / H;
  const GLfloat texcoords[8] = {0, 0, u, 0, 0, v, u, v};
  glEnableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  glVertexAttribPointer(OpenGL::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 0,
                        texcoords);

  const GLfloat q = GLfloat(std::max(slope_distance, 1u));
  glUniform2f(p.texel_step, q / W, q / H);
  glUniform3f(p.sun, GLfloat(light.x), GLfloat(light.y), GLfloat(light.z));
  glUniform1f(p.contrast, GLfloat(contrast));

  /* The shader's normal is (dx / 2q, dy / 2q, factor); with factors in
     the thousands its length overflows half floats (65504) on GPUs that
     run medium precision as such, and every slope turns black.  The
     normal only matters by its direction: shrink the factor and widen
     the span by the same amount. */
  const GLfloat scale = std::max(GLfloat(height_slope_factor) / 8.f, 1.f);
  glUniform1f(p.height_slope_factor, GLfloat(height_slope_factor) / scale);
  glUniform1f(p.height_div, GLfloat(1u << height_shift));
  glUniform1f(p.q, q * scale);
  glUniform1f(p.do_shading, do_shading ? 1.f : 0.f);
  glUniform1f(p.contour_div, GLfloat(contour_interval));
  glUniform1f(p.contour_thickness, GLfloat(std::min(contour_thickness, 7u)));
  glUniform2f(p.height_texel, 1 / W, 1 / H);

  if (alpha < 1) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    glBlendColor(0, 0, 0, alpha);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
  } else {
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }

  glDisableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  OpenGL::solid_shader.Use();
  glDisableVertexAttribArray(OpenGL::ATTRIB_POSITION);
}
