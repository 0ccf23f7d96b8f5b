#include "ReplayDialog.hpp"
#include "FlightContainer.hpp"
#include "Replay.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Toolkit/Canvas/ButtonSymbols.hpp"
#include "Toolkit/Controls/ProgressBar.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace std::chrono_literals;

unsigned
PlayPauseButtonRenderer::GetMinimumButtonWidth() const noexcept
{
  return Layout::min_control_height;
}

void
PlayPauseButtonRenderer::DrawButton(Canvas &canvas, const PixelRect &rc,
                                    ButtonState state) const noexcept
{
  frame.DrawButton(canvas, rc, state);
  DrawButtonSymbol(canvas, ButtonFrameRenderer::GetDrawingRect(rc, state),
                   playing && playing() ? "||" : ">",
                   frame.GetForegroundLook(state).foreground_brush.color);
}

static constexpr char POSITION_HELP[] = N_(
  "The current fix number, its UTC time, and how much of the file has been "
  "played.  The buttons work like a tape deck: |< back to the start, T/O "
  "jump to the takeoff, << jump back 10 minutes, play/pause, >> forward 10 "
  "minutes, >| play the rest at once - the whole flight appears in the "
  "trail and the statistics.  |<, T/O and << jump only: paused stays "
  "paused.  \"Hide\" leaves the replay running; \"Cancel\" ends it.");

ReplayControlWidget::ReplayControlWidget(const DialogLook &look,
                                         Replay &_replay, Threads _threads,
                                         const DeviceConfig &config)
  :RowFormWidget(look), replay(_replay), threads(_threads),
   device_config(config), status_timer([this]{ UpdateStatus(); }) {}

ReplayControlWidget::~ReplayControlWidget() noexcept = default;

void
ReplayControlWidget::Prepare(ContainerWindow &, const PixelRect &)
{
  auto *file = new FileDataField();
  file->SetFileTypes({FileType::IGC, FileType::NMEA, FileType::SENSORLOG});
  file->ScanMultiplePatterns("*.igc\0*.nmea\0*.lrsx\0");
  file->AddNull();
  /* date-named files: the newest first */
  file->Sort(2, true);
  file->ForceValue(replay.GetPath().empty() ? std::string_view{}
                   : replay.GetPath().ToStringView());

  WndProperty *flight = Add(TranslateText("Flight"),
    TranslateText("Name of file to replay. May be an IGC file (.igc), a raw "
                  "NMEA log file (.nmea) or a flight sensor log (.lrsx). "
                  "Leave blank to run the demo."),
    file);
  flight->SetEditCallback([this](const char *, DataField &, const char *) {
    std::string path = GetFlightPath();
    switch (PickReplayFlight(TranslateText("Flight"), path)) {
    case 1:
      SetFlightPath({});
      return true;
    case 2:
      SetFlightPath(path);
      return true;
    default:
      return false;
    }
  });

  AddFloat(TranslateText("Rate"),
           TranslateText("Time acceleration of replay. Set to 0 for pause, 1 "
                         "for normal real-time replay."),
           "%.0f x", "%.0f", 0, 10, 1, false, replay.GetTimeScale(), this);

  AddReadOnly(TranslateText("Position"), TranslateText(POSITION_HELP), "-");

  WindowStyle style;
  style.Hide();
  progress_bar = std::make_unique<ProgressBar>();
  progress_bar->Create(&GetPanel(), {0, 0, 1, 1}, style);
  progress_bar->SetRange(0, 1000);
}

void
ReplayControlWidget::Unprepare() noexcept
{
  status_timer.Cancel();
  progress_bar.reset();
  RowFormWidget::Unprepare();
}

void
ReplayControlWidget::CreateTapeButtons(ButtonPanel &panel)
{
  panel.AddSymbol("|<", [this]{ OnRestart(); });
  panel.AddSymbol("T/O", [this]{ OnTakeoff(); });
  panel.AddSymbol("<<", [this]{ OnBackward(); });
  play_button = &panel.AddWithRenderer(
    std::make_unique<PlayPauseButtonRenderer>(panel.GetLook(), [this]{
      return replay.IsActive() && replay.GetTimeScale() > 0;
    }),
    [this]{ OnPlayPause(); });
  panel.AddSymbol(">>", [this]{ OnForward(); });
  panel.AddSymbol(">|", [this]{ OnPlayRest(); });
}

