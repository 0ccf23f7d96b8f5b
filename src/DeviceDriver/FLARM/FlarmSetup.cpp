#include "FlarmSetup.hpp"
#include "FlarmDevice.hpp"
#include "Device/Job/DeviceJobs.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "FlightData/FLARM/FlarmData.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"

#include <cstdio>
#include <functional>
#include <cstdlib>

using Row = FlarmSettingRow;

const FlarmScenario flarm_scenarios[6] = {
  {1, N_("FLARM collision"),
   N_("FLARM aircraft on collision course, all alarm levels. 30s.")},
  {2, N_("ADS-B collision"),
   N_("ADS-B aircraft on collision course, all alarm levels. 30s.")},
  {3, N_("Mode-S collision"),
   N_("Non-directional Mode-S aircraft on collision course. 30s.")},
  {4, N_("Obstacle"),
   N_("Fixed obstacle from database, all alarm levels. 30s.")},
  {5, N_("Alert Zone"),
   N_("Alert Zone fly-through (e.g. active skydiving area). 30s.")},
  {6, N_("Mixed"),
   N_("Multiple traffic types and an alert zone, no warnings. 30s.")},
};

namespace {

std::vector<Row::Choice>
BaudChoices(bool power)
{
  std::vector<Row::Choice> c{{0, "4800"}, {1, "9600"}, {2, "19200"},
                             {4, "38400"}, {5, "57600"}};
  if (power) {
    c.push_back({6, "115200"});
    c.push_back({7, "230400"});
  }
  return c;
}

Row
EnumRow(const char *label, const char *setting, std::vector<Row::Choice> choices)
{
  Row row;
  row.kind = Row::Kind::ENUM;
  row.label = label;
  row.setting = setting;
  row.choices = std::move(choices);
  return row;
}

Row
IntegerRow(const char *label, const char *setting, int min, int max, int step,
           const char *format)
{
  Row row;
  row.kind = Row::Kind::INTEGER;
  row.label = label;
  row.setting = setting;
  row.min = min;
  row.max = max;
  row.step = step;
  row.format = format;
  return row;
}

Row
BooleanRow(const char *label, const char *setting)
{
  Row row;
  row.kind = Row::Kind::BOOLEAN;
  row.label = label;
  row.setting = setting;
  return row;
}

void
SetRead(Row &row, unsigned value) noexcept
{
  row.read = row.value = value;
}

std::vector<FlarmSettingChange>
Changes(const std::vector<Row> &rows)
{
  std::vector<FlarmSettingChange> changes;
  for (const auto &row : rows)
    if (row.Changed())
      changes.emplace_back(row.setting, std::to_string(row.value));
  return changes;
}

} // namespace

void
FlarmIdentityRecord::Load(const FlarmDevice &device)
{
  if (const auto v = device.GetSetting("DEVTYPE"))
    device_type = v->substr(0, 31);
  if (const auto v = device.GetSetting("CAP"))
    capabilities = v->substr(0, 63);
  if (const auto v = device.GetSetting("RADIOID")) {
    if (const auto comma = v->find(','); comma != v->npos)
      radio_id = std::uint32_t(std::strtoul(v->c_str() + comma + 1, nullptr, 16));
  }
  valid = true;
}

std::vector<FlarmInfoRow>
GetManageFlarmRows(const FlarmIdentityRecord &identity,
                   const FlarmVersion &version, const FlarmState &state)
{
  std::vector<FlarmInfoRow> rows;

  if (identity.valid && !identity.device_type.empty())
    rows.push_back({N_("Hardware type"), identity.device_type});

  if (identity.radio_id != 0) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%X", unsigned(identity.radio_id));
    rows.push_back({N_("Flarm ID"), buffer});
  }

  if (version.available.IsValid()) {
    if (!version.hardware.empty())
      rows.push_back({N_("Hardware version"), version.hardware.c_str()});
    if (!version.software.empty())
      rows.push_back({N_("Firmware version"), version.software.c_str()});
    if (!version.obstacle_database.empty())
      rows.push_back({N_("Obstacle database"),
                      version.obstacle_database.c_str()});
  }

  if (state.available.IsValid()) {
    rows.push_back({N_("Flight state"),
                    state.flight_state == 1 ? N_("In flight") : N_("On ground")});
    rows.push_back({N_("IGC recorder"),
                    state.recorder_state == 1 ? N_("Recording")
                    : state.recorder_state == 2 ? N_("Baro only")
                    : N_("Off")});
  }

  return rows;
}

