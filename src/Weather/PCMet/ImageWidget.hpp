#pragma once

#include "Forms/Controls/ImageZoomFrame.hpp"
#include "Forms/Widget/Widget.hpp"
#include "MovingMap/PCMetMarker.hpp"
#include "Toolkit/Window/Timer.hpp"

class Bitmap;
class Button;

/**
 * A pc_met picture, zoomed and panned, with the own aircraft on it when
 * the picture has a georeference.  The picture is the caller's.
 */
class PCMetImageWidget final : public NullWidget {
  /** The frame, whose arrow keys pan only while zoomed in: at zoom 1
      they are left to the dialog. */
  class Frame final : public ImageZoomFrame {
    const double &zoom;

  public:
    explicit Frame(const double &_zoom) noexcept :zoom(_zoom) {}

    bool OnKeyCheck(unsigned key_code) const override;
    bool OnKeyDown(unsigned key_code) override;
  };

  const Bitmap &bitmap;
  const PolarStereographicProjection *const georeference;

  double zoom = 1;
  Frame frame{zoom};
  ImageZoomView::Offset offset;

  Button *plus = nullptr, *minus = nullptr;

  UI::PeriodicTimer update_timer{[this]{ OnUpdateTimer(); }};

  /** what the painter drew last */
  PCMetMarkerState marker;

public:
  PCMetImageWidget(const Bitmap &_bitmap,
                   const PolarStereographicProjection *_georeference) noexcept
    :bitmap(_bitmap), georeference(_georeference) {}

  void SetButtons(Button &_plus, Button &_minus) noexcept {
    plus = &_plus;
    minus = &_minus;
  }

  double GetZoom() const noexcept { return zoom; }
  const PCMetMarkerState &GetMarker() const noexcept { return marker; }
  const ImageZoomFrame &GetFrame() const noexcept { return frame; }
  bool IsTimerActive() const noexcept { return update_timer.IsActive(); }

  /** Clamped to 1..32; the view keeps its centre. */
  void SetZoom(double value) noexcept;

  /** Enables "+" below zoom 32 and "-" above 1. */
  void UpdateButtons() noexcept;

  /** The redraw check of the update timer. */
  void OnUpdateTimer() noexcept;

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;

private:
  void PaintMarker(Canvas &canvas, const ImageZoomView::Layout &layout) noexcept;
};
