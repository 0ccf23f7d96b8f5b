#pragma once

#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Look/ColorRamp.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class Canvas;
struct PixelRect;
class GLTexture;
class RasterHeightMap;
class WindowProjection;

/** A colour ramp point with opacity, for weather rasters. */
struct ColorRampAlpha {
  std::int16_t h;
  std::uint8_t r, g, b, a;
};

/**
 * Heights sampled on a grid of cells: row-major, north row first.  The
 * buffer is reused while it is large enough.
 */
class HeightMatrix {
  std::vector<std::int16_t> data;
  unsigned width = 0, height = 0;

public:
  void SetSize(unsigned _width, unsigned _height) {
    width = _width;
    height = _height;
    data.resize(std::size_t(width) * height);
  }

  unsigned GetWidth() const noexcept { return width; }
  unsigned GetHeight() const noexcept { return height; }
  bool empty() const noexcept { return width == 0 || height == 0; }

  std::int16_t *GetRow(unsigned y) noexcept {
    return data.data() + std::size_t(y) * width;
  }

  const std::int16_t *GetRow(unsigned y) const noexcept {
    return data.data() + std::size_t(y) * width;
  }

  std::int16_t Get(unsigned x, unsigned y) const noexcept {
    return data[std::size_t(y) * width + x];
  }

  const std::int16_t *GetData() const noexcept { return data.data(); }
};

/**
 * A CPU image (RGBA, row-major, north row first) with the box it
 * covers: what a renderer on another thread hands to the one that
 * draws it.
 */
struct RasterImage {
  std::vector<std::uint8_t> pixels;
  unsigned width = 0, height = 0;
  GeoBounds bounds = GeoBounds::Invalid();

  bool empty() const noexcept {
    return width == 0 || height == 0 || !bounds.IsValid();
  }
};

/** The light direction, scaled to 255. */
struct TerrainLight {
  int x = 0, y = 0, z = 0;

  constexpr bool operator==(const TerrainLight &) const noexcept = default;
};

/**
 * Turns a terrain (or weather) raster into a coloured, shaded image of
 * the map's view.  The raster is sampled into a height matrix somewhat
 * larger than the screen, which is coloured through a 256 × 128 table
 * (height column × illumination row), on the CPU or by the hill-shade
 * shader.  One thread at a time; only the drawing (and a GPU image)
 * needs the UI thread's GL context.
 */
class RasterRenderer {
public:
  static constexpr unsigned TABLE_COLUMNS = 256, TABLE_ROWS = 128;

  /** the row of illumination 0 */
  static constexpr int ROW_PLAIN = 64;

  /** the column of special cells (water, no data) */
  static constexpr unsigned COLUMN_SPECIAL = 255;

  /** (85, 160, 255) */
  static constexpr std::uint8_t WATER_R = 85, WATER_G = 160, WATER_B = 255;

  /** contour shift meaning "no contours" */
  static constexpr unsigned NO_CONTOURS = 16;

  /** used when the driver does not tell */
  static constexpr unsigned DEFAULT_MAX_TEXTURE = 2048;

private:
  /* screen pixels per matrix cell */
  unsigned quantisation_pixels = 2;

  /* the quantisation the current matrix was scanned with */
  unsigned quantisation_effective = 0;

  unsigned min_quantisation = 1;

  bool fixed_quantisation = false;

  /* cells over which the slope is measured; 0 = no shading possible */
  unsigned slope_distance = 0;

  GeoBounds bounds = GeoBounds::Invalid();
  HeightMatrix matrix;

  /* metres per cell */
  double pixel_size = 0;

  unsigned contour_interval = 0;
  unsigned contour_shift = NO_CONTOURS;
  unsigned contour_thickness = 1;

  unsigned height_shift = 4;
  bool do_shading = false;
  int contrast = 0;
  TerrainLight light;
  unsigned height_slope_factor = 1;

  /* 128 rows of 256 RGBA entries */
  std::vector<std::uint8_t> color_table;
  bool color_table_changed = true;
  bool alpha_table = false;

  /* the CPU image, RGBA, matrix size */
  std::vector<std::uint8_t> image;
  bool image_changed = false;

  /* per cell: 1 + the column of a contour line starting there, else 0 */
  std::vector<std::uint8_t> contour_marks;

  /* What the CPU image was made with.  While none of it changes and the
     matrix only scrolled since, the image scrolls with it and only the
     cells whose neighbourhood changed are coloured again. */
  struct ImageKey {
    unsigned width = 0, height = 0;
    unsigned slope_distance = 0, height_shift = 0, height_slope_factor = 0;
    unsigned contour_shift = 0, contour_thickness = 0, table_serial = 0;
    int contrast = 0;
    TerrainLight light;
    bool shading = false;
    bool operator==(const ImageKey &) const noexcept = default;
  } image_key;
  bool image_valid = false;
  /* the shift of the matrix since the image: new cell (x, y) = old
     (x + dx, y + dy) */
  int image_dx = 0, image_dy = 0;
  unsigned table_serial = 0;
  /* off: every image is coloured whole (the reference for tests) */
  bool partial_images = true;
  /* cells coloured by the last image */
  std::size_t coloured_cells = 0;

