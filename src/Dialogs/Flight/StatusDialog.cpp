#include "StatusDialog.hpp"
#include "FlightSettingActions.hpp"
#include "FlightData/FlyingState.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Foundation/Formatter/TimeFormatter.hpp"
#include "Foundation/Time/SunEphemeris.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/StartPoint.hpp"
#include "NetClient/ConnectionState.hpp"
#include "GlideComputer/RateLimitedBlackboardListener.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Look/IconLook.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "RecordingLogger/Logger.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainTimer.hpp"
#include "Toolkit/Controls/OpenWithShell.hpp"
#include "Foundation/Formatter/AngleFormatter.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <fmt/format.h>
#include <string>

const char *
GetGPSLockText(const NMEAInfo &basic) noexcept
{
  if (!basic.alive)
    return N_("Disconnected");
  if (basic.location_available)
    return basic.gps_altitude_available ? N_("3D fix") : N_("2D fix");
  return N_("Fix invalid");
}

std::string
FormatStatusCaption(const char *status, const char *title)
{
  char buffer[128];
  const int n = snprintf(buffer, sizeof(buffer), "%s: %s", status, title);
  if (n >= int(sizeof(buffer)))
    CropIncompleteUTF8(buffer);
  return buffer;
}

void
UpdateStatusCaption(WndForm &form, const TabWidget &pager)
{
  const unsigned i = pager.GetCurrentIndex();
  const TabDisplay &display = pager.GetDisplay();
  const std::string title = i < display.GetTabCount()
    ? display.GetTabCaption(i) : std::string{};
  form.SetCaption(FormatStatusCaption(TranslateText("Status"), title.c_str()));
}

std::optional<double>
GetAATRangePercent(double d, double dmin, double dmax) noexcept
{
  if (!(d >= 0) || !(dmax > dmin))
    return std::nullopt;
  return ((d - dmin) * 2 / (dmax - dmin) - 1) * 100;
}

namespace {

/**
 * The UTC date and time of fix time @p t: a time later than the current
 * fix is one of a clock that started again at midnight, so it lies a
 * day (or more) before.
 */
BrokenDateTime
DateTimeAt(const NMEAInfo &basic, double t) noexcept
{
  double delta = t - basic.time;
  if (delta > 0)
    delta -= 86400 * std::ceil(delta / 86400);
  return basic.date_time_utc + std::chrono::seconds(std::lround(delta));
}

} // namespace

std::optional<std::chrono::seconds>
GetStatusFlightTime(const FlyingState &flight, const NMEAInfo &basic) noexcept
{
  if (!(flight.flight_time > 0))
    return std::nullopt;

  if (flight.takeoff_time < 0 || flight.landing_time < 0)
    return std::chrono::seconds(std::lround(flight.flight_time));

  if (basic.time_available && basic.date_time_utc.IsPlausible()) {
    const BrokenDateTime takeoff = DateTimeAt(basic, flight.takeoff_time);
    const BrokenDateTime landing = DateTimeAt(basic, flight.landing_time);
    if (takeoff.IsPlausible() && landing.IsPlausible())
      return std::chrono::duration_cast<std::chrono::seconds>(
        landing.ToUnixTime() - takeoff.ToUnixTime());
  }

  /* whole minutes of the day; a landing after midnight on a clock that
     started again counts into the next day */
  long minutes = long(flight.landing_time) / 60 - long(flight.takeoff_time) / 60;
  if (minutes < 0)
    minutes += 24 * 60;
  return std::chrono::seconds(minutes * 60);
}

namespace {

/** The page shown last, for the next opening. */
unsigned status_page = 0;

ProtectedTaskManager *
GetTaskManager() noexcept
{
  return backend_components != nullptr
    ? backend_components->protected_task_manager.get()
    : nullptr;
}

/* asks for a rate-limited refresh of its page while that is shown */
class RefreshListener final : public NullBlackboardListener {
  std::function<void()> refresh;

public:
  explicit RefreshListener(std::function<void()> _refresh) noexcept
    :refresh(std::move(_refresh)) {}

  void OnGPSUpdate(const MoreData &) override { refresh(); }
  void OnCalculatedUpdate(const MoreData &, const DerivedInfo &) override {
    refresh();
  }
};

class StatusPanel : public RowFormWidget {
public:
  StatusPanel() noexcept :RowFormWidget(UIGlobals::GetDialogLook()) {}

