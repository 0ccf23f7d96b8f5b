#pragma once

#include "Gauges/Charts/CrossSectionRenderer.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Window/BufferWindow.hpp"

#include <functional>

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

/** What the cross-section draws besides the records; either may be
    absent. */
struct CrossSectionData {
  const Airspaces *airspaces = nullptr;
  const RasterTerrain *terrain = nullptr;
};

/** The cross-section in a buffered window. */
class CrossSectionWindow final : public BufferWindow {
  CrossSectionRenderer renderer;
  const AirspaceLook &airspace_look;
  const bool inverse;

  CrossSectionData data;

public:
  CrossSectionWindow(const CrossSectionLook &look, const ChartLook &chart_look,
                     const AirspaceLook &airspace_look, bool inverse) noexcept;

  CrossSectionRenderer &GetRenderer() noexcept { return renderer; }

  /** Draws from these from now on. */
  void SetData(const CrossSectionData &data) noexcept;

protected:
  void OnPaintBuffer(Canvas &canvas) override;
};

/**
 * The cross-section along the track below the map: a page's bottom
 * widget, following the UI blackboard while it is shown.
 */
class CrossSectionWidget final
  : public WindowWidget, private NullBlackboardListener {
public:
  /** The airspaces and the terrain loaded now: they may be loaded, or
      replaced, after the widget was built. */
  using DataSource = std::function<CrossSectionData()>;

private:
  UIBlackboard &blackboard;
  const CrossSectionLook &look;
  const ChartLook &chart_look;
  const AirspaceLook &airspace_look;
  const bool inverse;
  const DataSource data_source;

  bool listening = false;

public:
  CrossSectionWidget(UIBlackboard &blackboard, const CrossSectionLook &look,
                     const ChartLook &chart_look,
                     const AirspaceLook &airspace_look, bool inverse,
                     DataSource data_source) noexcept;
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
