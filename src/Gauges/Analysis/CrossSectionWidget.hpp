#pragma once

#include "Gauges/Charts/CrossSectionRenderer.hpp"
#include "FlightData/Blackboard/BlackboardListener.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Window/BufferWindow.hpp"

class Airspaces;
class RasterTerrain;
class UIBlackboard;
struct AirspaceLook;
struct ChartLook;
struct CrossSectionLook;

/**
 * The section's length for a window of @p width pixels at the cruise map
 * scale @p scale (pixels per metre): what the map shows across, kept
 * between 5 and 200 km.
 */
[[gnu::const]] double
GetCrossSectionLength(unsigned width, double scale) noexcept;

/** The cross-section in a buffered window. */
class CrossSectionWindow final : public BufferWindow {
  CrossSectionRenderer renderer;
  const bool inverse;

public:
  CrossSectionWindow(const CrossSectionLook &look, const ChartLook &chart_look,
                     const AirspaceLook &airspace_look, bool inverse,
                     const Airspaces *airspaces,
                     const RasterTerrain *terrain) noexcept;

  CrossSectionRenderer &GetRenderer() noexcept { return renderer; }

protected:
  void OnPaintBuffer(Canvas &canvas) override;
};

/**
 * The cross-section along the track below the map: a page's bottom
 * widget, following the UI blackboard while it is shown.
 */
class CrossSectionWidget final
  : public WindowWidget, private NullBlackboardListener {
  UIBlackboard &blackboard;
  const CrossSectionLook &look;
  const ChartLook &chart_look;
  const AirspaceLook &airspace_look;
  const bool inverse;
  const Airspaces *const airspaces;
  const RasterTerrain *const terrain;

  bool listening = false;

public:
  CrossSectionWidget(UIBlackboard &blackboard, const CrossSectionLook &look,
                     const ChartLook &chart_look,
                     const AirspaceLook &airspace_look, bool inverse,
                     const Airspaces *airspaces,
                     const RasterTerrain *terrain) noexcept;
  ~CrossSectionWidget() noexcept override;

  CrossSectionWindow &GetCrossSectionWindow() const noexcept {
    return static_cast<CrossSectionWindow &>(GetWindow());
  }

  /** From the blackboard's records and settings. */
  void Update() noexcept;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;

private:
  /* BlackboardListener */
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;
};
