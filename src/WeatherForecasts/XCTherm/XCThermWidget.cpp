#include "XCThermWidget.hpp"
#include "XCThermAPI.hpp"
#include "XCThermControls.hpp"
#include "XCThermDownloadGlue.hpp"
#include "XCThermPageOverlay.hpp"
#include "Weather/Labels.hpp"
#include "Weather/Selection.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <fmt/format.h>

#include <chrono>
#include <ctime>

using namespace std::chrono_literals;

static XCThermWidget *prepared = nullptr;

static XCThermSettings &
GetSettings() noexcept
{
  if (auto *computer = WeatherMapOverlay::get_computer_settings())
    return computer->weather.xctherm;
  static XCThermSettings fallback{};
  return fallback;
}

using XCTherm::GetAPI;

static unsigned
CurrentModelIndex() noexcept
{
  const unsigned model = GetSettings().model;
  return model < XCThermWidget::MODELS ? model : 0;
}

static constexpr double MIB = 1024. * 1024.;

/** The hour of the UI's UTC clock (the GPS) as the pages use it, else
    of the system clock. */
static int
PresentUtcHour() noexcept
{
  if (const auto *bb = WeatherMapOverlay::get_ui_blackboard()) {
    const auto &basic = bb->Basic();
    if (basic.time_available && basic.date_time_utc.IsPlausible())
      return int(basic.date_time_utc.hour);
  }
  return XCTherm::CurrentUtcHour();
}

/** "%H:%M:%S" in local time. */
static std::string
FormatLocalTime(std::time_t t)
{
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr)
    return {};
  char buffer[16];
  std::strftime(buffer, sizeof(buffer), "%H:%M:%S", &tm);
  return buffer;
}

static std::string
FormatIssued(const std::string &date, const std::string &hour)
{
  /* "20260601" and "06" */
  if (date.size() != 8 || hour.empty())
    return "?";
  return fmt::format("{}-{}-{} {} UTC", date.substr(0, 4), date.substr(4, 2),
                     date.substr(6, 2), hour);
}

XCThermWidget *
XCThermWidget::GetPrepared() noexcept
{
  return prepared;
}

XCThermLayerStatus &
XCThermWidget::GetStatus(unsigned model, unsigned layer) noexcept
{
  static std::array<std::array<XCThermLayerStatus, LAYERS>, MODELS> status;
  return status[model < MODELS ? model : 0][layer < LAYERS ? layer : 0];
}

XCThermWidget::~XCThermWidget() noexcept
{
  if (prepared == this)
    prepared = nullptr;
}

XCThermLayerStatus *
XCThermWidget::GetSelectedStatus() const noexcept
{
  const auto layers = XCTherm::GetModel(CurrentModelIndex()).layers;
  if (selected >= layers.size() || selected >= LAYERS)
    return nullptr;
  return &GetStatus(CurrentModelIndex(), selected);
}

void
XCThermWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);
  prepared = this;

  const int settings_layer = XCTherm::FindSettingsLayer(GetSettings());
  selected = settings_layer >= 0 ? unsigned(settings_layer) : 0;

  AddEnumEmpty(TranslateTextInContext("Weather control", "Layer"),
               TranslateText("Altitude layer used for Update and Delete. Use Altitude below to change what the map shows."),
               this);
  AddReadOnly(TranslateText("Status"),
              TranslateText("Download and cache status for the selected layer."),
              "");

  auto *span = new DataFieldEnum(this);
  static constexpr std::pair<unsigned, const char *> spans[] = {
    {1, N_("1 hour")}, {3, N_("3 hours")}, {6, N_("6 hours")},
    {12, N_("12 hours")}, {18, N_("18 hours")},
  };
  for (const auto &[hours, text] : spans)
    span->AddChoice(hours, TranslateText(text));
  span->SetValue(GetSettings().span);
  Add(TranslateTextInContext("Weather control", "Span"),
      TranslateText("How many forecast hours to download with Update."), span);

  update_button = AddButton(TranslateText("Update"), [this] {
    StartDownload();
  });
  delete_button = AddButton(TranslateTextInContext("Button", "Delete"),
                            [this] { Delete(); });
  AddSpacer();

  auto *time = AddEnumEmpty(TranslateTextInContext("Weather control", "Time"),
                            nullptr);
  /* the row keeps a pointer to its help text */
  time_help.Format(TranslateText("Forecast time for the current map page %s overlay. Opens the same picker as the weather controls (Auto, Now, or a UTC hour)."),
                   "XC Therm");
  time->SetHelpText(time_help.c_str());
  time->SetEditCallback([](const char *, DataField &, const char *) {
    if (auto *w = GetPrepared())
      w->OnTimeClicked();
    return false;
  });
  auto *altitude =
    AddEnumEmpty(TranslateTextInContext("Weather control", "Altitude"),
                 TranslateText("Altitude band for the current map page. Use Apply to page to commit changes."));
  altitude->SetEditCallback([](const char *, DataField &, const char *) {
    if (auto *w = GetPrepared())
      w->OnAltitudeClicked();
    return false;
  });

  apply_button = AddButton(TranslateTextInContext("Button", "Apply to page"), [this] {
    if (editor.ApplyToPage())
      RefreshPageRows();
  });
  add_page_button = AddButton(TranslateTextInContext("Button", "Add page"), [this] {
    editor.AddPage(apply_button, add_page_button);
  });
  AddSpacer();
  AddButton(TranslateTextInContext("Button", "Pages setup"), [this] {
    WeatherMapOverlay::open_pages_setup();
    editor.Load(PageLayout::OVERLAY_XCTHERM);
    RefreshPageRows();
  });
}

