#include "AnalysisDialog.hpp"
#include "AnalysisText.hpp"
#include "ChartRenderer.hpp"
#include "CrossSectionRenderer.hpp"
#include "FlightStatisticsRenderer.hpp"
#include "PolarChartRenderer.hpp"
#include "ThermalBandRenderer.hpp"
#include "GlideComputer/Convection/CuSonde.hpp"
#include "GlideComputer/Statistics/FlightStatistics.hpp"
#include "GlideComputer/Wind/WindHistory.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Look/ChartLook.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Time/UTCOffset.hpp"

#include <SDL_keycode.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <optional>

namespace {

constexpr std::size_t INFO_SIZE = 1000;

void
NoData(Canvas &canvas, const PixelRect &rc, const ChartLook &look) noexcept
{
  ChartRenderer chart(look, canvas, rc);
  chart.PrepareLayout();
  chart.DrawNoData();
  chart.DrawAxisTitles();
}

const GlidePolar &
Polar(const AnalysisSnapshot &s) noexcept
{
  return s.computer.polar.glide_polar_task;
}

} // namespace

bool
IsOverweight(const AnalysisSnapshot &s) noexcept
{
  const double limit = s.computer.plane.max_takeoff_mass;
  return limit > 0 && Polar(s).GetTotalMass() > limit;
}

void
DrawAnalysisPage(Canvas &canvas, const PixelRect &rc, unsigned page,
                 const AnalysisSources &sources,
                 const AnalysisSnapshot &s) noexcept
{
  if (sources.chart_look == nullptr)
    return;
  const ChartLook &look = *sources.chart_look;
  const FlightStatistics *fs = sources.statistics;
  const ProtectedTaskManager *tm = sources.task_manager;
  const MoreData &basic = s.basic;
  const DerivedInfo &calculated = s.calculated;

  switch (AnalysisPage(page)) {
  case AnalysisPage::BAROGRAPH:
    if (fs == nullptr || sources.cross_section_look == nullptr)
      break;
    DrawBarographChart(canvas, rc, look, *sources.cross_section_look, *fs,
                       basic, calculated, tm,
                       int(GetUTCOffsetMinutes(s.computer.utc_offset).count()));
    return;

  case AnalysisPage::CLIMB:
    /* nothing at all without a task manager */
    if (tm == nullptr)
      return;
    if (fs == nullptr)
      break;
    DrawClimbHistoryChart(canvas, rc, look, *fs, Polar(s), basic, calculated,
                          tm);
    return;

  case AnalysisPage::THERMAL_BAND: {
    if (sources.thermal_band_look == nullptr)
      break;
    std::optional<OrderedTaskSettings> ordered;
    if (tm != nullptr) {
      const ProtectedTaskManager::Lease lease(*tm);
      ordered = lease->GetOrderedTask().GetOrderedTaskSettings();
    }
    ThermalBandRenderer(*sources.thermal_band_look, look)
      .DrawBandChart(basic, calculated, s.computer, canvas, rc,
                     s.computer.task, false,
                     ordered ? &*ordered : nullptr);
    return;
  }

  case AnalysisPage::VARIO_HISTOGRAM:
    if (fs == nullptr)
      break;
    DrawVarioHistogramChart(canvas, rc, look, *fs, Polar(s));
    return;

  case AnalysisPage::TASK_SPEED:
    if (tm == nullptr)
      return;
    if (fs == nullptr)
      break;
    DrawTaskSpeedChart(canvas, rc, look, *fs, basic, calculated, tm,
                       Polar(s));
    return;

  case AnalysisPage::WIND:
    if (fs == nullptr || !sources.wind)
      break;
    DrawWindProfileChart(canvas, rc, look, *fs, basic, sources.wind);
    return;

  case AnalysisPage::POLAR:
    DrawPolarChart(canvas, rc, look,
                   ClimbBySpeed{calculated.vario_by_speed_sum,
                                calculated.vario_by_speed_count},
                   Polar(s), IsOverweight(s));
    return;

  case AnalysisPage::MACCREADY:
    DrawMacCreadyChart(canvas, rc, look, Polar(s), IsOverweight(s));
    return;

  case AnalysisPage::TEMPTRACE: {
    if (!sources.sonde)
      break;
    /* a copy, so that the lock is not held while drawing */
    const CuSonde sonde = *sources.sonde();
    DrawTemperatureChart(canvas, rc, look, sonde);
    return;
  }

  case AnalysisPage::AIRSPACE:
    if (sources.cross_section != nullptr) {
      /* along the track from the copied records, or "Not moving" */
      sources.cross_section->ReadBlackboard(basic, calculated, s.computer,
                                            s.map);
      sources.cross_section->UpdateFromTrack();
      sources.cross_section->Draw(canvas, rc);
      return;
    }
    [[fallthrough]];
  case AnalysisPage::TASK:
  case AnalysisPage::CONTEST:
    if (AnalysisPage(page) == AnalysisPage::TASK && tm == nullptr)
      return;
    if (!sources.draw_map_page)
      break;
    sources.draw_map_page(canvas, rc, page, s);
    return;

  case AnalysisPage::COUNT:
    return;
  }

  NoData(canvas, rc, look);
}