  /* the matrix must go to the height texture again */
  bool height_texture_changed = false;

  std::unique_ptr<GLTexture> image_texture, height_texture, ramp_texture;

  bool matrix_changed = false;

  unsigned scanned_cells = 0;

  /* threads (the caller's included) that share a scan or an image */
  unsigned max_bands = 4;

  /* the shader may be used by this renderer */
  bool gpu_allowed = true;

  /* the last image was made for the shader */
  bool gpu_active = false;

  /* the maximum texture size; 0 = ask the driver */
  unsigned max_texture_override = 0;

  /* the layout scale for the slope distance limits */
  unsigned layout_scale = 1;

public:
  RasterRenderer() noexcept;
  ~RasterRenderer() noexcept;

  RasterRenderer(const RasterRenderer &) = delete;
  RasterRenderer &operator=(const RasterRenderer &) = delete;

  /* quantisation */

  unsigned GetQuantisation() const noexcept { return quantisation_pixels; }
  unsigned GetQuantisationEffective() const noexcept {
    return quantisation_effective;
  }

  /** Sets the quantisation (raised to the minimum) unless it is fixed. */
  void SetQuantisation(unsigned q) noexcept;

  /** Fixes the quantisation at @p q: later SetQuantisation() calls change nothing. */
  void FixQuantisation(unsigned q) noexcept;

  void SetMinQuantisation(unsigned q) noexcept {
    min_quantisation = q > 0 ? q : 1;
  }

  /**
   * The quantisation for the current state: 1 on e-paper, on a fast
   * CPU or after 1500 ms without input; 2 after 750 ms; else twice the
   * layout scale.
   */
  [[gnu::const]] static unsigned
  ChooseQuantisation(bool epaper, bool slow_cpu, bool idle_1500,
                     bool idle_750, unsigned layout_scale) noexcept;

  /* settings that are not drawing state */

  /** Keeps this renderer on the CPU (for tests and weather overlays). */
  void SetGPUAllowed(bool allowed) noexcept { gpu_allowed = allowed; }

  /** Overrides the maximum texture size (0: the driver's). */
  void SetMaxTextureSize(unsigned size) noexcept {
    max_texture_override = size;
  }

  void SetLayoutScale(unsigned scale) noexcept {
    layout_scale = scale > 0 ? scale : 1;
  }

  /* colour table */

  /**
   * Builds the table from a terrain ramp: column c < 255 is the ramp at
   * height c << @p _height_shift; column 255 the water colour or white.
   */
  void ColorTable(std::span<const ColorRamp> ramp, bool draw_water = true,
                  unsigned _height_shift = 4,
                  unsigned interpolation_bits = 2) noexcept;

  /** The same with opacity; column 255 is transparent. */
  void ColorTable(std::span<const ColorRampAlpha> ramp,
                  unsigned _height_shift, unsigned interpolation_bits) noexcept;

  /**
   * Takes a complete table made elsewhere: TABLE_ROWS rows (illumination
   * −64 first) of TABLE_COLUMNS RGBA entries; drawn with its opacity.
   * A table of another size is ignored.
   */
  void ColorTableRGBA(std::span<const std::uint8_t> table,
                      unsigned _height_shift) noexcept;

  /** RGBA of table row @p s (−64..63) and column @p column. */
  const std::uint8_t *GetTableEntry(int s, unsigned column) const noexcept {
    return &color_table[(std::size_t(s + ROW_PLAIN) * TABLE_COLUMNS + column) * 4];
  }

  bool IsAlphaTable() const noexcept { return alpha_table; }

  /* light and contours */

  /**
   * The light vector for @p brightness (0..255: elevation 10°..90°) and
   * the light azimuth, through a 4096-step sine table.
   */
  [[gnu::const]] static TerrainLight
  CalcLight(int brightness, Angle azimuth) noexcept;

  /**
   * Sets the contour interval (rounded up to a power of two; beyond
   * 2^15 or 0: none) and the line thickness for @p pen_scale (1.0 =
   * 160 dpi).
   */
  void SetContourInterval(unsigned interval, double pen_scale) noexcept;

  unsigned GetContourInterval() const noexcept { return contour_interval; }
  unsigned GetContourShift() const noexcept { return contour_shift; }
  unsigned GetContourThickness() const noexcept { return contour_thickness; }

  /* the matrix */

  /**
   * The slope distance in cells for a raster whose pixel diagonal is
   * @p diagonal metres, with cells of @p cell_size metres; 0 when no
   * shading is possible.
   */
  [[gnu::const]] static unsigned
  CalcSlopeDistance(double diagonal, double cell_size,
                    unsigned layout_scale) noexcept;

