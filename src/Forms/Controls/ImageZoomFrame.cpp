#include "ImageZoomFrame.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cmath>

namespace ImageZoomView {

double
GetScale(PixelSize window, PixelSize image, double zoom) noexcept
{
  if (window.width == 0 || window.height == 0 || image.width == 0 ||
      image.height == 0)
    return 1;

  const double fit = std::min(double(window.width) / image.width,
                              double(window.height) / image.height);
  return fit * std::clamp(zoom, MIN_ZOOM, MAX_ZOOM);
}

double
ClampOffset(double image_length, double window_length, double scale,
            double image_point, double window_position) noexcept
{
  if (window_length >= image_length * scale)
    return 0;

  const double max = image_length - window_length / scale;
  return std::clamp(image_point - window_position / scale, 0., max);
}

double
WindowToImageAxis(double image_length, double window_length, double scale,
                  double offset, double window_position) noexcept
{
  const double p = window_length >= image_length * scale
    ? (window_position + (image_length * scale - window_length) / 2) / scale
    : offset + window_position / scale;
  return std::clamp(p, 0., image_length);
}

Offset
WindowToImage(PixelPoint p, Offset offset, PixelSize window, PixelSize image,
              double zoom) noexcept
{
  const double f = GetScale(window, image, zoom);
  return {
    WindowToImageAxis(image.width, window.width, f, offset.x, p.x),
    WindowToImageAxis(image.height, window.height, f, offset.y, p.y),
  };
}

std::optional<Offset>
AnchorOffset(Offset image_point, PixelPoint window_point, PixelSize window,
             PixelSize image, double zoom) noexcept
{
  if (window.width == 0 || window.height == 0 || image.width == 0 ||
      image.height == 0)
    return std::nullopt;

  const double f = GetScale(window, image, zoom);
  return Offset{
    ClampOffset(image.width, window.width, f, image_point.x, window_point.x),
    ClampOffset(image.height, window.height, f, image_point.y,
                window_point.y),
  };
}

void
ChangeZoom(double old_zoom, double new_zoom, Offset &offset, PixelSize window,
           PixelSize image) noexcept
{
  if (new_zoom <= 1) {
    offset = {};
    return;
  }

  const PixelPoint centre{int(window.width / 2), int(window.height / 2)};
  const Offset anchor = WindowToImage(centre, offset, window, image,
                                      old_zoom);
  if (const auto o = AnchorOffset(anchor, centre, window, image, new_zoom))
    offset = *o;
}

namespace {

struct Axis {
  int origin = 0, extent = 0;
  int source = 0, source_extent = 0;
};

Axis
ComputeAxis(double window, double image, double f, double zoom,
            double &offset, int pending) noexcept
{
  Axis a;
  if (window >= image * f) {
    offset = 0;
    a.extent = int(image * f);
    a.origin = int((window - a.extent) / 2);
    a.source = 0;
    a.source_extent = int(image);
    return a;
  }

  const double max = image - window / f;
  offset = zoom <= 1 ? (image - window / f) / 2 : pending / f + offset;
  offset = std::clamp(offset, 0., max);

  const double end = std::min(std::ceil(window / f + offset), image);
  const double first = std::floor(offset);
  a.source = int(first);
  a.origin = int(std::lround((first - offset) * f));
  a.extent = int(std::lround((end - offset) * f)) - a.origin;
  a.source_extent = int(end - first);
  return a;
}

} // namespace

Layout
Compute(PixelSize window, PixelSize image, double zoom, Offset &offset,
        int &pending_x, int &pending_y) noexcept
{
  const double f = GetScale(window, image, zoom);
  const Axis x = ComputeAxis(window.width, image.width, f, zoom, offset.x,
                             pending_x);
  const Axis y = ComputeAxis(window.height, image.height, f, zoom, offset.y,
                             pending_y);
  pending_x = pending_y = 0;

  if (x.source_extent <= 0 || y.source_extent <= 0)
    return {};

  Layout l;
  l.left = x.origin;
  l.top = y.origin;
  l.right = x.origin + x.extent;
  l.bottom = y.origin + y.extent;
  l.source_x = x.source;
  l.source_y = y.source;
  l.scale_x = double(x.extent) / x.source_extent;
  l.scale_y = double(y.extent) / y.source_extent;
  return l;
}

Layout
Draw(Canvas &canvas, PixelSize window, const Bitmap &bitmap, double zoom,
     Offset &offset, int &pending_x, int &pending_y) noexcept
{
  const Layout l = Compute(window, bitmap.GetSize(), zoom, offset,
                           pending_x, pending_y);
  if (l.IsEmpty())
    return l;

  canvas.Stretch({l.left, l.top},
                 PixelSize{unsigned(l.right - l.left),
                           unsigned(l.bottom - l.top)},
                 bitmap, {l.source_x, l.source_y},
                 PixelSize{unsigned(std::lround((l.right - l.left) /
                                                l.scale_x)),
                           unsigned(std::lround((l.bottom - l.top) /
                                                l.scale_y))});
  return l;
}

} // namespace ImageZoomView

ImageZoomFrame::~ImageZoomFrame() noexcept
{
  kinetic_timer.Cancel();
}

PixelSize
ImageZoomFrame::GetImageSize() const noexcept
{
  return bitmap != nullptr ? bitmap->GetSize() : PixelSize{0, 0};
}

void
ImageZoomFrame::Pan(int dx, int dy) noexcept
{
  pending_x += dx;
  pending_y += dy;
  Invalidate();
}

