#include "MergeThread.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/GlideResult.hpp"
#include "Task/Manager/TaskManager.hpp"

#include <cmath>

using namespace std::chrono_literals;

MergeThread::MergeThread(DeviceBlackboard &blackboard, MultipleDevices *_devices,
                         TrailVarioSink *_trail,
                         BasicComputer::SteadyClock clock) noexcept
  :WorkerThread("MergeThread",
                HasEPaper() ? 450ms : 50ms,
                HasEPaper() ? 100ms : 20ms,
                10ms),
   device_blackboard(blackboard), devices(_devices), trail(_trail),
   computer(std::move(clock))
{
  last_fix.Reset();
  last_any.Reset();
}

void
MergeThread::Process() noexcept
{
  device_blackboard.Merge();

  MoreData &basic = device_blackboard.SetBasic();
  const ComputerSettings &settings = device_blackboard.GetComputerSettings();

  FillPressures(basic, settings);
  const DerivedInfo &calculated = device_blackboard.Calculated();
  computer.FillBasic(basic, last_any, last_fix, calculated,
                     calculated.circling, calculated.sink_rate, settings);

  if (tracking_import_traffic.IsInstalled())
    tracking_import_traffic(basic.flarm.traffic, basic);

  flarm_traffic.Process(basic.flarm.traffic, last_fix.flarm.traffic, basic);
}

void
MergeThread::ComputeSpeedToFly(double &stf_difference, bool &stf_available) noexcept
{
  MoreData &basic = device_blackboard.SetBasic();
  const DerivedInfo &calculated = device_blackboard.Calculated();
  const ComputerSettings &settings = device_blackboard.GetComputerSettings();

  stf_available = false;
  stf_difference = 0;

  if (calculated.flight.flying && basic.airspeed_available &&
      basic.total_energy_vario_available) {
    GlidePolar polar = settings.polar.glide_polar_task;
    if (const auto h = basic.GetAnyAltitude())
      polar.SetTrueAirspeedRatio(AirDensityRatio(*h));

    if (polar.IsValid()) {
      if (!settings.block_stf_enabled)
        polar.SetMC(TaskManager::CalcRiskMC(polar.GetMC(),
                                            calculated.working_band_fraction,
                                            settings.task.risk_gamma));

      const double n = basic.acceleration.available
        ? basic.acceleration.g_load
        : 1;

      AircraftState state;
      state.Reset();
      state.true_airspeed = basic.true_airspeed;
      state.g_load = n;
      state.netto_vario = basic.total_energy_vario +
        polar.SinkRateUnderLoad(basic.true_airspeed, n);

      GlideResult solution;
      solution.Reset();
      const double stf = polar.SpeedToFlyForState(state, solution,
                                                  settings.block_stf_enabled);
      basic.speed_to_fly = stf;
      basic.speed_to_fly_available.Update(basic.clock);
      stf_difference = stf - basic.true_airspeed;
      stf_available = true;
      return;
    }
  }

  basic.speed_to_fly_available.Clear();
}

std::optional<std::pair<unsigned, double>>
MergeThread::TrailSample() const noexcept
{
  const MoreData &basic = device_blackboard.Basic();
  if (trail == nullptr || !basic.time_available || !basic.location_available ||
      !basic.HasAltitude() || !device_blackboard.Calculated().flight.flying)
    return std::nullopt;

  const unsigned time = unsigned(std::max(basic.time, 0.));

  if (!computer.vario_filter.IsActive()) {
    if (!basic.netto_vario_available)
      return std::nullopt;
    return std::make_pair(time, basic.netto_vario);
  }

  if (!basic.brutto_vario_available || !computer.vario_filter.new_output)
    return std::nullopt;

  const bool use_filtered = basic.settings.aux_value_b_available &&
    basic.settings.aux_value_b > 0 && basic.filtered_netto_vario_available;
  return std::make_pair(time, use_filtered ? basic.filtered_netto_vario
                                           : basic.netto_vario);
}

void
MergeThread::Decide(Outcome &outcome) const noexcept
{
  const MoreData &basic = device_blackboard.Basic();

  if (basic.alive.IsValid() != last_any.alive.IsValid())
    outcome.data_notify = true;
  else if (basic.location_available.IsValid() !=
           last_any.location_available.IsValid())
    outcome.data_notify = true;

  outcome.trigger_calculation =
    basic.location_available != last_any.location_available;

  AudioVarioInput &audio = outcome.audio;
  audio.vario_available = false;
  audio.vario = 0;
  if (computer.vario_filter.IsActive()) {
    if (basic.filtered_brutto_vario_available) {
      audio.vario_available = true;
      audio.vario = basic.settings.aux_value_b_available &&
        basic.settings.aux_value_b > 0
        ? basic.filtered_brutto_vario
        : basic.brutto_vario;
    }
  } else if (basic.brutto_vario_available) {
    audio.vario_available = true;
    audio.vario = basic.brutto_vario;
  }

  audio.circling = device_blackboard.Calculated().circling.circling;

  outcome.vario_bar = !computer.vario_filter.IsActive() ||
    computer.vario_filter.new_output;
}

