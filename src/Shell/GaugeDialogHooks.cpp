#include "GaugeDialogHooks.hpp"
#include "Components.hpp"
#include "MainWindow.hpp"
#include "WeatherGlue.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Gauges/Charts/AnalysisDialog.hpp"
#include "Gauges/Charts/CrossSectionRenderer.hpp"
#include "FlarmRangeDialogs.hpp"
#include "Analysis/AnalysisMapRenderer.hpp"
#include "Analysis/CrossSectionAirspaceRenderer.hpp"
#include "Analysis/CrossSectionWidget.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "GlideComputer/TaskGlue.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "GlideComputer/TraceRecorder.hpp"
#include "DeviceDriver/FLARM/ManageFLARM.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "Forms/UIGlobals.hpp"
#include "Look/Look.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Input/EventSeams.hpp"

#include <string>

namespace {

void
OpenDetails(AnalysisDetails what)
{
  auto &settings = InfoBoxDialogs::GetSettingsDialogs();
  switch (what) {
  case AnalysisDetails::FLIGHT_SETUP:
    settings.ShowFlightSetup();
    break;
  case AnalysisDetails::TASK_STATUS:
    settings.ShowStatus(2);
    break;
  case AnalysisDetails::WIND_SETTINGS:
    settings.ShowWindSettings();
    break;
  case AnalysisDetails::AIRSPACE_WARNINGS:
    if (backend_components != nullptr &&
        backend_components->glide_computer != nullptr)
      if (auto *warnings =
            backend_components->glide_computer->GetAirspaceWarnings())
        show_airspace_warnings_dialog(*warnings);
    break;
  case AnalysisDetails::NONE:
    break;
  }
}

bool
ShowAnalysis(unsigned page) noexcept
{
  auto *main = GetMainWindow();
  if (main == nullptr || main->GetLook() == nullptr ||
      backend_components == nullptr ||
      backend_components->glide_computer == nullptr)
    return false;

  const Look &look = *main->GetLook();
  const GlideComputer &glide_computer = *backend_components->glide_computer;
  const RasterTerrain *terrain =
    data_components != nullptr ? data_components->terrain.get() : nullptr;
  const Airspaces *airspaces =
    data_components != nullptr ? data_components->airspaces.get() : nullptr;

  AnalysisSources sources;
  sources.chart_look = &look.chart;
  sources.cross_section_look = &look.cross_section;
  sources.thermal_band_look = &look.thermal_band;
  sources.statistics = &glide_computer.GetFlightStatistics();
  sources.task_manager = backend_components->protected_task_manager.get();
  sources.wind = [&glide_computer]{ return glide_computer.GetWindHistory(); };
  sources.sonde = [&glide_computer]{ return glide_computer.GetCuSonde(); };
  sources.read = [](AnalysisSnapshot &s) {
    const auto &ui = GetUIBlackboard();
    s.basic = ui.Basic();
    s.calculated = ui.Calculated();
    s.computer = ui.GetComputerSettings();
    s.map = ui.GetUISettings().map;
  };
  sources.open_details = OpenDetails;

  CrossSectionRenderer cross_section(look.cross_section, look.chart, false);
  cross_section.SetTerrain(terrain);
  if (airspaces != nullptr)
    cross_section.SetAirspaces(MakeCrossSectionAirspaceDrawer(look.map.airspace,
                                                              *airspaces));
  sources.cross_section = &cross_section;

  AnalysisMapRenderer map_renderer(look.chart, look.map, terrain, airspaces);
  const ProtectedTaskManager *task_manager = sources.task_manager;
  sources.draw_map_page = [&](Canvas &canvas, const PixelRect &rc,
                              unsigned page, const AnalysisSnapshot &s) {
    const TraceRecorder &trace = glide_computer.GetTraceRecorder();
    if (AnalysisPage(page) == AnalysisPage::TASK) {
      if (task_manager != nullptr)
        map_renderer.DrawTaskMap(canvas, rc, s.basic, s.map, *task_manager,
                                 &trace);
    } else if (AnalysisPage(page) == AnalysisPage::CONTEST) {
      /* the calculation thread extends the list: a copy under its lock */
      std::vector<AnalysisMapWaypoint> visited;
      for (const auto &node : glide_computer.GetNearestTrail().CopyNodes())
        visited.push_back({node.location,
                           node.waypoint != nullptr ? node.waypoint->name
                                                    : std::string{}});
      map_renderer.DrawContestMap(canvas, rc, s.basic, s.computer, s.map,
                                  s.calculated.contest_stats, trace, visited);
    }
  };

  try {
    ShowAnalysisDialog(*main, UIGlobals::GetDialogLook(), sources, page);
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }
  return true;
}

class ProgramAnalysisDialog final : public InfoBoxDialogs::AnalysisDialog {
public:
  bool ShowPage(unsigned page) override {
    return ShowAnalysis(page);
  }
};

ProgramAnalysisDialog analysis_dialog;

} // namespace

void
InstallAnalysisDialog() noexcept
{
  /* bottom 1 the cross-section, 2 the weather controls */
  create_page_bottom.Install([](const PageLayout &layout)
                             -> std::unique_ptr<Widget> {
    if (layout.bottom == 2)
      return CreateWeatherBottomWidget(layout);
    auto *main = GetMainWindow();
    if (layout.bottom != 1 || main == nullptr || main->GetLook() == nullptr)
      return nullptr;
    const Look &look = *main->GetLook();
    return std::make_unique<CrossSectionWidget>(
      GetUIBlackboard(), look.cross_section, look.chart, look.map.airspace,
      look.info_box.inverse, [] {
        CrossSectionData d;
        if (data_components != nullptr) {
          d.airspaces = data_components->airspaces.get();
          d.terrain = data_components->terrain.get();
        }
        return d;
      });
  });

  InfoBoxDialogs::SetAnalysisDialog(&analysis_dialog);
  InputEvents::InstallEventSeam("Analysis", [](std::string_view argument) {
    ShowAnalysisByName(std::string{argument}.c_str());
  });
}

bool
ShowAnalysisByName(const char *page_name) noexcept
{
  return InfoBoxDialogs::GetAnalysisDialog().ShowPage(
    LookupAnalysisPage(page_name));
}

void
InstallFlarmRangeDialogs() noexcept
{
  show_flarm_range_statistics_dialog.Install([](FlarmDevice &device) {
    FlarmRangeStatisticsDialog(device);
  });
  /* the estimate is the running glide computer's */
  show_flarm_range_estimate_dialog.Install([](FlarmDevice &device) {
    if (backend_components != nullptr &&
        backend_components->glide_computer != nullptr)
      FlarmRangeEstimateDialog(device,
                               backend_components->glide_computer->GetFlarmRange());
  });
}