  virtual void Refresh() noexcept = 0;

  void Show(const PixelRect &rc) override {
    Refresh();
    RowFormWidget::Show(rc);
  }
};

/* a page that follows new data while shown, at most once per period */
class RefreshingStatusPanel : public StatusPanel {
  const UI::Duration period;
  RefreshListener listener{[this]{ Refresh(); }};
  std::optional<RateLimitedBlackboardListener> limiter;

public:
  explicit RefreshingStatusPanel(UI::Duration _period) noexcept
    :period(_period) {}

  void Show(const PixelRect &rc) override {
    StatusPanel::Show(rc);
    limiter.emplace(listener, period, std::chrono::milliseconds(500));
    GetUIBlackboard().AddListener(*limiter);
  }

  void Hide() noexcept override {
    if (limiter) {
      GetUIBlackboard().RemoveListener(*limiter);
      limiter.reset();
    }
    StatusPanel::Hide();
  }
};

class FlightStatusPanel final : public StatusPanel {
  WaypointPtr nearest;
  Button *share = nullptr;

public:
  explicit FlightStatusPanel(WaypointPtr _nearest) noexcept
    :nearest(std::move(_nearest)) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddReadOnly(TranslateText("Location"));
    AddReadOnly(TranslateText("Altitude"));
    AddReadOnly(TranslateText("Max. height gain"));
    AddReadOnly(TranslateText("Near"));
    AddReadOnly(TranslateText("Bearing"));
    AddReadOnly(TranslateText("Distance"));
    share = AddButton(TranslateText("Share location"), []{
      const MoreData &basic = GetUIBlackboard().Basic();
      if (basic.location_available)
        OpenWithShell(fmt::format("geo:{:.6f},{:.6f}",
                                  basic.location.latitude.Degrees(),
                                  basic.location.longitude.Degrees()));
    });
  }

  void Refresh() noexcept override {
    const MoreData &basic = GetUIBlackboard().Basic();
    const DerivedInfo &calculated = GetUIBlackboard().Calculated();
    char buffer[32];

    if (basic.location_available)
      SetText(0, FormatUserGeoPoint(basic.location, buffer, sizeof(buffer)));
    else
      ClearText(0);

    if (basic.gps_altitude_available) {
      FormatUserAltitude(basic.gps_altitude, buffer);
      SetText(1, buffer);
    } else
      ClearText(1);

    FormatUserAltitude(calculated.circling.max_height_gain, buffer);
    SetText(2, buffer);

    if (nearest != nullptr && basic.location_available) {
      SetText(3, nearest->name.c_str());
      FormatBearing(buffer, sizeof(buffer),
                    basic.location.Bearing(nearest->location));
      SetText(4, buffer);
      FormatUserDistanceSmart(basic.location.Distance(nearest->location),
                              buffer);
      SetText(5, buffer);
    } else {
      SetText(3, "-");
      SetText(4, "-");
      SetText(5, "-");
    }

    if (share != nullptr)
      share->SetEnabled(bool(basic.location_available));
  }
};