void
MergeThread::UpdateSnapshots() noexcept
{
  const MoreData &basic = device_blackboard.Basic();
  last_any = basic;

  if ((basic.time_available &&
       (!last_fix.time_available || last_fix.time != basic.time)) ||
      basic.location_available != last_fix.location_available)
    last_fix = basic;
}

void
MergeThread::FeedTrail(const Outcome &outcome) noexcept
{
  if (outcome.trail_sample && trail != nullptr)
    trail->AddVarioSample(outcome.trail_sample->first,
                          outcome.trail_sample->second);
}

void
MergeThread::Run() noexcept
{
  if (devices != nullptr)
    devices->SetFixListener(*this);
  WorkerThread::Run();
  /* no receive thread calls into this object after its thread ends */
  if (devices != nullptr)
    devices->RemoveFixListener(*this);
}

void
MergeThread::OnFixCompleted(unsigned slot, const NMEAInfo &fix) noexcept
try {
  const std::lock_guard lock{completed_mutex};
  if (completed_fixes.size() >= MAX_COMPLETED_FIXES)
    completed_fixes.erase(completed_fixes.begin());
  completed_fixes.push_back({slot, fix});
} catch (...) {
  /* out of memory: this fix is not logged */
}

void
MergeThread::CollectLoggerFixes(Outcome &outcome) noexcept
try {
  std::vector<CompletedFix> completed;
  {
    const std::lock_guard lock{completed_mutex};
    completed.swap(completed_fixes);
  }
  const MoreData &basic = device_blackboard.Basic();
  const ComputerSettings &settings = device_blackboard.GetComputerSettings();

  if (basic.gps.replay || basic.gps.simulator) {
    /* these come one record per merge */
    if (basic.time_available && basic.time != last_logged_time) {
      last_logged_time = basic.time;
      outcome.logger_fixes.push_back(basic);
    }
    return;
  }

  last_logged_time = -1;
  for (auto &c : completed) {
    /* the lowest slot with a position is the one the merge takes */
    bool lower = false;
    for (unsigned i = 0; i < c.slot && i < DeviceBlackboard::NUMDEV && !lower; ++i)
      lower = bool(device_blackboard.RealState(i).location_available);
    if (lower)
      continue;

    MoreData fix;
    fix.Reset();
    NMEAInfo &info = fix;
    info = c.fix;
    /* what this device lacks, the others give, as in the merge */
    info.Complement(device_blackboard.GetMergedData());
    FillPressures(fix, settings);
    outcome.logger_fixes.push_back(std::move(fix));
  }
} catch (...) {
  /* out of memory: these fixes are not logged */
  outcome.logger_fixes.clear();
}

void
MergeThread::FeedLogger(const Outcome &outcome) noexcept
{
  if (outcome.logger_fixes.empty())
    return;

  DerivedInfo calculated;
  ComputerSettings settings;
  {
    const std::lock_guard lock{device_blackboard.mutex};
    calculated = device_blackboard.Calculated();
    settings = device_blackboard.GetComputerSettings();
  }

  for (const auto &fix : outcome.logger_fixes)
    logger_tick(fix, calculated, settings);
}

void
MergeThread::MergeWithoutLock() noexcept
{
  Process();
}

void
MergeThread::ReplayMerge() noexcept
{
  Outcome outcome;

  {
    const std::lock_guard lock{device_blackboard.mutex};
    Process();
    outcome.trail_sample = TrailSample();
    CollectLoggerFixes(outcome);
    UpdateSnapshots();
  }

  FeedTrail(outcome);
  FeedLogger(outcome);
}

void
MergeThread::Tick() noexcept
{
  Outcome outcome;

  {
    const std::lock_guard lock{device_blackboard.mutex};
    Process();
    ComputeSpeedToFly(outcome.audio.stf_difference, outcome.audio.stf_available);
    outcome.trail_sample = TrailSample();

    if (devices != nullptr)
      for (unsigned i = 0; i < MultipleDevices::COUNT; ++i)
        (*devices)[i].OnSensorUpdate(device_blackboard.Basic());

    Decide(outcome);
    CollectLoggerFixes(outcome);
    UpdateSnapshots();
  }

  FeedTrail(outcome);
  FeedLogger(outcome);
  audio_vario_update(outcome.audio);

  if (outcome.trigger_calculation && calculation_thread != nullptr)
    calculation_thread->Trigger();

  if (outcome.data_notify)
    send_data_notify();

  vario_bar_notify(outcome.vario_bar);
}
