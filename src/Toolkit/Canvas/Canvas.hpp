#pragma once

#include "PixelTypes.hpp"
#include "Color.hpp"
#include "Pen.hpp"
#include "Foundation/Geo/Angle.hpp"

#include <cstddef>
#include <span>
#include <string_view>

class Font;
class GLTexture;
class Bitmap;
struct ShadowLayer;

/** A point of a shape given in polar form, for Canvas::DrawPolarPolygon(). */
struct PolarShapePoint {
  /** multiplied by the scale */
  double radius;
  Angle angle;
};

/**
 * The drawing surface of a window or an off-screen buffer.  The GL state
 * behind it is process-wide (GLState.hpp); UI thread only.
 *
 * Operations taking PixelPoint coordinates clip to the 16-bit vertex range
 * first; arrays of BulkPixelPoint go to GL as they are.
 */
class Canvas {
protected:
  /** absolute screen position of the origin */
  PixelPoint offset{0, 0};
  PixelSize size{0, 0};

  Pen pen;
  Brush brush;
  const Font *font = nullptr;
  Color text_color = COLOR_BLACK;
  Color background_color = COLOR_WHITE;
  bool background_transparent = false;

public:
  Canvas() noexcept = default;
  explicit Canvas(PixelSize _size) noexcept :size(_size) {}
  Canvas(PixelPoint _offset, PixelSize _size) noexcept
    :offset(_offset), size(_size) {}

  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  PixelPoint GetOffset() const noexcept { return offset; }
  PixelSize GetSize() const noexcept { return size; }
  unsigned GetWidth() const noexcept { return size.width; }
  unsigned GetHeight() const noexcept { return size.height; }
  PixelRect GetRect() const noexcept { return PixelRect{size}; }
  bool IsDefined() const noexcept { return size.width > 0 && size.height > 0; }

  const Pen &GetPen() const noexcept { return pen; }
  const Brush &GetBrush() const noexcept { return brush; }
  const Font *GetFont() const noexcept { return font; }
  const Color &GetTextColor() const noexcept { return text_color; }
  const Color &GetBackgroundColor() const noexcept { return background_color; }
  bool IsBackgroundTransparent() const noexcept {
    return background_transparent;
  }

  /* drawing tools */

  void SelectNullPen() noexcept { pen = Pen(0, COLOR_BLACK); }
  void SelectBlackPen() noexcept { pen = Pen(1, COLOR_BLACK); }
  void SelectWhitePen() noexcept { pen = Pen(1, COLOR_WHITE); }
  void Select(const Pen &_pen) noexcept { pen = _pen; }
  void Select(const Brush &_brush) noexcept { brush = _brush; }
  void SelectHollowBrush() noexcept { brush = Brush(); }
  void Select(const Font &_font) noexcept { font = &_font; }
  void SetTextColor(const Color &c) noexcept { text_color = c; }
  void SetBackgroundColor(const Color &c) noexcept { background_color = c; }
  void SetBackgroundTransparent() noexcept { background_transparent = true; }
  void SetBackgroundOpaque() noexcept { background_transparent = false; }

  /**
   * Whether a filled shape needs its outline: never without pen width; a
   * hollow brush always; otherwise when pen and brush differ in red,
   * green or blue (alpha does not count).
   */
  [[gnu::pure]] bool NeedsOutline() const noexcept;

  /** Whether a circle may touch the canvas. */
  [[gnu::pure]] bool IsCircleVisible(PixelPoint center,
                                     unsigned radius) const noexcept;

  /* rectangles */

  void DrawFilledRectangle(const PixelRect &rc, const Color &color) noexcept;
  void Clear(const Color &color) noexcept {
    DrawFilledRectangle(GetRect(), color);
  }

  /** Brush fill (unless hollow), then the pen's frame when needed. */
  void DrawRectangle(const PixelRect &rc) noexcept;

  /** A frame of the pen's width inside @p rc. */
  void DrawOutlineRectangle(const PixelRect &rc) noexcept;
  /** A frame of width 1 in @p color. */
  void DrawOutlineRectangle(const PixelRect &rc, const Color &color) noexcept;
  void DrawGreyFrame(const PixelRect &rc) noexcept;