std::string
ReplayControlWidget::GetFlightPath() const
{
  const char *v = GetDataField(FLIGHT).GetAsString();
  return v != nullptr ? v : "";
}

void
ReplayControlWidget::SetFlightPath(const std::string &path)
{
  auto &df = static_cast<FileDataField &>(GetDataField(FLIGHT));
  df.SetValueByPath(path);
  GetControl(FLIGHT).RefreshDisplay();
}

bool
ReplayControlWidget::IsOtherFlightPicked() const
{
  const std::string picked = GetFlightPath();
  const std::string_view running = replay.GetPath().empty()
    ? std::string_view{} : replay.GetPath().ToStringView();
  return picked != running;
}

/** Why the picked file does not play, for the pilot. */
static void
ShowStartError(std::exception_ptr error) noexcept
{
  std::string message;
  try {
    std::rethrow_exception(error);
  } catch (const ReplayNoFixError &) {
    message = TranslateText("No fixes in this file");
  } catch (...) {
    message = GetFullMessage(std::current_exception());
  }
  show_message_box(message.c_str(), TranslateText("Replay"), MB_OK | MB_ICONERROR);
}

bool
ReplayControlWidget::StartFile()
{
  const std::string path = GetFlightPath();
  try {
    replay.Start(Path(path.c_str()), device_config);
    return true;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Replay");
    ShowStartError(std::current_exception());
    return false;
  }
}

bool
ReplayControlWidget::Restart()
{
  if (replay.IsActive()) {
    const bool paused = replay.GetTimeScale() <= 0;
    const std::string path = replay.GetPath().empty() ? std::string{}
      : std::string(replay.GetPath().ToStringView());
    try {
      replay.Start(Path(path.c_str()), device_config);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "Replay");
      ShowStartError(std::current_exception());
      return false;
    }
    if (paused)
      replay.SetTimeScale(0);
    return true;
  }

  if (!StartFile())
    return false;
  replay.SetTimeScale(0);
  return true;
}

void
ReplayControlWidget::OnRestart()
{
  Restart();
  UpdateStatus();
}

void
ReplayControlWidget::OnTakeoff()
{
  if (Restart())
    replay.FastForwardToTakeoff();
  UpdateStatus();
}

void
ReplayControlWidget::OnBackward()
{
  if (replay.IsActive() && replay.GetVirtualTime() >= 0)
    replay.FastForward(replay.GetVirtualTime() - 600);
  UpdateStatus();
}

void
ReplayControlWidget::OnForward()
{
  if (replay.IsActive() && replay.GetVirtualTime() >= 0)
    replay.FastForward(replay.GetVirtualTime() + 600);
  UpdateStatus();
}

void
ReplayControlWidget::OnPlayPause()
{
  /* a file started here plays, whatever the rate it left off with; a
     flight picked while another one runs takes over */
  const bool started = !replay.IsActive() || IsOtherFlightPicked();
  if (started && !StartFile()) {
    UpdateStatus();
    return;
  }

  if (!started && replay.GetTimeScale() > 0)
    replay.SetTimeScale(0);
  else {
    auto &df = static_cast<DataFieldFloat &>(GetDataField(RATE));
    if (df.GetValue() <= 0) {
      df.SetValue(1);
      GetControl(RATE).RefreshDisplay();
    }
    replay.SetTimeScale(df.GetValue());
  }
  UpdateStatus();
}

void
ReplayControlWidget::OnPlayRest()
{
  if (!replay.IsActive() && !StartFile()) {
    UpdateStatus();
    return;
  }

  if (threads.merge != nullptr && threads.calculation != nullptr)
    replay.PlayRest(*threads.merge, *threads.calculation, 10);
  UpdateStatus();
}

void
ReplayControlWidget::OnModified(DataField &df) noexcept
{
  if (&df == &GetDataField(RATE))
    replay.SetTimeScale(static_cast<DataFieldFloat &>(df).GetValue());
}