ImageZoomView::Layout
ImageZoomFrame::ApplyPendingPan() noexcept
{
  if (zoom == nullptr || offset == nullptr)
    return {};
  return ImageZoomView::Compute(GetSize(), GetImageSize(), *zoom, *offset,
                                pending_x, pending_y);
}

void
ImageZoomFrame::StopAll() noexcept
{
  dragging = pinching = false;
  kinetic_timer.Cancel();
}

bool
ImageZoomFrame::OnMouseDown(PixelPoint p)
{
  kinetic_timer.Cancel();
  dragging = true;
  moved = false;
  last_point = p;
  kinetic_x.Reset(p.x);
  kinetic_y.Reset(p.y);
  SetCapture();
  return true;
}

bool
ImageZoomFrame::OnMouseMove(PixelPoint p, unsigned)
{
  if (!dragging)
    return false;

  pending_x += last_point.x - p.x;
  pending_y += last_point.y - p.y;
  last_point = p;
  moved = true;
  kinetic_x.MouseMove(p.x);
  kinetic_y.MouseMove(p.y);
  Invalidate();
  return true;
}

bool
ImageZoomFrame::OnMouseUp(PixelPoint p)
{
  if (dragging && moved) {
    kinetic_x.MouseUp(p.x);
    kinetic_y.MouseUp(p.y);
    StartKinetic();
  }

  dragging = pinching = false;
  ReleaseCapture();
  return true;
}

void
ImageZoomFrame::StartKinetic() noexcept
{
  if (!EnableAnimations())
    return;

  if (kinetic_x.IsSteady() && kinetic_y.IsSteady())
    return;

  kinetic_last_x = kinetic_x.GetPosition();
  kinetic_last_y = kinetic_y.GetPosition();
  kinetic_timer.Schedule(std::chrono::milliseconds(30));
}

void
ImageZoomFrame::OnKineticTimer() noexcept
{
  if (kinetic_x.IsSteady() && kinetic_y.IsSteady()) {
    kinetic_timer.Cancel();
    return;
  }

  const int x = kinetic_x.GetPosition(), y = kinetic_y.GetPosition();
  if (x == kinetic_last_x && y == kinetic_last_y)
    return;

  pending_x += kinetic_last_x - x;
  pending_y += kinetic_last_y - y;
  kinetic_last_x = x;
  kinetic_last_y = y;
  Invalidate();
}

bool
ImageZoomFrame::OnMultiTouchDown()
{
  StopAll();
  return true;
}

bool
ImageZoomFrame::OnMultiTouchMove(PixelPoint p1, PixelPoint p2)
{
  if (zoom == nullptr || offset == nullptr)
    return false;

  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  const double d = std::hypot(dx, dy);
  if (d < 1)
    return true;

  const PixelPoint centre{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};

  if (!pinching) {
    pinch_distance = d;
    pinch_zoom = *zoom;
    pinch_points[0] = p1;
    pinch_points[1] = p2;
    pinching = true;
    pending_x = pending_y = 0;
    pinch_anchor = ImageZoomView::WindowToImage(centre, *offset, GetSize(),
                                                GetImageSize(), *zoom);
    return true;
  }

  if (p1 == pinch_points[0] && p2 == pinch_points[1])
    return true;
  pinch_points[0] = p1;
  pinch_points[1] = p2;

  *zoom = std::clamp(pinch_zoom * d / pinch_distance,
                     ImageZoomView::MIN_ZOOM, ImageZoomView::MAX_ZOOM);
  if (const auto o = ImageZoomView::AnchorOffset(pinch_anchor, centre,
                                                 GetSize(), GetImageSize(),
                                                 *zoom))
    *offset = *o;

  if (change_handler)
    change_handler();
  Invalidate();
  return true;
}

bool
ImageZoomFrame::OnMultiTouchUp()
{
  const bool was = pinching;
  pinching = false;
  return was;
}

bool
ImageZoomFrame::OnKeyCheck(unsigned key_code) const
{
  switch (key_code) {
  case SDLK_F2:
  case SDLK_F3:
    return bool(step_handler);

  case SDLK_LEFT:
  case SDLK_RIGHT:
  case SDLK_UP:
  case SDLK_DOWN:
    return true;

  default:
    return WndOwnerDrawFrame::OnKeyCheck(key_code);
  }
}

bool
ImageZoomFrame::OnKeyDown(unsigned key_code)
{
  kinetic_timer.Cancel();

  if (step_handler && step_handler(key_code))
    return true;

  const int step = int((50u * Layout::scale_1024) >> 10);
  switch (key_code) {
  case SDLK_RIGHT:
    Pan(step, 0);
    return true;
  case SDLK_LEFT:
    Pan(-step, 0);
    return true;
  case SDLK_DOWN:
    Pan(0, step);
    return true;
  case SDLK_UP:
    Pan(0, -step);
    return true;
  default:
    return false;
  }
}

void
ImageZoomFrame::OnCancelMode() noexcept
{
  WndOwnerDrawFrame::OnCancelMode();
  StopAll();
}

void
ImageZoomFrame::OnDestroy() noexcept
{
  StopAll();
  WndOwnerDrawFrame::OnDestroy();
}

void
ImageZoomFrame::OnPaint(Canvas &canvas)
{
  WndOwnerDrawFrame::OnPaint(canvas);

  if (bitmap == nullptr || zoom == nullptr || offset == nullptr)
    return;

  const ScopedScissor scissor(GetClientRect());
  const ImageZoomView::Layout l =
    ImageZoomView::Draw(canvas, GetSize(), *bitmap, *zoom, *offset,
                        pending_x, pending_y);
  if (overlay_painter && !l.IsEmpty())
    overlay_painter(canvas, l);
}