void
XCThermWidget::Unprepare() noexcept
{
  /* closing the tab ends its own run; nothing of it reaches the tab
     afterwards */
  if (job != nullptr)
    if (auto *glue = XCThermDownloadGlue::Get(); glue != nullptr &&
        glue->GetJob() == job)
      glue->Stop();
  job.reset();
  poll_timer.Cancel();
  if (prepared == this)
    prepared = nullptr;
  RowFormWidget::Unprepare();
}

void
XCThermWidget::Show(const PixelRect &rc)
{
  try {
    XCTherm::PrepareWhenIdle(GetSettings());
    RefreshStatusFromCache();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "xctherm: cache status failed");
  }

  FillLayers();
  auto &span = static_cast<DataFieldEnum &>(GetDataField(SPAN));
  span.SetValue(GetSettings().span);
  /* the span is not stored: a fresh start has none, and the row shows
     its first entry, which the pilot could not choose then; Update
     fetches what the row shows */
  if (span.GetValue() != GetSettings().span)
    GetSettings().span = span.GetValue();
  GetControl(SPAN).RefreshDisplay();
  RefreshStatus();
  UpdateButtons();
  editor.Load(PageLayout::OVERLAY_XCTHERM);
  RefreshPageRows();

  RowFormWidget::Show(rc);
}

void
XCThermWidget::FillLayers()
{
  auto &df = static_cast<DataFieldEnum &>(GetDataField(LAYER));
  df.ClearChoices();
  const auto layers = XCTherm::GetModel(CurrentModelIndex()).layers;
  for (unsigned i = 0; i < layers.size(); ++i)
    df.AddChoice(i, TranslateText(layers[i].label));
  if (selected >= layers.size())
    selected = 0;
  df.SetValue(selected);
  GetControl(LAYER).RefreshDisplay();
}

void
XCThermWidget::OnModified(DataField &df) noexcept
{
  if (&df == &GetDataField(LAYER)) {
    const unsigned value = static_cast<DataFieldEnum &>(df).GetValue();
    if (value != unsigned(-1))
      selected = value;
    RefreshStatus();
  } else if (&df == &GetDataField(SPAN)) {
    auto &s = GetSettings();
    s.span = static_cast<DataFieldEnum &>(df).GetValue();
    Profile::SetInteger("XCThermModel", int(s.model));
    Profile::SetInteger("XCThermParameter", int(s.parameter));
    Profile::SetInteger("XCThermWaveHeight", int(s.wave_height));
    Profile::SetInteger("XCThermVerticalWindAGL", int(s.vertical_wind_agl));
    RefreshStatus();
  }
}

void
XCThermWidget::UpdateButtons() noexcept
{
  const bool running = IsRunning();
  if (update_button != nullptr) {
    update_button->SetCaption(running ? TranslateText("Stop")
                              : TranslateText("Update"));
    update_button->SetEnabled(true);
  }
  if (delete_button != nullptr)
    delete_button->SetEnabled(!running);
  SetRowEnabled(LAYER, !running);
  SetRowEnabled(SPAN, !running);
}

void
XCThermWidget::RefreshStatusFromCache()
{
  auto &api = GetAPI();
  api.EnsureCacheDirectory();
  const unsigned model = CurrentModelIndex();
  const auto layers = XCTherm::GetModel(model).layers;
  for (unsigned i = 0; i < layers.size() && i < LAYERS; ++i) {
    auto &status = GetStatus(model, i);
    if (status.state != XCThermLayerStatus::NOT_DOWNLOADED)
      continue;
    const auto stats = api.GetCacheStats(layers[i].parameter);
    if (stats.hours.empty())
      continue;
    status = {};
    status.state = XCThermLayerStatus::DONE;
    status.slices = int(stats.hours.size());
    status.ahead = int(stats.ahead);
    status.issued = FormatIssued(stats.newest_run_date, stats.newest_run_hour);
    if (stats.newest_download > 0)
      status.finished_at = FormatLocalTime(std::time_t(stats.newest_download));
  }
}