FlarmSetupModel::FlarmSetupModel(const FlarmIdentityRecord &_identity)
  :identity(_identity)
{
  const bool power = identity.IsPowerFlarm();

  if (power) {
    rows.push_back(EnumRow(N_("Baud rate port 1"), "BAUD1", BaudChoices(true)));
    rows.push_back(EnumRow(N_("Baud rate port 2"), "BAUD2", BaudChoices(true)));
  } else {
    rows.push_back(EnumRow(N_("Baud rate"), "BAUD", BaudChoices(false)));
    rows.push_back(Row{});
  }

  std::vector<Row::Choice> thresholds;
  if (power)
    thresholds.push_back({255, N_("Automatic")});
  for (unsigned i = 0; i <= 20; ++i) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%u m/s", i);
    thresholds.push_back({i, buffer});
  }
  rows.push_back(EnumRow(N_("Threshold"), "THRE", std::move(thresholds)));
  rows.back().help = N_("Select a speed threshold.");

  rows.push_back(EnumRow(N_("Type"), "ACFT", {
    {0, N_("Unknown")}, {1, N_("Glider")}, {2, N_("Tow plane")},
    {3, N_("Helicopter")}, {4, N_("Parachute")}, {5, N_("Drop plane")},
    {6, N_("Hang glider")}, {7, N_("Paraglider")},
    {8, N_("Powered aircraft")}, {9, N_("Jet aircraft")},
    {10, N_("Flying saucer")}, {11, N_("Balloon")}, {12, N_("Airship")},
    {13, N_("Unmanned aerial vehicle")}, {15, N_("Static object")},
  }));

  rows.push_back(IntegerRow(N_("Logger interval"), "LOGINT", 1, 8, 1, "%d s"));
  rows.push_back(BooleanRow(N_("Stealth mode"), "PRIV"));
  rows.push_back(BooleanRow(N_("No tracking mode"), "NOTRACK"));
}

std::vector<std::string_view>
FlarmSetupModel::GetRequestNames() const
{
  std::vector<std::string_view> names{"BAUD", "THRE", "ACFT", "LOGINT",
                                      "PRIV", "NOTRACK"};
  if (identity.IsPowerFlarm()) {
    names.push_back("BAUD1");
    names.push_back("BAUD2");
  }
  return names;
}

void
FlarmSetupModel::Load(const FlarmDevice &device)
{
  const bool power = identity.IsPowerFlarm();

  if (power) {
    SetRead(rows[0], device.GetUnsignedSetting("BAUD1", 2));
    SetRead(rows[1], device.GetUnsignedSetting("BAUD2", 2));
  } else
    SetRead(rows[0], device.GetUnsignedSetting("BAUD", 2));

  SetRead(rows[2], device.GetUnsignedSetting("THRE", power ? 255 : 1));
  SetRead(rows[3], device.GetUnsignedSetting("ACFT", 0));
  SetRead(rows[4], device.GetUnsignedSetting("LOGINT", 2));
  SetRead(rows[5], device.GetUnsignedSetting("PRIV", 0) == 1);
  SetRead(rows[6], device.GetUnsignedSetting("NOTRACK", 0) == 1);
}

std::vector<FlarmSettingChange>
FlarmSetupModel::GetChanges() const
{
  return Changes(rows);
}

FlarmRangeSetupModel::FlarmRangeSetupModel(const FlarmIdentityRecord &_identity)
  :identity(_identity)
{
  const bool power = identity.IsPowerFlarm();

  rows.push_back(IntegerRow(N_("Range"), "RANGE", 2000,
                            power ? 65535 : 25500, 250, "%d m"));
  if (power)
    rows.push_back(IntegerRow(N_("Vertical Range"), "VRANGE", 100, 2000, 100,
                              "%d m"));
  if (identity.HasTransponderReceiver()) {
    rows.push_back(IntegerRow(N_("PCAS range"), "PCASRANGE", 500, 9260, 500, "%d m"));
    rows.push_back(IntegerRow(N_("PCAS vertical range"), "PCASVRANGE", 250, 65535, 250, "%d m"));
    rows.push_back(IntegerRow(N_("ADSB range"), "ADSBRANGE", 500, 65535, 500, "%d m"));
    rows.push_back(IntegerRow(N_("ADSB vertical range"), "ADSBVRANGE", 250, 65535, 250, "%d m"));
  }
}