std::string
FormatAnalysisInfo(unsigned page, const AnalysisSources &sources,
                   const AnalysisSnapshot &s, bool landscape)
{
  char buffer[INFO_SIZE] = "";
  const FlightStatistics *fs = sources.statistics;

  switch (AnalysisPage(page)) {
  case AnalysisPage::BAROGRAPH:
    if (fs != nullptr)
      FormatBarographText(buffer, sizeof(buffer), *fs);
    break;

  case AnalysisPage::CLIMB:
  case AnalysisPage::THERMAL_BAND:
    if (fs != nullptr)
      FormatClimbText(buffer, sizeof(buffer), *fs);
    break;

  case AnalysisPage::TASK_SPEED:
    if (fs != nullptr)
      FormatTaskSpeedText(buffer, sizeof(buffer), *fs, Polar(s));
    break;

  case AnalysisPage::POLAR:
    FormatPolarText(buffer, sizeof(buffer), Polar(s), landscape);
    break;

  case AnalysisPage::MACCREADY:
    FormatMacCreadyText(buffer, sizeof(buffer), Polar(s));
    break;

  case AnalysisPage::TEMPTRACE:
    if (sources.sonde) {
      const CuSonde sonde = *sources.sonde();
      FormatTemperatureText(buffer, sizeof(buffer), sonde);
    }
    break;

  case AnalysisPage::TASK: {
    AnalysisTaskFigures task;
    const TaskStats &stats = s.calculated.ordered_task_stats;
    task.valid = s.calculated.task_stats.task_valid;
    task.aat = stats.has_targets;
    task.distance_remaining = s.calculated.task_stats.total.remaining.distance;
    task.time_remaining = s.calculated.task_stats.total.time_remaining_now;
    if (task.aat && sources.task_manager != nullptr) {
      const ProtectedTaskManager::Lease lease(*sources.task_manager);
      task.time_remaining = stats.total.time_remaining_start;
      task.aat_time_remaining = lease->GetCommonStats().aat_time_remaining;
      task.aat_target_speed = lease->GetCommonStats().aat_speed_target;
    }
    FormatTaskText(buffer, sizeof(buffer), task, landscape);
    break;
  }

  case AnalysisPage::CONTEST:
    FormatContestText(buffer, sizeof(buffer), s.calculated.contest_stats,
                      s.computer.contest.contest, landscape);
    break;

  default:
    break;
  }
  return buffer;
}

void
AnalysisChartWindow::OnPaint(Canvas &canvas)
{
  const PixelRect rc = canvas.GetRect();
  if (widget.sources.chart_look != nullptr) {
    canvas.Clear(widget.sources.chart_look->background_color);
    canvas.SetTextColor(widget.sources.chart_look->text_color);
  }
  DrawAnalysisPage(canvas, rc, widget.GetPage(), widget.sources,
                   *widget.snapshot);
}

std::string_view
ChartSwipe(PixelPoint a, PixelPoint b, int threshold) noexcept
{
  const int dx = b.x - a.x, dy = b.y - a.y;
  if (std::max(std::abs(dx), std::abs(dy)) < threshold)
    return {};
  if (std::abs(dx) >= std::abs(dy))
    return dx > 0 ? "R" : "L";
  return dy > 0 ? "D" : "U";
}

bool
AnalysisChartWindow::OnMouseDown(PixelPoint p)
{
  dragging = true;
  drag_start = p;
  SetCapture();
  return true;
}

bool
AnalysisChartWindow::OnMouseUp(PixelPoint p)
{
  if (dragging) {
    dragging = false;
    ReleaseCapture();
    /* one straight stroke: the swipes that turn the pages */
    const std::string_view gesture =
      ChartSwipe(drag_start, p, ChartScaleSize(20));
    if (!gesture.empty())
      widget.OnGesture(gesture);
  }
  return true;
}

void
AnalysisChartWindow::OnCancelMode() noexcept
{
  PaintWindow::OnCancelMode();
  dragging = false;
}

AnalysisWidget::AnalysisWidget(const DialogLook &_look,
                               const AnalysisSources &_sources,
                               WidgetDialog *_dialog)
  :look(_look), sources(_sources), dialog(_dialog),
   snapshot(std::make_unique<AnalysisSnapshot>()), info(_look)
{
  snapshot->basic.Reset();
  snapshot->calculated.Reset();
  snapshot->computer.SetDefaults();
  snapshot->map.SetDefaults();
}

AnalysisWidget::~AnalysisWidget() noexcept
{
  update_timer.Cancel();
}