std::string
XCThermWidget::FormatStatus() const
{
  const auto *status = GetSelectedStatus();
  if (status == nullptr)
    return TranslateText("None");

  const auto &s = *status;
  const unsigned span = GetSettings().span;
  StaticString<200> text;
  switch (s.state) {
  case XCThermLayerStatus::RUNNING:
    if (s.countdown != 0)
      text.Format(TranslateText("Slot %u: reconnect in %us (try #%u)"),
                  unsigned(s.slot), unsigned(s.countdown),
                  unsigned(s.attempt + 1));
    else if (s.expected != 0)
      text.Format(TranslateText("Slot %u/%u: %.2f / %.2f MB"),
                  unsigned(s.slot), unsigned(s.slots), s.received / MIB,
                  s.expected / MIB);
    else if (s.received == 0 && s.slots != 0)
      text.Format(TranslateText("Slot %u/%u: connecting..."),
                  unsigned(s.slot), unsigned(s.slots));
    else if (s.received == 0)
      text = TranslateText("Connecting...");
    else
      text.Format(TranslateText("Slot %u/%u: %.2f MB"), unsigned(s.slot),
                  unsigned(s.slots), s.received / MIB);
    break;

  case XCThermLayerStatus::DONE:
    if (s.fresh != 0)
      text.Format(TranslateText("%u/%uh (%u new) | Issued %s | %.2f MB wire %.1f MB/s | %s"),
                  unsigned(s.ahead), span, unsigned(s.fresh),
                  s.issued.c_str(), s.mb_wire, s.mb_per_second,
                  s.finished_at.c_str());
    else
      text.Format(TranslateText("%u/%uh | Issued %s | %s"), unsigned(s.ahead),
                  span, s.issued.c_str(), s.finished_at.c_str());
    break;

  case XCThermLayerStatus::FAILED:
    text = TranslateText("Download failed");
    break;

  case XCThermLayerStatus::CANCELLED:
    text = TranslateTextInContext("Status", "Cancelled");
    break;

  default:
    text = TranslateText("Not downloaded");
  }
  return text.c_str();
}

void
XCThermWidget::RefreshStatus() noexcept
{
  const std::string text = FormatStatus();
  SetText(STATUS, text.c_str());
}

void
XCThermWidget::RefreshPageRows() noexcept
{
  char text[64];
  XCTherm::FormatPageTimeRow(editor.edited, text);
  SetSingleChoiceRow(&GetControl(TIME), text, true);
  XCTherm::FormatPageLayerRow(editor.edited, text);
  SetSingleChoiceRow(&GetControl(ALTITUDE), text, true);
  editor.UpdateButtonStates(apply_button, add_page_button);
}

void
XCThermWidget::OnTimeClicked()
{
  if (XCTherm::PickPageTime(editor.edited))
    RefreshPageRows();
}

void
XCThermWidget::OnAltitudeClicked()
{
  if (XCTherm::PickPageLayer(editor.edited, false) == 1)
    RefreshPageRows();
}

void
XCThermWidget::StartDownload()
{
  auto *glue = XCThermDownloadGlue::Get();

  if (IsRunning()) {
    if (glue != nullptr && glue->GetJob() == job)
      glue->Cancel();
    else
      job->cancelled = true;
    return;
  }

  auto &settings = GetSettings();
  if (settings.span == 0)
    return;

  const unsigned model = CurrentModelIndex();
  const auto layers = XCTherm::GetModel(model).layers;
  if (selected >= layers.size()) {
    show_message_box(TranslateText("No layer selected."), "XC Therm", MB_OK);
    return;
  }

  try {
    XCTherm::PrepareWhenIdle(settings);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "xctherm: set-up failed");
  }

  auto started = XCTherm::StartLayerDownload(settings, int(selected),
    [this](std::shared_ptr<XCThermDownloadJob> finished) {
      OnDownloadFinished(std::move(finished));
    }, PresentUtcHour());

  if (!started) {
    if (glue == nullptr)
      show_message_box(TranslateText("Network is not available."), "XC Therm",
                     MB_OK);
    /* missing credentials, a failed login, a busy glue: the log has it */
    return;
  }

  job = std::move(started);
  auto &status = GetStatus(model, selected);
  status.state = XCThermLayerStatus::RUNNING;
  status.slot = 0;
  status.slots = int(job->GetSlotCount());
  status.received = status.expected = 0;
  status.attempt = status.countdown = 0;
  UpdateButtons();
  RefreshStatus();
  poll_timer.Schedule(200ms);
}

