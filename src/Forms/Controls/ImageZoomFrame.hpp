#pragma once

#include "Frame.hpp"
#include "Toolkit/Controls/KineticScroll.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <functional>
#include <optional>

class Bitmap;
class Canvas;

/**
 * The arithmetic of a zoomed and panned picture in a window: the zoom
 * (1 to 32) multiplies the scale at which the whole picture fits, the
 * offset is the picture point (x, y) at the window's top left.
 */
namespace ImageZoomView {

static constexpr double MIN_ZOOM = 1, MAX_ZOOM = 32;

struct Offset {
  double x = 0, y = 0;

  constexpr bool operator==(const Offset &) const noexcept = default;
};

/** What was drawn where: destination (window pixels), source (picture
    pixels) and the scale between them. */
struct Layout {
  int left = 0, top = 0, right = 0, bottom = 0;
  int source_x = 0, source_y = 0;
  double scale_x = 0, scale_y = 0;

  constexpr bool IsEmpty() const noexcept {
    return right <= left || bottom <= top;
  }
};

[[gnu::pure]] double
GetScale(PixelSize window, PixelSize image, double zoom) noexcept;

[[gnu::pure]] double
ClampOffset(double image_length, double window_length, double scale,
            double image_point, double window_position) noexcept;

[[gnu::pure]] double
WindowToImageAxis(double image_length, double window_length, double scale,
                  double offset, double window_position) noexcept;

[[gnu::pure]] Offset
WindowToImage(PixelPoint p, Offset offset, PixelSize window,
              PixelSize image, double zoom) noexcept;

/** The offset that keeps @p image_point under @p window_point; none when
    a size is 0. */
[[gnu::pure]] std::optional<Offset>
AnchorOffset(Offset image_point, PixelPoint window_point, PixelSize window,
             PixelSize image, double zoom) noexcept;

/** A zoom of 1 or less goes back to the top left; otherwise the point
    under the window's centre stays there. */
void
ChangeZoom(double old_zoom, double new_zoom, Offset &offset,
           PixelSize window, PixelSize image) noexcept;

/**
 * Applies @p pending_x, @p pending_y (window pixels, cleared) to the
 * offset and computes what to draw; an empty layout when nothing is.
 */
Layout
Compute(PixelSize window, PixelSize image, double zoom, Offset &offset,
        int &pending_x, int &pending_y) noexcept;

/** Compute(), then stretches the visible part of @p bitmap. */
Layout
Draw(Canvas &canvas, PixelSize window, const Bitmap &bitmap, double zoom,
     Offset &offset, int &pending_x, int &pending_y) noexcept;

} // namespace ImageZoomView

/**
 * A window that shows a host's picture zoomed and panned: drag with a
 * kinetic continuation, pinch to zoom, cursor keys to pan.  The host owns
 * the picture, the zoom and the offset.
 */
class ImageZoomFrame : public WndOwnerDrawFrame {
public:
  using StepHandler = std::function<bool(unsigned key_code)>;
  using ChangeHandler = std::function<void()>;
  using OverlayPainter = std::function<void(Canvas &,
                                            const ImageZoomView::Layout &)>;

private:
  const Bitmap *bitmap = nullptr;
  double *zoom = nullptr;
  ImageZoomView::Offset *offset = nullptr;

  int pending_x = 0, pending_y = 0;

  bool dragging = false, moved = false;
  PixelPoint last_point{0, 0};

  KineticScroll kinetic_x, kinetic_y;
  int kinetic_last_x = 0, kinetic_last_y = 0;
  UI::PeriodicTimer kinetic_timer{[this]{ OnKineticTimer(); }};

  bool pinching = false;
  double pinch_distance = 0, pinch_zoom = 1;
  PixelPoint pinch_points[2]{};
  ImageZoomView::Offset pinch_anchor;

  StepHandler step_handler;
  ChangeHandler change_handler;
  OverlayPainter overlay_painter;

public:
  ImageZoomFrame() noexcept = default;
  ~ImageZoomFrame() noexcept override;

  void Create(ContainerWindow &parent, const PixelRect &rc,
              WindowStyle style = WindowStyle()) {
    PaintWindow::Create(&parent, rc, style);
  }

  /** What the host owns; null pointers show nothing. */
  void SetSource(const Bitmap *_bitmap, double *_zoom,
                 ImageZoomView::Offset *_offset) noexcept {
    bitmap = _bitmap;
    zoom = _zoom;
    offset = _offset;
    Invalidate();
  }

  void SetStepHandler(StepHandler h) noexcept { step_handler = std::move(h); }
  void SetChangeHandler(ChangeHandler h) noexcept {
    change_handler = std::move(h);
  }
  void SetOverlayPainter(OverlayPainter p) noexcept {
    overlay_painter = std::move(p);
    Invalidate();
  }

  /** Adds to the pan applied at the next paint. */
  void Pan(int dx, int dy) noexcept;

  int GetPendingX() const noexcept { return pending_x; }
  int GetPendingY() const noexcept { return pending_y; }
  bool IsKineticRunning() const noexcept { return kinetic_timer.IsActive(); }

  /** Applies the pending pan to the host's offset as a paint would. */
  ImageZoomView::Layout ApplyPendingPan() noexcept;

  /* Window */
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  bool OnMultiTouchDown() override;
  bool OnMultiTouchMove(PixelPoint p1, PixelPoint p2) override;
  bool OnMultiTouchUp() override;
  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;
  void OnCancelMode() noexcept override;
  void OnDestroy() noexcept override;
  void OnPaint(Canvas &canvas) override;

protected:
  /** The picture's size; {0, 0} without one. */
  [[gnu::pure]] virtual PixelSize GetImageSize() const noexcept;

private:
  void StartKinetic() noexcept;
  void OnKineticTimer() noexcept;
  void StopAll() noexcept;
};
