#pragma once

#include "GaugeClick.hpp"
#include "GaugeGeometry.hpp"
#include "FlightData/FLARM/TrafficList.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

#include <array>
#include <cstdint>

class Canvas;
class UIBlackboard;
struct FlarmTrafficLook;

/** The traffic around the own aircraft: rings, own aircraft, targets. */
class FlarmTrafficWindow : public PaintWindow {
protected:
  const FlarmTrafficLook &look;
  GaugeCircle circle;
  const unsigned h_margin, v_margin;

public:
  double zoom_distance = 2000;

protected:
  int selection = -1, warning = -1;
  const bool small;

  std::array<PixelPoint, TrafficList::MAX_COUNT> screen{};

public:
  bool north_up = false;
  /** 1: climb rate, else relative altitude */
  std::uint8_t side_info = 1;
  /** "NoPositionTargetDistanceRing" */
  bool bearingless_ring = true;

protected:
  double heading = 0;
  double rotation_cos = 1, rotation_sin = 0;
  int own_cos = 1024, own_sin = 0;
  TrafficList data;

public:
  FlarmTrafficWindow(const FlarmTrafficLook &_look, unsigned h_margin,
                     unsigned v_margin, bool small) noexcept;

  const GaugeCircle &GetCircle() const noexcept {
    return circle;
  }

  const TrafficList &GetTraffic() const noexcept {
    return data;
  }

  int GetSelection() const noexcept {
    return selection;
  }

  int GetWarning() const noexcept {
    return warning;
  }

  PixelPoint GetScreenPosition(unsigned i) const noexcept {
    return screen[i];
  }

  void Update(double track, const TrafficList &traffic);

  void SelectTargetIndex(int i) noexcept;
  void SelectFollowingTarget() noexcept;
  void SelectPrecedingTarget() noexcept;
  bool SelectTargetNearPoint(PixelPoint p, unsigned max_distance) noexcept;

  /** The most urgent alarm: highest level, then nearest; -1 none. */
  [[gnu::pure]] static int FindMostUrgent(const TrafficList &list) noexcept;

  /** Pixels from the centre for @p distance metres. */
  [[gnu::pure]] double DistanceToPixels(double distance) const noexcept;

  /** Where target @p i is drawn. */
  [[gnu::pure]] PixelPoint TargetPosition(const FlarmTraffic &t) const noexcept;

  /** Whether target @p t is drawn at all. */
  [[gnu::pure]] bool IsTargetDrawn(const FlarmTraffic &t) const noexcept;

  /** The small window's number for the relative altitude (0: none). */
  static int AltitudeTag(const FlarmTraffic &t) noexcept;

  void DrawRadar(Canvas &canvas);

protected:
  void OnResize(PixelSize new_size) override;
  void OnPaint(Canvas &canvas) override;

private:
  int K(int n) const noexcept {
    return std::max(1, int(circle.radius) * n / 1000);
  }

  void DrawRings(Canvas &canvas);
  void DrawOwnAircraft(Canvas &canvas);
  void DrawNorthMarker(Canvas &canvas);
  void DrawTargets(Canvas &canvas);
  void DrawTarget(Canvas &canvas, unsigned i);
};

/** The floating gauge's radar: a tap opens the radar page. */
class SmallTrafficWindow final : public FlarmTrafficWindow {
  GaugeClick click;

public:
  SmallTrafficWindow(const FlarmTrafficLook &look, ContainerWindow &parent,
                     const PixelRect &rc, const WindowStyle style);

  bool IsHighlighted() const noexcept {
    return click.IsHighlighted();
  }

protected:
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override;
  void OnPaint(Canvas &canvas) override;
};

/** The FLARM radar floating over the map. */
class GaugeFLARM final : public WindowWidget, NullBlackboardListener {
  UIBlackboard &blackboard;
  const FlarmTrafficLook &look;

public:
  GaugeFLARM(UIBlackboard &_blackboard, const FlarmTrafficLook &_look) noexcept
    :blackboard(_blackboard), look(_look) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;

private:
  void Update(const MoreData &basic);
  void OnGPSUpdate(const MoreData &basic) override;
};
