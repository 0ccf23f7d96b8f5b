#include "ManageCAI302.hpp"
#include "CAI302Device.hpp"
#include "Device/Job/DeviceJobs.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/FilePicker.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/WaypointReader.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Toolkit/Window/ModalForm.hpp"

#include <functional>
#include <vector>

namespace {

constexpr CAI302::UnitField UNIT_FIELDS[] = {
  CAI302::UNIT_VARIO, CAI302::UNIT_ALTITUDE, CAI302::UNIT_TEMPERATURE,
  CAI302::UNIT_PRESSURE, CAI302::UNIT_DISTANCE, CAI302::UNIT_SPEED,
};

constexpr StaticEnumChoice vario_units[] = {{0, "m/s"}, {1, "kt"}, {0, nullptr}};
constexpr StaticEnumChoice altitude_units[] = {{0, "m"}, {1, "ft"}, {0, nullptr}};
constexpr StaticEnumChoice temperature_units[] = {
  {0, "°C"}, {1, "°F"}, {0, nullptr}};
constexpr StaticEnumChoice pressure_units[] = {
  {0, "hPa"}, {1, "inHg"}, {0, nullptr}};
constexpr StaticEnumChoice distance_units[] = {
  {0, "km"}, {1, "NM"}, {2, "mi"}, {0, nullptr}};
constexpr StaticEnumChoice speed_units[] = {
  {0, "m/s"}, {1, "kt"}, {2, "mph"}, {0, nullptr}};
constexpr StaticEnumChoice sink_tone[] = {{0, N_("off")}, {1, N_("on")}, {0, nullptr}};

/** A device command as a job under the progress dialog. */
class FunctionJob final : public Job {
  std::function<void(OperationEnvironment &)> f;

public:
  explicit FunctionJob(std::function<void(OperationEnvironment &)> _f) noexcept
    :f(std::move(_f)) {}

  void Run(OperationEnvironment &env) override {
    f(env);
  }
};

/** Runs @p f off the UI thread; an error goes to a box titled
    @p caption, a cancel is silent.  @return false on error or cancel */
bool
RunCommand(const char *caption, std::function<void(OperationEnvironment &)> f)
{
  FunctionJob job{std::move(f)};
  try {
    return RunJobDialog(caption, job, true);
  } catch (const OperationCancelled &) {
    return false;
  } catch (...) {
    ShowError(std::current_exception(), caption);
    return false;
  }
}

} // namespace

CAI302UnitsEditor::Values
CAI302UnitsEditor::GetValues(const CAI302::CAI302Pilot &pilot) noexcept
{
  Values v{};
  const std::uint16_t word = pilot.GetUnitWord();
  for (unsigned i = 0; i < 6; ++i)
    v[i] = CAI302::GetUnit(word, UNIT_FIELDS[i]);
  v[6] = pilot.bytes[CAI302::CAI302Pilot::SINK_TONE];
  return v;
}

bool
CAI302UnitsEditor::Apply(CAI302::CAI302Pilot &pilot, const Values &values) noexcept
{
  const Values old = GetValues(pilot);
  bool changed = false;
  std::uint16_t word = pilot.GetUnitWord();
  for (unsigned i = 0; i < 6; ++i) {
    if (values[i] != old[i]) {
      word = CAI302::SetUnit(word, UNIT_FIELDS[i], values[i]);
      changed = true;
    }
  }
  pilot.SetUnitWord(word);
  if (values[6] != old[6]) {
    pilot.bytes[CAI302::CAI302Pilot::SINK_TONE] = std::uint8_t(values[6]);
    changed = true;
  }
  return changed;
}

void
CAI302UnitsEditor::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);
  const Values v = GetValues(pilot);
  AddEnum(TranslateText("Vario"), nullptr, vario_units, v[0]);
  AddEnum(TranslateText("Altitude"), nullptr, altitude_units, v[1]);
  AddEnum(TranslateText("Temperature"), nullptr, temperature_units, v[2]);
  AddEnum(TranslateText("Pressure"), nullptr, pressure_units, v[3]);
  AddEnum(TranslateText("Distance"), nullptr, distance_units, v[4]);
  AddEnum(TranslateText("Speed"), nullptr, speed_units, v[5]);
  AddEnum(TranslateText("Sink tone"), nullptr, sink_tone, v[6]);
}

bool
CAI302UnitsEditor::Save(bool &changed) noexcept
{
  Values v = GetValues(pilot);
  for (unsigned i = 0; i < v.size(); ++i)
    SaveValueEnum(i, v[i]);
  if (Apply(pilot, v))
    changed = true;
  return true;
}