class SystemStatusPanel final : public RefreshingStatusPanel {
public:
  /* new GPS data refresh at most every 2 s */
  SystemStatusPanel() noexcept :RefreshingStatusPanel(std::chrono::seconds(2)) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddReadOnly(TranslateText("GPS lock"));
    AddReadOnly(TranslateText("Satellites in view"));
    AddReadOnly(TranslateText("Variometer"));
    AddReadOnly("FLARM");
    AddReadOnly(TranslateText("Logger"));
    AddReadOnly(TranslateText("Supply voltage"));
    AddReadOnly(TranslateText("Network"));
  }

  void Refresh() noexcept override {
    const MoreData &basic = GetUIBlackboard().Basic();
    char buffer[80];

    SetText(0, TranslateText(GetGPSLockText(basic)));

    if (!basic.alive)
      ClearText(1);
    else if (basic.gps.satellites_used_available) {
      snprintf(buffer, sizeof(buffer), "%d", basic.gps.satellites_used);
      SetText(1, buffer);
    } else
      SetText(1, TranslateText("Unknown"));

    if (basic.netto_vario_available)
      SetText(2, TranslateText("Netto"));
    else if (basic.total_energy_vario_available)
      SetText(2, TranslateTextInContext("Status", "Total energy"));
    else if (basic.noncomp_vario_available)
      SetText(2, TranslateTextInContext("Status", "Uncompensated"));
    else
      SetText(2, TranslateText("Disconnected"));

    std::string flarm = basic.flarm.status.available ? TranslateText("Connected")
                         : TranslateText("Disconnected");
    if (basic.flarm.version.available &&
        !basic.flarm.version.software.empty()) {
      flarm += " (fw ";
      for (char c : std::string_view(basic.flarm.version.software.c_str()))
        if ((unsigned char)c < 0x80)
          flarm += c;
      flarm += ")";
    }
    if (flarm.size() > 79) {
      flarm.resize(79);
      flarm.resize(CropIncompleteUTF8(flarm.data()) - flarm.data());
    }
    SetText(3, flarm.c_str());

    const bool logging = backend_components != nullptr &&
      backend_components->igc_logger != nullptr &&
      backend_components->igc_logger->IsLoggerActive();
    SetText(4, logging ? TranslateText("On") : TranslateText("Off"));

    std::string supply;
    const PowerInfo power = GetRealPowerSource().Read();
    if (power.percent != 255) {
      snprintf(buffer, sizeof(buffer), "%u %% ", power.percent);
      supply += buffer;
    }
    if (basic.voltage_available) {
      snprintf(buffer, sizeof(buffer), "%.1f V", basic.voltage);
      supply += buffer;
    } else if (basic.battery_level_available) {
      snprintf(buffer, sizeof(buffer), "%.0f%%", basic.battery_level);
      supply += buffer;
    }
    if (supply.size() > 79)
      supply.resize(79);
    SetText(5, supply.c_str());

    SetText(6, TranslateText(ToString(GetInternetConnectionState())));
  }
};

enum TaskRow : unsigned {
  ASSIGNED_TIME, ESTIMATED_TIME, REMAINING_TIME, TASK_DISTANCE,
  REMAINING_DISTANCE, SPEED_ESTIMATED, SPEED_AVERAGE, SET_MC, AAT_RANGE,
  SPEED_REMAINING, ACHIEVED_MC, ACHIEVED_SPEED, CRUISE_EFFICIENCY,
};

class TaskStatusPanel final : public RefreshingStatusPanel, DataFieldListener {
public:
  /* new calculated data refresh at most every second */
  TaskStatusPanel() noexcept :RefreshingStatusPanel(std::chrono::seconds(1)) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddReadOnly(TranslateText("Assigned task time"));
    AddReadOnly(TranslateText("Estimated task time"));
    AddReadOnly(TranslateText("Remaining time"));
    AddReadOnly(TranslateText("Task distance"));
    AddReadOnly(TranslateText("Remaining distance"));
    AddReadOnly(TranslateText("Speed estimated"));
    AddReadOnly(TranslateText("Speed average"));

    const Unit vs = Units::GetUserVerticalSpeedUnit();
    AddFloat(TranslateText("Set MacCready"),
             TranslateText("Adjusts MC value used in the calculator. Use this to determine the effect on estimated task time due to changes in conditions. This value will not affect the main computer's setting if the dialog is exited with the Cancel button."),
             "%.1f %s", "%.1f", 0, Units::ToUserUnit(5, vs),
             GetUserVerticalSpeedStep(), false, 0, this);
    Float(SET_MC).SetUnits(Units::GetUnitName(vs));

    AddReadOnlyFloat(TranslateText("AAT range"),
                     /* xgettext:no-c-format */ TranslateText("For AAT tasks, this value tells you how far based on the targets of your task you will fly relative to the minimum and maximum possible tasks. -100% indicates the minimum AAT distance. 0% is the nominal AAT distance. +100% is the maximum AAT distance."),
                     "%.0f %%", 0);
    AddReadOnlyFloat(TranslateText("Speed remaining"), nullptr, "%.0f %s",
                     UnitGroup::TASK_SPEED, 0);
    AddReadOnlyFloat(TranslateText("Achieved MacCready"), nullptr, "%.1f %s",
                     UnitGroup::VERTICAL_SPEED, 0);
    AddReadOnlyFloat(TranslateText("Achieved speed"), nullptr, "%.0f %s",
                     UnitGroup::TASK_SPEED, 0);
    AddReadOnlyFloat(TranslateText("Cruise efficiency"),
                     TranslateText("Efficiency of cruise. 100 indicates perfect MacCready performance; greater than 100 indicates better than MacCready performance is achieved through flying in streets. Less than 100 is appropriate if you fly considerably off-track. This value estimates your cruise efficiency according to the current flight history with the set MC value. Calculation begins after task is started."),
                     "%.0f %%", 0);
  }

  void Refresh() noexcept override;