AnalysisLayout
AnalysisWidget::Layout(const PixelRect &rc) const noexcept
{
  const bool wide = rc.GetWidth() > rc.GetHeight();
  int w;
  if (wide)
    w = int(look.text_font.TextSize(TranslateText("Distance to go")).width *
            3 / 2);
  else
    w = int(TextButtonRenderer(look.button, TranslateText("Task Calc"))
            .GetMinimumButtonWidth());
  return LayoutAnalysis(rc, w, int(Layout::control_height),
                        int(Layout::GetTextPadding()),
                        int(look.text_font.GetHeight()));
}

void
AnalysisWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  const AnalysisLayout l = Layout(rc);
  landscape = rc.GetWidth() > rc.GetHeight();

  WindowStyle style;
  style.Hide();
  info.Create(&parent, l.info, style);
  details.Create(parent, look.button, TranslateText("Calc"), l.details, style);
  details.SetCallback([this]{ OnDetailsClicked(); });
  previous.Create(parent, look.button, "<", l.previous, style);
  previous.SetCallback([this]{ NextPage(-1); });
  next.Create(parent, look.button, ">", l.next, style);
  next.SetCallback([this]{ NextPage(1); });
  close.Create(parent, look.button, TranslateText("Close"), l.close, style);
  close.SetCallback([this]{
    if (dialog != nullptr)
      dialog->SetModalResult(UI::ModalForm::RESULT_CANCEL);
  });
  chart.Create(&parent, l.chart, style);
}

void
AnalysisWidget::Show(const PixelRect &rc)
{
  Move(rc);
  info.Show();
  previous.Show();
  next.Show();
  close.Show();
  chart.Show();
  Update();
  update_timer.Schedule(std::chrono::milliseconds(2500));
}

void
AnalysisWidget::Hide() noexcept
{
  update_timer.Cancel();
  info.Hide();
  details.Hide();
  previous.Hide();
  next.Hide();
  close.Hide();
  chart.Hide();
}

void
AnalysisWidget::Move(const PixelRect &rc)
{
  landscape = rc.GetWidth() > rc.GetHeight();
  const AnalysisLayout l = Layout(rc);
  info.Move(l.info);
  details.Move(l.details);
  previous.Move(l.previous);
  next.Move(l.next);
  close.Move(l.close);
  chart.Move(l.chart);
}

bool
AnalysisWidget::SetFocus() noexcept
{
  close.SetFocus();
  return true;
}

bool
AnalysisWidget::HasFocus() const noexcept
{
  return info.HasFocus() || details.HasFocus() || previous.HasFocus() ||
    next.HasFocus() || close.HasFocus() || chart.HasFocus();
}

bool
AnalysisWidget::KeyPress(unsigned key_code) noexcept
{
  switch (key_code) {
  case SDLK_RIGHT:
    next.SetFocus();
    NextPage(1);
    return true;

  case SDLK_LEFT:
    previous.SetFocus();
    NextPage(-1);
    return true;

  default:
    return false;
  }
}

void
AnalysisWidget::NextPage(int step) noexcept
{
  SetCurrentAnalysisPage(StepAnalysisPage(GetPage(), step));
  Update();
}

void
AnalysisWidget::OnGesture(std::string_view gesture) noexcept
{
  if (gesture == "R")
    NextPage(-1);
  else if (gesture == "L")
    NextPage(1);
}

void
AnalysisWidget::OnDetailsClicked() noexcept
{
  const AnalysisDetails what = GetAnalysisPageInfo(GetPage()).details;
  if (what != AnalysisDetails::NONE && sources.open_details) {
    try {
      sources.open_details(what);
    } catch (...) {
      /* a failed dialog leaves the analysis as it was */
    }
  }
  Update();
}

void
AnalysisWidget::SetDetailsCaption(const char *caption) noexcept
{
  if (caption == nullptr || *caption == 0) {
    details.Hide();
    return;
  }
  details.SetCaption(TranslateText(caption));
  details.Show();
}

void
AnalysisWidget::Update() noexcept
{
  const unsigned page = GetPage();
  if (sources.read)
    sources.read(*snapshot);

  try {
    if (dialog != nullptr)
      dialog->SetCaption(FormatAnalysisCaption(
        page, Polar(*snapshot).GetTotalMass(),
        snapshot->computer.contest.contest));
    info.SetText(FormatAnalysisInfo(page, sources, *snapshot, landscape));
  } catch (...) {
    info.SetText({});
  }
  SetDetailsCaption(GetAnalysisPageInfo(page).details_caption);
  chart.Invalidate();
}

void
ShowAnalysisDialog(UI::SingleWindow &parent, const DialogLook &look,
                   const AnalysisSources &sources, unsigned page)
{
  TWidgetDialog<AnalysisWidget> dialog(WidgetDialog::Full{}, parent, look,
                                       TranslateText("Analysis"));
  SetCurrentAnalysisPage(page);
  dialog.CreateWidget(look, sources, &dialog);
  dialog.ShowModal();
}