void
CAI302WaypointUploader::Run(OperationEnvironment &env)
{
  env.SetText(TranslateText("Loading Waypoints..."));
  Waypoints waypoints;
  try {
    ReadWaypointFile(Path{path.c_str()}, waypoints,
                     WaypointFactory(Waypoint::Origin::None), env);
  } catch (const OperationCancelled &) {
    throw;
  } catch (...) {
    env.SetError(std::current_exception());
    /* a file that gave nothing must not wipe the instrument's points */
    if (waypoints.IsEmpty())
      return;
  }

  if (waypoints.size() >= 10000) {
    env.SetErrorMessage(TranslateText("Too many waypoints."));
    return;
  }

  std::vector<WaypointPtr> list;
  list.reserve(waypoints.size());
  waypoints.VisitAll([&list](const WaypointPtr &wp) { list.push_back(wp); });

  env.SetText(TranslateText("Uploading Waypoints"));
  env.SetProgressRange(list.size() + 1);
  env.SetProgressPosition(0);

  device.ClearPoints(env);

  if (!device.EnableBulkMode(env)) {
    env.SetErrorMessage(TranslateText("Failed to switch baud rate."));
    return;
  }

  try {
    unsigned n = 1;
    for (const auto &wp : list) {
      env.SetProgressPosition(n);
      if (!device.WriteNavpoint(n, *wp, env)) {
        env.SetErrorMessage(TranslateText("Failed to write waypoint."));
        break;
      }
      ++n;
    }

    device.CloseWaypoints(env);
  } catch (...) {
    try {
      device.DisableBulkMode(env);
    } catch (...) {
    }
    throw;
  }

  device.DisableBulkMode(env);
}

void
ManageCAI302Widget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  AddButton(TranslateText("Units"), [this]{ EditUnits(); });
  AddButton(TranslateText("Waypoints"), [this]{ UploadWaypoints(); });
  AddButton(TranslateText("Start Logger"), [this]{
    RunCommand("CAI 302", [this](OperationEnvironment &env) {
      device.StartLogging(env);
    });
  });
  AddButton(TranslateText("Stop Logger"), [this]{
    RunCommand("CAI 302", [this](OperationEnvironment &env) {
      device.StopLogging(env);
    });
  });
  AddButton(TranslateText("Delete all flights"), [this]{ DeleteAllFlights(); });
  AddButton(TranslateText("Reboot"), [this]{
    RunCommand("CAI 302", [this](OperationEnvironment &env) {
      device.Reboot(env);
    });
  });
}

void
ManageCAI302Widget::EditUnits()
{
  CAI302::CAI302Pilot pilot;
  bool ok = false;
  if (!RunCommand("Units", [&](OperationEnvironment &env) {
        ok = device.ReadActivePilot(pilot, env);
      }) || !ok)
    return;

  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;
  const DialogLook &look = UIGlobals::GetDialogLook();
  CAI302UnitsEditor editor{look, pilot};
  if (!ShowOkCancelWidgetDialog(*main, look, TranslateText("Units"), editor))
    return;

  const CAI302::CAI302Pilot edited = editor.GetPilot();
  RunCommand("Units", [&](OperationEnvironment &env) {
    device.WriteActivePilot(edited, env);
  });
}

void
ManageCAI302Widget::UploadWaypoints()
{
  FileDataField df;
  df.ScanFileType(FileType::WAYPOINT);
  if (!FilePicker(TranslateText("Waypoints"), df, nullptr))
    return;
  const char *path = df.GetValue();
  if (path == nullptr || *path == 0)
    return;

  CAI302WaypointUploader job{path, device};
  try {
    RunJobDialog(TranslateText("Waypoints"), job, true);
  } catch (const OperationCancelled &) {
  } catch (...) {
    ShowError(std::current_exception(), TranslateText("Waypoints"));
  }
}

void
ManageCAI302Widget::DeleteAllFlights()
{
  if (show_message_box(TranslateText("Do you really want to delete all "
                                     "flights from the device?"),
                       "CAI 302", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;

  /* the instrument may take a minute */
  RunCommand("CAI 302", [this](OperationEnvironment &env) {
    device.ClearLog(env);
  });
}

void
ShowManageCAI302Dialog(CAI302Device &device)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Full{}, *main, look, "CAI 302",
                      std::make_unique<ManageCAI302Widget>(look, device));
  dialog.AddButton(TranslateText("Close"), UI::ModalForm::RESULT_CANCEL);
  dialog.ShowModal();
}