  /** Light top and left, mid-grey bottom and right; shrinks @p rc by one. */
  void DrawRaisedEdge(PixelRect &rc) noexcept;

  void InvertRectangle(const PixelRect &rc) noexcept;
  /** White over @p rc with an opacity of @p alpha / 255. */
  void FadeRectangle(const PixelRect &rc, uint8_t alpha) noexcept;
  /** Vertical gradient with the program in use (the solid one). */
  void DrawGradientRectangle(const PixelRect &rc, const Color &top,
                             const Color &bottom) noexcept;

  void DrawCenteredRectangle(PixelPoint center, PixelSize half) noexcept;

  /** A filled rectangle with corners rounded by arcs. */
  void DrawRoundRectangle(const PixelRect &rc, PixelSize ellipse) noexcept;

  /* lines (nothing with a pen of width 0) */

  /** Dashed through the dash program when the pen has a style. */
  void DrawLine(PixelPoint a, PixelPoint b) noexcept;
  /** At pixel centres, never dashed. */
  void DrawExactLine(PixelPoint a, PixelPoint b) noexcept;
  void DrawExactLine(PixelPoint a, PixelPoint b, PixelPoint c) noexcept;
  void DrawTwoLines(PixelPoint a, PixelPoint b, PixelPoint c) noexcept;
  /** GL lines of the pen's width, no thick-line joins. */
  void DrawPolyline(const PixelPoint *points, std::size_t n) noexcept;
  void DrawPolyline(const BulkPixelPoint *points, std::size_t n) noexcept;
  /** Pens of 3 pixels and more: a strip with mitres and square caps. */
  void DrawThickLine(PixelPoint a, PixelPoint b) noexcept;
  /** One pixel row from @p x1 to @p x2 (exclusive) in @p color. */
  void DrawHLine(int x1, int x2, int y, const Color &color) noexcept;

  /* polygons */

  /** Ear-clipped brush fill, then the outline when NeedsOutline(). */
  void DrawPolygon(const PixelPoint *points, std::size_t n) noexcept;
  void DrawPolygon(const BulkPixelPoint *points, std::size_t n) noexcept;
  /** As DrawPolygon(), filled as a fan (convex shapes). */
  void DrawTriangleFan(const PixelPoint *points, std::size_t n) noexcept;
  void DrawTriangleFan(const BulkPixelPoint *points, std::size_t n) noexcept;
  void DrawFilledTriangles(const FloatPoint2D *points, std::size_t n) noexcept;
  void DrawFilledTriangleFan(const FloatPoint2D *points,
                             std::size_t n) noexcept;

  /** Each point at @p center + polar(radius × scale, rotation + angle). */
  void DrawPolarPolygon(std::span<const PolarShapePoint> shape, PixelPoint center,
                        unsigned scale, Angle rotation) noexcept;

  /* circles and arcs; arcs run clockwise from start to end */

  void DrawCircle(PixelPoint center, unsigned radius) noexcept;
  /** A sector (without the centre when @p horizon: a chord). */
  void DrawSegment(PixelPoint center, unsigned radius, Angle start,
                   Angle end, bool horizon = false) noexcept;
  void DrawArc(PixelPoint center, unsigned radius, Angle start,
               Angle end) noexcept;
  void DrawAnnulus(PixelPoint center, unsigned small_radius,
                   unsigned big_radius, Angle start, Angle end) noexcept;
  void DrawKeyhole(PixelPoint center, unsigned small_radius,
                   unsigned big_radius, Angle start, Angle end) noexcept;

  /* textures */

  /** The whole texture stretched into (pos, size). */
  void DrawBitmap(PixelPoint pos, PixelSize dest_size,
                  const GLTexture &texture) noexcept;
  void Stretch(PixelPoint pos, PixelSize dest_size, const GLTexture &texture,
               PixelPoint src_pos, PixelSize src_size) noexcept;
  /** A part, unscaled. */
  void Copy(PixelPoint pos, PixelSize dest_size, const GLTexture &texture,
            PixelPoint src_pos) noexcept;
  /** The whole texture at (0, 0). */
  void Copy(const GLTexture &texture) noexcept;
  /** Inverted over the whole canvas. */
  void InvertBitmap(const GLTexture &texture) noexcept;
  /** @p color with the texture's alpha, alpha-blended. */
  void DrawAlphaMask(PixelPoint pos, PixelSize dest_size,
                     const GLTexture &texture, PixelPoint src_pos,
                     PixelSize src_size, const Color &color) noexcept;