private:
  DataFieldFloat &Float(unsigned i) const noexcept {
    return static_cast<DataFieldFloat &>(GetDataField(i));
  }

  void SetTime(unsigned i, bool valid, double seconds) noexcept {
    if (!valid) {
      ClearText(i);
      return;
    }
    char buffer[32];
    FormatTimeHHMM(buffer, std::chrono::seconds(std::lround(seconds)));
    SetText(i, buffer);
  }

  void SetDistance(unsigned i, bool valid, double metres) noexcept {
    if (!valid) {
      ClearText(i);
      return;
    }
    char buffer[32];
    FormatUserDistanceSmart(metres, buffer);
    SetText(i, buffer);
  }

  void SetTaskSpeed(unsigned i, bool valid, double speed) noexcept {
    if (!valid) {
      ClearText(i);
      return;
    }
    char buffer[32];
    FormatUserTaskSpeed(speed, buffer);
    SetText(i, buffer);
  }

  void SetFloat(unsigned i, bool valid, double value) noexcept {
    if (valid)
      LoadValue(i, value);
    else
      ClearText(i);
  }

  void SetFloat(unsigned i, bool valid, double value,
                UnitGroup group) noexcept {
    if (valid)
      LoadValue(i, value, group);
    else
      ClearText(i);
  }

  void OnModified(DataField &df) noexcept override {
    if (&df != &GetDataField(SET_MC))
      return;
    FlightSettingActions::SetMacCready(
      GetComputerSettings(),
      Units::ToSysUnit(GetValueFloat(SET_MC),
                       Units::GetUserVerticalSpeedUnit()), true);
  }
};

void
TaskStatusPanel::Refresh() noexcept
{
  ProtectedTaskManager *task_manager = GetTaskManager();
  if (task_manager == nullptr)
    return;

  bool aat;
  unsigned aat_min_time;
  {
    ProtectedTaskManager::Lease lease(*task_manager);
    const OrderedTask &task = lease->GetOrderedTask();
    aat = task.GetFactoryType() == TaskFactoryType::Aat;
    aat_min_time = task.GetOrderedTaskSettings().aat_min_time;
  }

  const TaskStats &stats = GetUIBlackboard().Calculated().ordered_task_stats;
  const TaskSegmentStats &total = stats.total;
  const bool solution = total.solution_remaining.IsOk() &&
    total.time_planned >= 0;
  const bool to_go = solution && !stats.task_finished;
  const bool started = total.time_started >= 0;

  SetRowVisible(ASSIGNED_TIME, aat);
  SetTime(ASSIGNED_TIME, aat, aat_min_time);
  SetTime(ESTIMATED_TIME, solution, total.time_planned);
  SetTime(REMAINING_TIME, to_go, total.time_remaining_now);
  SetDistance(TASK_DISTANCE, total.planned.distance >= 0,
              total.planned.distance);
  SetDistance(REMAINING_DISTANCE,
              total.remaining.distance >= 0 && !stats.task_finished,
              total.remaining.distance);
  SetTaskSpeed(SPEED_ESTIMATED, to_go, total.planned.speed);
  SetTaskSpeed(SPEED_AVERAGE, started, total.travelled.speed);

  if (!GetControl(SET_MC).HasFocus())
    LoadValue(SET_MC,
              Units::ToUserUnit(GetComputerSettings().polar.glide_polar_task.GetMC(),
                                Units::GetUserVerticalSpeedUnit()));

  const auto range = GetAATRangePercent(total.planned.distance,
                                        stats.distance_min,
                                        stats.distance_max);
  SetFloat(AAT_RANGE, range.has_value(), range.value_or(0));

  SetFloat(SPEED_REMAINING, to_go, total.remaining_effective.speed,
           UnitGroup::TASK_SPEED);
  LoadValue(ACHIEVED_MC, stats.effective_mc, UnitGroup::VERTICAL_SPEED);
  SetFloat(ACHIEVED_SPEED, started, total.travelled.speed,
           UnitGroup::TASK_SPEED);
  LoadValue(CRUISE_EFFICIENCY, stats.cruise_efficiency * 100);
}