std::string
ReplayControlWidget::FormatStatus(const Replay &replay)
{
  if (!replay.IsActive())
    return "-";

  char buffer[64];
  std::size_t n = std::snprintf(buffer, sizeof(buffer), "#%u",
                                replay.GetCount());
  auto append = [&](const char *fmt, auto... args) {
    if (n < sizeof(buffer))
      n += std::snprintf(buffer + n, sizeof(buffer) - n, fmt, args...);
  };

  if (const double t = replay.GetVirtualTime(); t >= 0) {
    const unsigned s = unsigned(t) % 86400;
    append("  %02u:%02u:%02u UTC", s / 3600, s / 60 % 60, s % 60);
  }

  if (const double p = replay.GetProgress(); p >= 0)
    append("  (%u %%)", unsigned(std::min(p, 1.) * 100));

  if (replay.GetTimeScale() <= 0)
    append("  %s", TranslateText("paused"));

  return buffer;
}

/** @p size widened to hold the longest position row whole. */
static PixelSize
WithStatusRoom(PixelSize size, const DialogLook &look,
               const WndProperty &row) noexcept
{
  const std::string longest =
    std::string("#88888  88:88:88 UTC  (100 %)  ") + TranslateText("paused");
  const unsigned padding = Layout::GetTextPadding();
  const unsigned width = row.GetRecommendedCaptionWidth() +
    look.text_font.TextSize(longest).width + 6 * padding;
  size.width = std::max(size.width, width);
  return size;
}

PixelSize
ReplayControlWidget::GetMinimumSize() const noexcept
{
  const PixelSize size = RowFormWidget::GetMinimumSize();
  return GetRowCount() > POSITION
    ? WithStatusRoom(size, GetLook(), GetControl(POSITION))
    : size;
}

PixelSize
ReplayControlWidget::GetMaximumSize() const noexcept
{
  const PixelSize size = RowFormWidget::GetMaximumSize();
  return GetRowCount() > POSITION
    ? WithStatusRoom(size, GetLook(), GetControl(POSITION))
    : size;
}

const std::string &
ReplayControlWidget::GetStatusText() const noexcept
{
  return GetControl(POSITION).GetText();
}

bool
ReplayControlWidget::IsProgressShown() const noexcept
{
  return progress_bar != nullptr && progress_bar->IsVisible();
}

void
ReplayControlWidget::UpdateStatus()
{
  if (progress_bar == nullptr)
    return;

  SetText(POSITION, FormatStatus(replay).c_str());

  const bool ff = replay.IsActive() && replay.IsFastForwarding();
  const std::chrono::milliseconds p = ff ? 100ms : 500ms;
  if (p != period || !status_timer.IsActive()) {
    period = p;
    status_timer.Schedule(p);
  }

  if (ff) {
    const double progress = replay.GetProgress();
    progress_bar->SetValue(progress >= 0
                           ? unsigned(std::min(progress, 1.) * 1000) : 0);
    WndProperty &row = GetControl(POSITION);
    if (row.IsVisible()) {
      progress_bar->Move(row.GetPosition());
      row.Hide();
    }
    progress_bar->Show();
  } else if (progress_bar->IsVisible()) {
    progress_bar->Hide();
    GetControl(POSITION).Show();
  }

  if (play_button != nullptr)
    play_button->Invalidate();
}

void
ReplayControlWidget::Show(const PixelRect &rc)
{
  RowFormWidget::Show(rc);
  period = 0ms;
  UpdateStatus();
}

void
ReplayControlWidget::Hide() noexcept
{
  status_timer.Cancel();
  RowFormWidget::Hide();
}

void
ShowReplayDialog(Replay &replay, ReplayControlWidget::Threads threads,
                 const DeviceConfig &config)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  TWidgetDialog<ReplayControlWidget> dialog(WidgetDialog::Auto{}, *main, look,
                                            TranslateText("Replay"));
  auto &widget = dialog.CreateWidget(look, replay, threads, config);
  widget.CreateTapeButtons(dialog.GetButtonPanel());
  dialog.AddButton(TranslateText("Hide"), UI::ModalForm::RESULT_CANCEL);
  dialog.AddButton(TranslateText("Cancel"), [&]{
    replay.Stop();
    dialog.SetModalResult(UI::ModalForm::RESULT_CANCEL);
  });
  dialog.ShowModal();
}