void
XCThermWidget::OnPoll() noexcept
{
  if (job == nullptr)
    return;
  auto &status = GetStatus(job->model, unsigned(job->layer));
  status.slot = int(job->slot.load());
  status.slots = int(job->GetSlotCount());
  status.received = job->position.load();
  status.expected = job->total.load();
  status.attempt = int(job->attempt.load());
  status.countdown = int(job->countdown.load());
  RefreshStatus();
}

void
XCThermWidget::OnDownloadFinished(std::shared_ptr<XCThermDownloadJob> finished)
{
  poll_timer.Cancel();
  if (job == finished)
    job.reset();
  if (finished == nullptr)
    return;

  auto &api = GetAPI();
  auto &status = GetStatus(finished->model, unsigned(finished->layer));
  const unsigned present = finished->present.load();
  const unsigned downloaded = finished->downloaded.load();
  const bool cancelled = finished->cancelled.load();

  status.slot = status.slots = 0;
  status.received = status.expected = 0;
  status.attempt = status.countdown = 0;

  if (present == 0) {
    status.mb_wire = 0;
    status.state = cancelled ? XCThermLayerStatus::CANCELLED
      : XCThermLayerStatus::FAILED;
    UpdateButtons();
    RefreshStatus();
    if (cancelled)
      return;
    if (finished->no_parameters)
      show_message_box(TranslateText("Forecast index has no XC Therm parameters."),
                     "XC Therm", MB_OK);
    else if (finished->error)
      show_message_box(GetFullMessage(finished->error).c_str(), "XC Therm",
                     MB_OK);
    else
      show_message_box(TranslateText("Forecast download failed.\nKeeping previous data."),
                     "XC Therm", MB_OK);
    return;
  }

  XCTherm::OnJobFinished(finished);

  std::string run_date, run_hour;
  {
    const std::lock_guard lock{finished->lock};
    run_date = finished->newest_run_date;
    run_hour = finished->newest_run_hour;
  }

  const double seconds = std::chrono::duration<double>(
    finished->finished - finished->started).count();
  status.state = XCThermLayerStatus::DONE;
  status.slices = int(present);
  status.fresh = int(downloaded);
  status.mb_wire = double(finished->wire_bytes.load()) / MIB;
  status.mb_per_second = seconds > 0 ? status.mb_wire / seconds : 0;
  status.ahead = int(api.GetCacheStats(finished->parameter).ahead);
  status.issued = FormatIssued(run_date, run_hour);
  status.finished_at = FormatLocalTime(std::time(nullptr));

  if (downloaded > 0) {
    const unsigned swept =
      api.SweepStaleRuns(finished->parameter, unsigned(PresentUtcHour()));
    if (swept > 0)
      LogFormat("xctherm: stale-run sweep dropped {} entries for {}", swept,
                finished->parameter);
  }

  UpdateButtons();
  RefreshStatus();
  RefreshPageRows();
  if (downloaded > 0)
    WeatherMapOverlay::update_current_page();

  if (finished->error && !cancelled) {
    show_message_box(GetFullMessage(finished->error).c_str(), "XC Therm", MB_OK);
  } else if (!cancelled && finished->some_unavailable) {
    /* of the slots asked for: the run asks for more hours than the
       span (the hour before and the present one) */
    StaticString<256> text;
    text.Format(TranslateText("Got %u of %u hourly slices (%u newly downloaded).\nSome slots were unavailable."),
                present, finished->GetSlotCount(), downloaded);
    show_message_box(text.c_str(), "XC Therm", MB_OK);
  }
}

void
XCThermWidget::Delete()
{
  if (IsRunning())
    return;

  const unsigned model = CurrentModelIndex();
  const auto layers = XCTherm::GetModel(model).layers;
  if (selected >= layers.size()) {
    show_message_box(TranslateText("No layer selected."), "XC Therm", MB_OK);
    return;
  }

  const auto &layer = layers[selected];
  try {
    GetAPI().DeleteParameter(layer.parameter);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "xctherm: delete failed");
  }
  GetStatus(model, selected) = {};

  /* the layer that the map shows */
  const auto &vs = XCTherm::GetViewState();
  const int shown = vs.set ? vs.layer
    : XCTherm::FindSettingsLayer(GetSettings());
  if (shown == int(selected))
    XCTherm::DeactivateOverlay();

  RefreshStatus();
  RefreshPageRows();
  WeatherMapOverlay::update_current_page();
}

std::unique_ptr<Widget>
CreateXCThermWidget()
{
  return std::make_unique<XCThermWidget>(UIGlobals::GetDialogLook());
}