  /* text (CanvasText.cpp; nothing without a font) */

  /** (0, 0) without a font; the line height for an empty text. */
  PixelSize CalcTextSize(std::string_view text) const noexcept;
  unsigned CalcTextWidth(std::string_view text) const noexcept {
    return CalcTextSize(text).width;
  }
  unsigned CalcTextHeight(std::string_view text) const noexcept {
    return CalcTextSize(text).height;
  }

  /** Clipped by characters to the canvas width; the background filled
      unless transparent. */
  void DrawText(PixelPoint p, std::string_view text) noexcept;
  void DrawTransparentText(PixelPoint p, std::string_view text) noexcept;
  /** Fills @p rc with the background colour first. */
  void DrawOpaqueText(PixelPoint p, const PixelRect &rc,
                      std::string_view text) noexcept;
  /** At most @p size pixels of the text, no background. */
  void DrawClippedText(PixelPoint p, PixelSize size,
                       std::string_view text) noexcept;
  /** Clipped to the canvas. */
  void DrawClippedText(PixelPoint p, std::string_view text) noexcept;
  /** Sets the text colour and a transparent background (both stay set). */
  void DrawTextWithColor(PixelPoint p, std::string_view text,
                         const Color &color) noexcept;
  void DrawCenteredText(PixelPoint p, std::string_view text) noexcept;
  void DrawTextAbovePoint(PixelPoint p, std::string_view text) noexcept;
  /**
   * Word-wrapped text in @p rc with TextFormat flags.
   * @return the height used (lines × line height); 0 without a font
   */
  unsigned DrawFormattedText(const PixelRect &rc, std::string_view text,
                             unsigned format) noexcept;

  /* bitmaps (CanvasBitmap.cpp) */

  void DrawBitmap(PixelPoint pos, PixelSize dest_size,
                  const Bitmap &bitmap) noexcept;
  void Stretch(PixelPoint pos, PixelSize dest_size, const Bitmap &bitmap,
               PixelPoint src_pos, PixelSize src_size) noexcept;
  void Copy(PixelPoint pos, PixelSize dest_size, const Bitmap &bitmap,
            PixelPoint src_pos) noexcept;
  void Copy(const Bitmap &bitmap) noexcept;
  void InvertBitmap(const Bitmap &bitmap) noexcept;

  /* shadows (Shadow.cpp) */

  /** One soft shadow layer around @p rc with rounded corners. */
  void DrawRoundedShadow(const PixelRect &rc, const ShadowLayer &layer,
                         unsigned corner_radius) noexcept;
  /** The white label background with its shadow; @p alpha 0..255. */
  void DrawShadowedPill(const PixelRect &rc, uint8_t alpha) noexcept;

  /* lower level */

  /** Fill of a ready 16-bit polygon (simplification distance 1). */
  void FillPolygon(const BulkPixelPoint *points, std::size_t n,
                   const Color &color) noexcept;
  /** Closed outline with the current pen. */
  void DrawOutline(const BulkPixelPoint *points, std::size_t n) noexcept;

private:
  void DrawShape(const PixelPoint *points, std::size_t n, bool fan) noexcept;
  void DrawShape(const BulkPixelPoint *points, std::size_t n,
                 bool fan) noexcept;
  void DrawLineStrip(const BulkPixelPoint *points, std::size_t n) noexcept;
  void DrawExactPolyline(const PixelPoint *points, std::size_t n,
                         const Color &color, unsigned width) noexcept;
  void DrawThickStrip(const BulkPixelPoint *points, std::size_t n,
                      unsigned width, bool loop, bool square_caps) noexcept;
  void DrawTexture(const GLTexture &texture, const PixelRect &dest,
                   const PixelRect &src) noexcept;
};

/**
 * A canvas for a part of its parent: adds its position to the GL
 * translate while it exists.
 */
class SubCanvas : public Canvas {
  PixelPoint relative;

public:
  SubCanvas(Canvas &parent, PixelPoint position, PixelSize size) noexcept;
  ~SubCanvas() noexcept;
};