  /**
   * The height slope factor for a slope distance and cell size; 1
   * without a slope distance (shading is off then).
   */
  [[gnu::const]] static unsigned
  CalcHeightSlopeFactor(unsigned slope_distance, double cell_size) noexcept;

  /**
   * Samples @p map for the view: a matrix 1.5 times the screen.  Small
   * pans shift the old matrix and rescan only the new strips unless
   * @p force.  The caller holds the terrain's lock shared.
   *
   * @return false when the view does not overlap the raster (there is
   * nothing to draw then)
   */
  bool ScanMap(const RasterHeightMap &map, const WindowProjection &projection,
               bool force = false);

  /** Forgets the matrix: the next scan fills a new one. */
  void Invalidate() noexcept;

  /**
   * A matrix of @p width × @p height cells for the caller to fill (a
   * legend rather than a map: no bounds, no shading); colour it with
   * GenerateImage() and draw it with DrawImage(canvas, rect).
   */
  HeightMatrix &PrepareMatrix(unsigned width, unsigned height) noexcept;

  const HeightMatrix &GetMatrix() const noexcept { return matrix; }
  const GeoBounds &GetBounds() const noexcept { return bounds; }
  unsigned GetSlopeDistance() const noexcept { return slope_distance; }
  double GetPixelSize() const noexcept { return pixel_size; }
  bool IsMatrixChanged() const noexcept { return matrix_changed; }

  /** The number of cells the last ScanMap() sampled. */
  unsigned GetScannedCells() const noexcept { return scanned_cells; }

  /** For tests: colour every image whole (no reuse after a scroll). */
  void SetPartialImages(bool on) noexcept { partial_images = on; }
  /** The cells the last CPU image coloured. */
  std::size_t GetColouredCells() const noexcept { return coloured_cells; }

  /** At most @p n threads for a scan or an image (1: the caller's only). */
  void SetMaxBands(unsigned n) noexcept { max_bands = std::max(n, 1u); }

  /* the image */

  /**
   * Colours the matrix: on the shader when it exists (it then only
   * keeps the values), else into the CPU image.  Shading needs a slope
   * distance; without one it is off.
   */
  void GenerateImage(bool shading, unsigned _height_shift, int _contrast,
                     int brightness, Angle azimuth);

  /** The same with a light vector computed already. */
  void GenerateImage(bool shading, unsigned _height_shift, int _contrast,
                     TerrainLight _light);

  /** Whether the shader draws the terrain (instead of the CPU image). */
  [[gnu::pure]] bool UseGPU() const noexcept;

  bool IsGPUActive() const noexcept { return gpu_active; }

  const std::vector<std::uint8_t> &GetImage() const noexcept { return image; }

  /** RGBA of an image cell (CPU path only). */
  const std::uint8_t *GetImagePixel(unsigned x, unsigned y) const noexcept {
    return &image[(std::size_t(y) * matrix.GetWidth() + x) * 4];
  }

  /** Replaces the light without a new image (the shader uses it at once). */
  void SetLight(TerrainLight _light) noexcept { light = _light; }

  bool IsShading() const noexcept { return do_shading; }
  const TerrainLight &GetLight() const noexcept { return light; }
  unsigned GetHeightSlopeFactor() const noexcept { return height_slope_factor; }

  /* drawing (GL) */

  /**
   * Draws the image over the matrix box when it overlaps the screen;
   * @p alpha below 1 blends with that constant opacity.
   */
  void Draw(Canvas &canvas, const WindowProjection &projection,
            float alpha = 1) noexcept;

  /**
   * Copies the CPU image and its box into @p out (empty when the last
   * image was made for the shader or there is none).  No GL.
   */
  void CopyImage(RasterImage &out) const;

  /**
   * Draws an image copied from a renderer (on any thread) over its box
   * when that overlaps the screen.  @p texture keeps the upload; it is
   * filled again when @p changed, which is then cleared.
   */
  static void DrawImage(const RasterImage &image,
                        std::unique_ptr<GLTexture> &texture, bool &changed,
                        const WindowProjection &projection) noexcept;

  /** Draws the CPU image stretched over @p dest, with its opacity. */
  void DrawImage(Canvas &canvas, const PixelRect &dest) noexcept;

  /** Drops the GL textures (they are made again on demand). */
  void DeleteTextures() noexcept;

private:
  bool IsScrollPossible(const GeoBounds &new_bounds, unsigned width,
                        unsigned height, int &dx, int &dy) const noexcept;

  /** Samples the cells [x0, x1) × [y0, y1) of the matrix for #bounds. */
  void Sample(const RasterHeightMap &map, unsigned x0, unsigned x1,
              unsigned y0, unsigned y1);

  void ScrollMatrix(int dx, int dy) noexcept;
  ImageKey MakeImageKey() const noexcept;

  void GenerateCPU();

  void DrawShaded(const WindowProjection &projection, float alpha) noexcept;
  void DrawImage(const WindowProjection &projection, float alpha) noexcept;
  void UploadColorTable() noexcept;
};
