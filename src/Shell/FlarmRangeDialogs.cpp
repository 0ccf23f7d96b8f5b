#include "FlarmRangeDialogs.hpp"
#include "DeviceDriver/FLARM/FlarmDevice.hpp"
#include "DeviceDriver/FLARM/FlarmSetup.hpp"
#include "Device/FLARM/FlarmRangeFile.hpp"
#include "GlideComputer/FLARM/FlarmRangeComputer.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Device/Job/DeviceJobs.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Foundation/Formatter/TimeFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <fmt/format.h>

#include <mutex>

namespace {

constexpr unsigned RELIABLE_COUNT = 50;
constexpr unsigned UNLIMITED_RANGE = 65535;

std::string
IsoDate(std::int64_t t)
{
  const BrokenDateTime d = BrokenDateTime::FromUnixTime(t);
  return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day);
}

/** Cut at 63 bytes on a whole character, as the rows hold them. */
std::string
RowText(std::string text)
{
  if (text.size() > 63) {
    std::size_t n = 63;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80)
      --n;
    text.resize(n);
  }
  return text;
}

/** The rows and plot both dialogs share, after their own first rows. */
class FlarmRangeForm : public RowFormWidget {
protected:
  FlarmRangePlot *plot = nullptr;
  unsigned first_shared_row = 0;
  std::optional<unsigned> range_setting;

  enum Shared : unsigned { DATA_POINTS, PERIOD, SHORT_SECTORS, RANGE_SETTING };

public:
  using RowFormWidget::RowFormWidget;

  FlarmRangePlot *GetPlot() const noexcept { return plot; }

protected:
  void AddSharedRows(const char *data_points_help, const char *short_help) {
    first_shared_row = GetRowCount();
    AddReadOnly(TranslateText("Data points"), data_points_help, "");
    AddReadOnly(TranslateText("Period"), nullptr, "");
    AddReadOnly(TranslateText("Below minimum range"), short_help, "");
    AddReadOnly(TranslateText("Range setting"),
                TranslateText("The FLARM reports no aircraft beyond this distance.  The plot shows it as a dashed circle when it is within the plotted range."),
                "");

    auto window = std::make_unique<FlarmRangePlot>(
      MakeFlarmRangePlotLook(GetLook()));
    WindowStyle style;
    style.Hide();
    window->Create(&GetPanel(), {0, 0, 100, 100}, style);
    plot = window.get();
    AddRemaining(std::move(window));
  }

  void ShowShared(std::optional<unsigned> data_points, const std::string &period,
                  FlarmPlotSectors &&sectors) {
    SetText(first_shared_row + DATA_POINTS,
            data_points ? fmt::format("{}", *data_points).c_str() : "");
    SetText(first_shared_row + PERIOD, RowText(period).c_str());
    SetText(first_shared_row + SHORT_SECTORS,
            FormatShortSectors(sectors).c_str());
    SetText(first_shared_row + RANGE_SETTING,
            RowText(FormatFlarmRangeSetting(range_setting)).c_str());
    plot->SetRangeSetting(range_setting);
    plot->SetSectors(std::move(sectors));
  }
};

class FlarmRangeWidget final : public FlarmRangeForm,
                               private DataFieldListener {
  FlarmDevice &device;
  FlarmRangeStatistics stats;

public:
  FlarmRangeWidget(const DialogLook &look, FlarmDevice &_device)
    :FlarmRangeForm(look), device(_device) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    static constexpr StaticEnumChoice antennas[] = {
      {0, N_("A")}, {1, N_("B")}, {0, nullptr},
    };
    AddEnum(TranslateText("Antenna"),
            TranslateText("The FLARM keeps the statistics for each of its two radio channels."),
            antennas, 0, this);
    AddSharedRows(nullptr,
                  TranslateText("Measured sectors of this channel whose mean range is shorter than FLARM's minimum: 2 nm ahead, 1 nm to the sides and behind.  Check the antenna installation."));
    Load();
  }

  void Load() {
    PopupOperationEnvironment env;
    const FlarmRangeRefresh r = RefreshFlarmRangeStatistics(device, stats, env);
    range_setting = r.configured_range;
    UpdateRows();
  }

  void OnReset() {
    PopupOperationEnvironment env;
    FlarmRangeRefresh r;
    if (ResetFlarmRangeStatistics(device, stats, r, env)) {
      range_setting = r.configured_range;
      UpdateRows();
    }
  }

  void UpdateRows() {
    const unsigned antenna = GetValueEnum(0);
    std::optional<std::int64_t> start, end;
    if (stats.time_span[0])
      start = stats.time_span[0]->count();
    if (stats.time_span[1])
      end = stats.time_span[1]->count();
    ShowShared(stats.stats, FormatFlarmRangePeriod(start, end),
               MakeStatisticsSectors(stats, antenna));
  }

private:
  void OnModified(DataField &) noexcept override {
    UpdateRows();
  }
};

class RequestRange final : public Job {
  FlarmDevice &device;

public:
  explicit RequestRange(FlarmDevice &_device) noexcept :device(_device) {}

  void Run(OperationEnvironment &env) override {
    device.RequestSettings({"RANGE"}, env);
  }
};