enum RulesRow : unsigned {
  VALID_START, START_TIME, START_ALTITUDE, START_POINT, START_SPEED,
  PEV_OFFSET, FINISH_ALTITUDE, VALID_FINISH,
};

class RulesStatusPanel final : public StatusPanel {
public:
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddReadOnly(TranslateText("Valid start"));
    AddReadOnly(TranslateText("Start time"));
    AddReadOnly(TranslateText("Start alt."));
    AddReadOnly(TranslateText("Start point"));
    AddReadOnly(TranslateText("Start speed"));
    AddReadOnly(TranslateText("PEV offset at start"));
    AddReadOnly(TranslateText("Finish min. alt."));
    AddReadOnly(TranslateText("Valid finish"));
  }

  void Refresh() noexcept override {
    ProtectedTaskManager *task_manager = GetTaskManager();
    if (task_manager == nullptr)
      return;

    TaskStartStats start;
    AircraftState start_state{};
    bool finished;
    std::string start_name;
    double finish_altitude = 0;
    {
      ProtectedTaskManager::Lease lease(*task_manager);
      const OrderedTask &task = lease->GetOrderedTask();
      const TaskStats &stats = task.GetStats();
      start = stats.start;
      finished = stats.task_finished;
      if (const StartPoint *p = task.GetStartPoint())
        start_state = p->GetScoredState();
      if (task.TaskSize() > 0) {
        start_name = task.GetPoint(0)->GetWaypoint().name;
        if (start_name.size() > 79) {
          start_name.resize(79);
          start_name.resize(CropIncompleteUTF8(start_name.data()) -
                            start_name.data());
        }
        finish_altitude = task.GetPoint(task.TaskSize() - 1)->GetElevation();
      }
    }

    char buffer[64];
    const bool started = start.HasStarted();
    SetText(VALID_START, started ? TranslateText("Yes") : TranslateText("No"));

    if (started) {
      FormatLocalTimeHHMM(buffer, start.time,
                          GetComputerSettings().GetUTCOffset());
      SetText(START_TIME, buffer);
      FormatUserAltitude(start_state.altitude, buffer);
      SetText(START_ALTITUDE, buffer);
      FormatUserTaskSpeed(start_state.ground_speed, buffer);
      SetText(START_SPEED, buffer);
      if (start.has_start_window) {
        FormatTimeSpan(buffer, std::chrono::seconds(start.window_delay), 3);
        SetText(PEV_OFFSET, buffer);
      } else
        SetText(PEV_OFFSET, TranslateTextInContext("Status", "\u2014"));
    } else {
      ClearText(START_TIME);
      ClearText(START_ALTITUDE);
      ClearText(START_SPEED);
      ClearText(PEV_OFFSET);
    }

    SetText(START_POINT, start_name.c_str());
    FormatUserAltitude(finish_altitude, buffer);
    SetText(FINISH_ALTITUDE, buffer);
    SetText(VALID_FINISH, finished ? TranslateText("Yes") : TranslateText("No"));
  }
};

enum TimesRow : unsigned {
  LOCAL_TIME, UTC_TIME, UTC_DATE, FLIGHT_TIME, TAKEOFF_TIME, LANDING_TIME,
  DAYLIGHT_TIME,
};

