#pragma once

#include "MovingMap/MapOverlay.hpp"
#include "MovingMap/Overlay/GeoQuadrilateral.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Foundation/OS/Path.hpp"

#include <string>

/**
 * One picture stretched bilinearly over a quadrilateral of the earth:
 * a weather image, a forecast raster, a web-map tile.
 */
class MapOverlayBitmap : public MapOverlay {
  Bitmap bitmap;
  GeoQuadrilateral corners;
  GeoBounds bounds;
  bool use_bitmap_alpha = true;
  /* one quad without subdivision: web-map tiles are rectangles on the
     Mercator screen */
  bool simple_quad = false;
  float alpha = 1;
  std::string label;

public:
  /**
   * Loads a GeoTIFF, or a PNG or JPEG file named after its web-map tile
   * (LoadGeoImage()); the label is the file name.
   * @throws std::runtime_error when the file cannot be used
   */
  explicit MapOverlayBitmap(Path path);

  MapOverlayBitmap(Bitmap &&_bitmap, const GeoQuadrilateral &_corners,
                   std::string _label) noexcept;

  MapOverlayBitmap(MapOverlayBitmap &&) noexcept = default;
  MapOverlayBitmap &operator=(MapOverlayBitmap &&) noexcept = default;

  const GeoQuadrilateral &GetCorners() const noexcept { return corners; }
  const GeoBounds &GetBounds() const noexcept { return bounds; }
  const Bitmap &GetBitmap() const noexcept { return bitmap; }

  void SetUseBitmapAlpha(bool value) noexcept { use_bitmap_alpha = value; }
  bool GetUseBitmapAlpha() const noexcept { return use_bitmap_alpha; }
  void SetSimpleQuad(bool value) noexcept { simple_quad = value; }
  void SetAlpha(float value) noexcept { alpha = value; }
  float GetAlpha() const noexcept { return alpha; }
  void SetLabel(std::string value) noexcept { label = std::move(value); }

  /**
   * The grid a picture of @p size is drawn in: about 128 pixels a cell,
   * at most 32 × 32; {0, 0} for pictures of at most 512 pixels a side,
   * which are clipped to the screen instead.
   */
  [[gnu::const]] static PixelSize GetGrid(PixelSize size) noexcept;

  /* MapOverlay */
  const char *GetLabel() const noexcept override { return label.c_str(); }
  bool IsInside(GeoPoint p) const noexcept override;
  void Draw(Canvas &canvas, const WindowProjection &projection) noexcept override;
};