class FlarmRangeEstimateWidget final : public FlarmRangeForm {
  FlarmDevice &device;
  FlarmRangeComputer &computer;

public:
  FlarmRangeEstimateWidget(const DialogLook &look, FlarmDevice &_device,
                           FlarmRangeComputer &_computer)
    :FlarmRangeForm(look), device(_device), computer(_computer) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddSharedRows(TranslateText("Contacts with other FLARM aircraft in flight, counted once in every sector they passed, with the largest distance they were received at there.  The sector shows the mean of the larger half of these distances, the line across it the largest one."),
                  TranslateText("Measured sectors whose estimated range is shorter than FLARM's minimum: 2 nm ahead, 1 nm to the sides and behind.  Check the antenna installation."));

    try {
      /* as a job: a silent FLARM must not freeze the screen */
      RequestRange job{device};
      RunJobDialog(TranslateText("FLARM range estimate"), job, true);
    } catch (...) {
      /* the estimate shows without the setting */
    }
    if (const auto value = device.GetSetting("RANGE")) {
      unsigned n = 0;
      std::size_t digits = 0;
      for (const char c : *value) {
        if (c < '0' || c > '9' || n > 100000000)
          break;
        n = n * 10 + unsigned(c - '0');
        ++digits;
      }
      if (digits > 0)
        range_setting = n;
    }
    UpdateRows();
  }

  void UpdateRows() {
    auto estimate = std::make_unique<FlarmRangeEstimate>();
    {
      FlarmRangeStore &store = computer.GetStore();
      const std::lock_guard lock{store.mutex};
      *estimate = store.estimate;
    }
    const unsigned total = TotalContacts(*estimate);
    std::optional<std::int64_t> start, end;
    if (estimate->period_start)
      start = estimate->period_start->time_since_epoch().count();
    if (estimate->period_end)
      end = estimate->period_end->time_since_epoch().count();
    ShowShared(total != 0 ? std::optional<unsigned>(total) : std::nullopt,
               FormatFlarmRangePeriod(start, end),
               MakeEstimateSectors(*estimate));
  }

  void OnReset() {
    if (ShowMessageBox(TranslateText("Reset the range estimate? Do this after a change to the antenna; Zeplor then collects it anew."),
                       TranslateText("FLARM range estimate"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    ResetFlarmRangeEstimate(computer);
    UpdateRows();
  }
};

template<typename W>
void
RunRangeDialog(const char *caption, std::unique_ptr<W> widget)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  W &w = *widget;
  WidgetDialog dialog(WidgetDialog::Full{}, *main, UIGlobals::GetDialogLook(),
                      caption, std::move(widget));
  dialog.AddButton(TranslateText("Reset"), [&w]{ w.OnReset(); });
  dialog.AddButton(TranslateText("Close"), UI::ModalForm::RESULT_CANCEL);
  dialog.ShowModal();
}

} // namespace

std::string
FormatFlarmRangePeriod(std::optional<std::int64_t> start,
                       std::optional<std::int64_t> end)
{
  if (!start || !end)
    return {};
  return IsoDate(*start) + " – " + IsoDate(*end);
}

std::string
FormatFlarmRangeSetting(std::optional<unsigned> metres)
{
  if (!metres)
    return {};
  if (*metres >= UNLIMITED_RANGE)
    return TranslateText("Unlimited");
  char buffer[32];
  FormatUserDistanceSmart(*metres, buffer);
  return buffer;
}

FlarmPlotSectors
MakeStatisticsSectors(const FlarmRangeStatistics &stats, unsigned antenna)
{
  const FlarmRangeStatistics::Antenna &a = antenna == 0 ? stats.a : stats.b;
  FlarmPlotSectors sectors(a.rftop.size());
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    if (a.rftop[i])
      sectors[i].range = *a.rftop[i];
    sectors[i].reliable = i < a.rfcnt.size() && a.rfcnt[i] &&
      *a.rfcnt[i] >= RELIABLE_COUNT;
  }
  return sectors;
}

FlarmPlotSectors
MakeEstimateSectors(const FlarmRangeEstimate &estimate)
{
  FlarmPlotSectors sectors(estimate.sectors.size());
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    const FlarmRangeSector &s = estimate.sectors[i];
    if (const auto r = EstimatedRange(s))
      sectors[i].range = *r;
    sectors[i].reliable = s.total >= RELIABLE_COUNT;
    if (s.total != 0)
      sectors[i].largest = s.max_range;
  }
  return sectors;
}

unsigned
TotalContacts(const FlarmRangeEstimate &estimate) noexcept
{
  unsigned total = 0;
  for (const FlarmRangeSector &s : estimate.sectors)
    total += s.total;
  return total;
}

void
ResetFlarmRangeEstimate(FlarmRangeComputer &computer) noexcept
{
  FlarmRangeStore &store = computer.GetStore();
  {
    const std::lock_guard lock{store.mutex};
    store.estimate.Clear();
    store.changed = true;
  }
  SaveFlarmRangeEstimate(store);
}

FlarmRangePlotLook
MakeFlarmRangePlotLook(const DialogLook &look) noexcept
{
  FlarmRangePlotLook l;
  l.background = look.background_color;
  l.text = look.text_color;
  l.font = &look.small_font;
  return l;
}

void
FlarmRangeStatisticsDialog(FlarmDevice &device)
{
  RunRangeDialog(TranslateText("FLARM range"),
                 std::make_unique<FlarmRangeWidget>(UIGlobals::GetDialogLook(),
                                                    device));
}

void
FlarmRangeEstimateDialog(FlarmDevice &device, FlarmRangeComputer &computer)
{
  RunRangeDialog(TranslateText("FLARM range estimate"),
                 std::make_unique<FlarmRangeEstimateWidget>(
                   UIGlobals::GetDialogLook(), device, computer));
}