class TimesStatusPanel final : public StatusPanel {
public:
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    AddReadOnly(TranslateText("Local time"));
    AddReadOnly(TranslateText("UTC time"));
    AddReadOnly(TranslateText("UTC date"));
    AddReadOnly(TranslateText("Flight time"));
    AddReadOnly(TranslateText("Takeoff time"));
    AddReadOnly(TranslateText("Landing time"));
    AddReadOnly(TranslateText("Daylight time"));
  }

  void Refresh() noexcept override {
    const MoreData &basic = GetUIBlackboard().Basic();
    const FlyingState &flight = GetUIBlackboard().Calculated().flight;
    const RoughTimeDelta offset = GetComputerSettings().GetUTCOffset();
    char buffer[64];

    if (basic.time_available) {
      FormatLocalTimeHHMM(buffer, basic.time, offset);
      SetText(LOCAL_TIME, buffer);
      FormatLocalTimeHHMM(buffer, basic.time, RoughTimeDelta{});
      SetText(UTC_TIME, buffer);
    } else {
      ClearText(LOCAL_TIME);
      ClearText(UTC_TIME);
    }

    const BrokenDate &date = basic.date_time_utc;
    const bool date_valid = basic.time_available && date.IsPlausible();
    if (date_valid) {
      snprintf(buffer, sizeof(buffer), "%04d-%02d-%02d", int(date.year),
               int(date.month), int(date.day));
      SetText(UTC_DATE, buffer);
    } else
      ClearText(UTC_DATE);

    if (const auto t = GetStatusFlightTime(flight, basic)) {
      FormatTimeHHMM(buffer, *t);
      SetText(FLIGHT_TIME, buffer);
    } else
      ClearText(FLIGHT_TIME);

    const auto set_clock = [&](unsigned row, double t) {
      if (t >= 0) {
        FormatLocalTimeHHMM(buffer, t, offset);
        SetText(row, buffer);
      } else
        ClearText(row);
    };
    set_clock(TAKEOFF_TIME, flight.takeoff_time);
    set_clock(LANDING_TIME, flight.landing_time);

    if (basic.location_available && date_valid) {
      const auto sun = SunEphemeris::CalcSunTimes(basic.location,
                                                  basic.date_time_utc, offset);
      if (std::isfinite(sun.time_of_sunrise) &&
          std::isfinite(sun.time_of_sunset)) {
        const auto hm = [](double hours, unsigned &h, unsigned &m) {
          h = unsigned(hours);
          m = unsigned((hours - h) * 60);
        };
        unsigned rise_h, rise_m, set_h, set_m;
        hm(sun.time_of_sunrise, rise_h, rise_m);
        hm(sun.time_of_sunset, set_h, set_m);
        snprintf(buffer, sizeof(buffer), "%02u:%02u - %02u:%02u",
                 rise_h, rise_m, set_h, set_m);
        SetText(DAYLIGHT_TIME, buffer);
      } else
        ClearText(DAYLIGHT_TIME);
    } else
      ClearText(DAYLIGHT_TIME);
  }
};

} // namespace

void
dlgStatusShowModal(int page)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  const MoreData &basic = GetUIBlackboard().Basic();
  WaypointPtr nearest;
  if (basic.location_available && data_components != nullptr &&
      data_components->waypoints != nullptr)
    nearest = data_components->waypoints->GetNearest(basic.location, 100000);

  WidgetDialog *dialog_ptr = nullptr;
  auto tabs_widget = std::make_unique<TabWidget>(
    TabWidget::Orientation::AUTO,
    std::make_unique<ButtonWidget>(UIGlobals::GetDialogLook().button,
                                   TranslateText("Close"),
                                   [&dialog_ptr]{
                                     if (dialog_ptr != nullptr)
                                       dialog_ptr->SetModalResult(2);
                                   }));
  TabWidget &tabs = *tabs_widget;
  const bool icons = UIGlobals::GetDialogSettings().tab_style == 1;
  const IconLook &icon = GetIconLook();
  tabs.AddTab(std::make_unique<FlightStatusPanel>(nearest),
              TranslateText("Flight"), icons ? &icon.globe : nullptr);
  tabs.AddTab(std::make_unique<SystemStatusPanel>(), TranslateText("System"),
              icons ? &icon.device : nullptr);
  tabs.AddTab(std::make_unique<TaskStatusPanel>(), TranslateText("Task"),
              icons ? &icon.task : nullptr);
  tabs.AddTab(std::make_unique<RulesStatusPanel>(), TranslateText("Rules"),
              icons ? &icon.rules : nullptr);
  tabs.AddTab(std::make_unique<TimesStatusPanel>(), TranslateText("Times"),
              icons ? &icon.clock : nullptr);

  if (page >= 0)
    status_page = unsigned(page);
  if (status_page >= tabs.GetSize())
    status_page = 0;

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Status"), std::move(tabs_widget));
  dialog_ptr = &dialog;

  auto update_caption = [&dialog, &tabs]{
    UpdateStatusCaption(dialog, tabs);
  };

  dialog.GetManagedWidget().Prepare();
  tabs.SetCurrent(status_page);
  update_caption();
  tabs.SetPageFlippedCallback(update_caption);

  dialog.ShowModal();
  status_page = tabs.GetCurrentIndex();
}
