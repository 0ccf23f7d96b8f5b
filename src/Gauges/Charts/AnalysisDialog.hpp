#pragma once

#include "AnalysisPages.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "GlideComputer/LockedReference.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Window/PaintWindow.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Canvas;
class CrossSectionRenderer;
class CuSonde;
class FlightStatistics;
class ProtectedTaskManager;
class WindHistory;
class WidgetDialog;
struct ChartLook;
struct CrossSectionLook;
struct DialogLook;
struct ThermalBandLook;
namespace UI { class SingleWindow; }

/** The records the pages draw from, copied from the UI blackboard. */
struct AnalysisSnapshot {
  MoreData basic;
  DerivedInfo calculated;
  ComputerSettings computer;
  MapSettings map;
};

/**
 * What the analysis dialog reads and what it opens.  The program fills
 * it; empty or null members make their pages show "No data" (or
 * nothing, where a page needs the task manager).
 */
struct AnalysisSources {
  const ChartLook *chart_look = nullptr;
  const CrossSectionLook *cross_section_look = nullptr;
  const ThermalBandLook *thermal_band_look = nullptr;

  const FlightStatistics *statistics = nullptr;
  const ProtectedTaskManager *task_manager = nullptr;
  std::function<LockedReference<const WindHistory>()> wind;
  std::function<LockedReference<const CuSonde>()> sonde;

  /** Copies the UI blackboard. */
  std::function<void(AnalysisSnapshot &)> read;

  /** The airspace page (11); null: it goes to #draw_map_page. */
  CrossSectionRenderer *cross_section = nullptr;

  /** Draws the task, contest and airspace pages (9, 10, 11) with the
      map's renderers, which live above this library. */
  std::function<void(Canvas &, const PixelRect &, unsigned page,
                     const AnalysisSnapshot &)> draw_map_page;

  /** Opens what a details button leads to. */
  std::function<void(AnalysisDetails)> open_details;
};

/** The chart of @p page into @p rc. */
void
DrawAnalysisPage(Canvas &canvas, const PixelRect &rc, unsigned page,
                 const AnalysisSources &sources,
                 const AnalysisSnapshot &snapshot) noexcept;

/** The info text of @p page (at most 999 bytes). */
std::string
FormatAnalysisInfo(unsigned page, const AnalysisSources &sources,
                   const AnalysisSnapshot &snapshot, bool landscape);

/** The overweight flag of the polar pages. */
[[gnu::pure]] bool
IsOverweight(const AnalysisSnapshot &snapshot) noexcept;

class AnalysisWidget;

/** The window that draws the current page. */
class AnalysisChartWindow final : public PaintWindow {
  AnalysisWidget &widget;

  bool dragging = false;
  PixelPoint drag_start;

public:
  explicit AnalysisChartWindow(AnalysisWidget &_widget) noexcept
    :widget(_widget) {}

  void OnPaint(Canvas &canvas) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override;
};

/**
 * The stroke from @p a to @p b as one gesture letter ("L", "R", "U",
 * "D"), or empty below @p threshold pixels.
 */
[[gnu::const]] std::string_view
ChartSwipe(PixelPoint a, PixelPoint b, int threshold) noexcept;

/**
 * The analysis pages one at a time: the chart, its info text, a
 * details button, "<", ">" and "Close".
 */
class AnalysisWidget final : public NullWidget {
  friend class AnalysisChartWindow;

  const DialogLook &look;
  const AnalysisSources &sources;
  WidgetDialog *dialog = nullptr;
  std::unique_ptr<AnalysisSnapshot> snapshot;

  WndFrame info;
  Button details, previous, next, close;
  AnalysisChartWindow chart{*this};
  UI::Timer update_timer{[this]{ Update(); }};

  bool landscape = true;

public:
  AnalysisWidget(const DialogLook &_look, const AnalysisSources &_sources,
                 WidgetDialog *_dialog);
  ~AnalysisWidget() noexcept override;

  unsigned GetPage() const noexcept { return GetCurrentAnalysisPage(); }

  void NextPage(int step) noexcept;
  /** "R" goes back, "L" forward. */
  void OnGesture(std::string_view gesture) noexcept;
  void OnDetailsClicked() noexcept;
  void Update() noexcept;

  const WndFrame &GetInfo() const noexcept { return info; }
  const Button &GetDetailsButton() const noexcept { return details; }
  Button &GetNextButton() noexcept { return next; }
  Button &GetPreviousButton() noexcept { return previous; }
  Button &GetCloseButton() noexcept { return close; }
  const AnalysisChartWindow &GetChart() const noexcept { return chart; }

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;

private:
  AnalysisLayout Layout(const PixelRect &rc) const noexcept;
  void SetDetailsCaption(const char *caption) noexcept;
};

/**
 * Runs the analysis dialog at @p page (ANALYSIS_PAGE_COUNT: the page
 * last shown) until "Close".
 */
void
ShowAnalysisDialog(UI::SingleWindow &parent, const DialogLook &look,
                   const AnalysisSources &sources, unsigned page);