std::vector<std::string_view>
FlarmRangeSetupModel::GetRequestNames() const
{
  std::vector<std::string_view> names;
  for (const auto &row : rows)
    names.push_back(row.setting);
  return names;
}

void
FlarmRangeSetupModel::Load(const FlarmDevice &device)
{
  for (auto &row : rows) {
    const std::string_view name = row.setting;
    unsigned fallback = unsigned(row.max);
    if (name == "VRANGE")
      fallback = 500;
    else if (name == "PCASRANGE")
      fallback = 7408;
    else if (name == "PCASVRANGE")
      fallback = 610;
    SetRead(row, device.GetUnsignedSetting(name, fallback));
  }
}

std::vector<FlarmSettingChange>
FlarmRangeSetupModel::GetChanges() const
{
  return Changes(rows);
}

bool
SendFlarmChanges(FlarmDevice &device,
                 const std::vector<FlarmSettingChange> &changes,
                 OperationEnvironment &env)
{
  for (const auto &[name, value] : changes)
    device.SendSetting(name, value, env);
  return !changes.empty();
}

namespace {

class FunctionJob final : public Job {
  const std::function<void(OperationEnvironment &)> &function;

public:
  explicit FunctionJob(const std::function<void(OperationEnvironment &)> &_f) noexcept
    :function(_f) {}

  void Run(OperationEnvironment &env) override {
    function(env);
  }
};

/**
 * A slow or silent FLARM must not freeze the screen: the request runs
 * as a job under the progress dialog with Cancel when the dialog layer
 * provides one, else on @p env.  False when it was cancelled.
 */
bool
RunDeviceRequest(const char *caption, OperationEnvironment &env,
                 const std::function<void(OperationEnvironment &)> &request)
{
  auto dialog = create_job_progress_dialog(caption);
  if (dialog == nullptr) {
    request(env);
    return true;
  }

  FunctionJob job{request};
  return JobDialog(*dialog, job, true);
}

} // namespace

FlarmRangeRefresh
RefreshFlarmRangeStatistics(FlarmDevice &device, FlarmRangeStatistics &stats,
                            OperationEnvironment &env)
{
  const char *const caption = TranslateText("FLARM range");

  FlarmRangeRefresh result;
  stats.Clear();

  try {
    if (!RunDeviceRequest(caption, env, [&](OperationEnvironment &e) {
          result.received = device.GetRangeStatistics(stats, e);
        }))
      return result;
    if (!result.received)
      show_message_box(TranslateText("The FLARM did not send its range statistics."),
                       caption, MB_OK | MB_ICONERROR);
  } catch (const OperationCancelled &) {
    return result;
  } catch (...) {
    ShowError(std::current_exception(), caption);
    return result;
  }

  try {
    NullOperationEnvironment quiet;
    RunDeviceRequest(caption, quiet, [&](OperationEnvironment &e) {
      result.configured_range = device.GetUnsignedConfig("RANGE", e);
    });
  } catch (...) {
  }

  return result;
}

bool
ResetFlarmRangeStatistics(FlarmDevice &device, FlarmRangeStatistics &stats,
                          FlarmRangeRefresh &refresh,
                          OperationEnvironment &env)
{
  const char *const caption = TranslateText("FLARM range");

  if (show_message_box(TranslateText("Reset the range statistics? Do this after a change to the antennas; the FLARM then collects them anew."),
                       caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;

  try {
    bool confirmed = false;
    if (RunDeviceRequest(caption, env, [&](OperationEnvironment &e) {
          confirmed = device.ResetRangeStatistics(e);
        }) && !confirmed)
      show_message_box(TranslateText("The FLARM did not confirm the reset."),
                       caption, MB_OK | MB_ICONERROR);
  } catch (const OperationCancelled &) {
  } catch (...) {
    ShowError(std::current_exception(), caption);
  }

  refresh = RefreshFlarmRangeStatistics(device, stats, env);
  return true;
}
