#include "GaugeDialogHooks.hpp"
#include "Components.hpp"
#include "MainWindow.hpp"
#include "FlightData/Blackboard/UIBlackboard.hpp"
#include "Gauges/Charts/AnalysisDialog.hpp"
#include "Gauges/Charts/CrossSectionRenderer.hpp"
#include "Gauges/Charts/FlarmRangeDialogs.hpp"
#include "Device/Driver/FLARM/ManageFLARM.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Look/Look.hpp"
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
    /* the airspace warnings dialog is not built yet */
    LogString("Analysis: no airspace warnings dialog");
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
  };
  sources.open_details = OpenDetails;

  CrossSectionRenderer cross_section(look.cross_section, look.chart, false);
  if (data_components != nullptr)
    cross_section.SetTerrain(data_components->terrain.get());
  sources.cross_section = &cross_section;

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
