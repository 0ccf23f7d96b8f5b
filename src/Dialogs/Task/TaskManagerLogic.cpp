#include "TaskManagerLogic.hpp"
#include "DialogsCommon/TaskTexts.hpp"
#include "Shell/Components.hpp"
#include "Device/Job/Declaration.hpp"
#include "Task/ObservationZones/AnnularSectorZone.hpp"
#include "Task/ObservationZones/KeyholeZone.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/SymmetricSectorZone.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/File/TaskXml.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace TaskManagerLogic {

namespace {

constexpr std::size_t MESSAGE_SIZE = 1024;

/* composed texts are cut at 1024 bytes, never inside a character */
std::string
Cut(std::string text, std::size_t size = MESSAGE_SIZE)
{
  if (text.size() >= size) {
    text.resize(size - 1);
    CropIncompleteUTF8(text.data());
    text.resize(std::strlen(text.c_str()));
  }
  return text;
}

bool
AskYesNo(const std::string &text, const char *caption)
{
  return show_message_box(text.c_str(), caption,
                          MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void
ShowWarning(const std::string &text, const char *caption)
{
  show_message_box(text.c_str(), caption, MB_OK | MB_ICONWARNING);
}

bool
EndsWithIgnoreCase(std::string_view s, std::string_view suffix) noexcept
{
  return s.size() >= suffix.size() &&
    strncasecmp(s.data() + s.size() - suffix.size(), suffix.data(),
                suffix.size()) == 0;
}

const TaskBehaviour &
GetBehaviour() noexcept
{
  return GetComputerSettings().task;
}

std::atomic_uint task_file_generation{0};

/* the task's name is its file name, so that edits show it is another */
void
Touched(OrderedTask &task)
{
  task.SetName({});
  task.UpdateGeometry();
}

} // namespace

std::string
FormatCaption(std::string_view task_name, std::string_view tab_caption)
{
  std::string caption = TranslateText("Task Manager");
  caption += ": ";
  if (!task_name.empty()) {
    caption += task_name;
    caption += " - ";
  }
  caption += tab_caption;
  return Cut(std::move(caption), 128);
}

bool
EscapeShowsCloseTab(bool modified, unsigned current_tab) noexcept
{
  return modified && current_tab != CLOSE_TAB;
}

bool
Commit(OrderedTask &task, bool &modified, ProtectedTaskManager &task_manager,
       Waypoints *waypoints)
{
  if (!modified)
    return true;

  if (task.GetFactory().CheckAddFinish())
    modified = true;
  task.UpdateStatsGeometry();

  const TaskValidationErrorSet errors = task.CheckTask();
  if (task.TaskSize() > 0 && IsError(errors)) {
    show_message_box(GetTaskValidationErrors(errors).c_str(),
                     TranslateText("Validation Errors"),
                     MB_OK | MB_ICONWARNING);
    return AskYesNo(TranslateText("Task not valid. Changes will be lost.\nContinue?"),
                    TranslateText("Task Manager"));
  }

  if (waypoints != nullptr) {
    const ScopeSuspendAllThreads suspend;
    task.RelinkWaypoints(*waypoints);
    waypoints->Optimise();
  }

  task_manager.Commit(task);

  try {
    task_manager.TaskSaveDefault();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to save file.");
    return false;
  }

  modified = false;
  return true;
}

unsigned
GetTurnPointRowCount(const OrderedTask &task) noexcept
{
  const unsigned n = task.TaskSize();
  return n < task.GetFactoryConstraints().max_points ? n + 1 : n;
}

EditButtons
GetEditButtons(const OrderedTask &task, unsigned c) noexcept
{
  const unsigned n = task.TaskSize();
  return {
    c > 0 && c + 1 == n && !task.HasFinish(),
    c + 1 < n,
    c > 0 && c < n,
    n > 1,
  };
}

bool
AppendWaypoint(OrderedTask &task, WaypointPtr waypoint)
{
  if (waypoint == nullptr ||
      task.TaskSize() >= task.GetFactoryConstraints().max_points)
    return false;

  AbstractTaskFactory &factory = task.GetFactory();
  std::unique_ptr<OrderedTaskPoint> point;
  if (task.TaskSize() == 0)
    point = factory.CreateStart(std::move(waypoint));
  else
    point = factory.CreateIntermediate(std::move(waypoint));
  if (point == nullptr || !factory.Append(*point, true))
    return false;

  Touched(task);
  return true;
}

bool
MoveUp(OrderedTask &task, unsigned index)
{
  if (index == 0 || !task.GetFactory().Swap(index - 1, true))
    return false;
  Touched(task);
  return true;
}

bool
MoveDown(OrderedTask &task, unsigned index)
{
  if (index + 1 >= task.TaskSize() || !task.GetFactory().Swap(index, true))
    return false;
  Touched(task);
  return true;
}

bool
MakeFinish(OrderedTask &task)
{
  task.UpdateStatsGeometry();
  if (!task.GetFactory().CheckAddFinish())
    return false;
  task.UpdateGeometry();
  return true;
}

bool
Reverse(OrderedTask &task)
{
  const unsigned n = task.TaskSize();
  if (n < 2)
    return false;

  AbstractTaskFactory &factory = task.GetFactory();
  const WaypointPtr first = task.GetPoint(0)->GetWaypointPtr();
  const WaypointPtr last = task.GetPoint(n - 1)->GetWaypointPtr();
  if (first->location != last->location) {
    factory.Relocate(0, last);
    factory.Relocate(n - 1, first);
    while (task.GetOptionalStartPointCount() > 0)
      task.RemoveOptionalStart(0);
  }

  for (unsigned i = 1; i + 2 < n; ++i) {
    const auto copy = task.GetPoint(n - 2)->Clone(GetBehaviour(),
                                                  task.GetOrderedTaskSettings());
    if (!factory.Insert(*copy, i, false) || !factory.Remove(n - 1, false))
      return false;
  }

  task.SetName({});
  factory.CheckAddFinish();
  task.UpdateStatsGeometry();
  task.UpdateGeometry();
  return true;
}

bool
ClearAll(OrderedTask &task)
{
  if (task.TaskSize() > 1 &&
      !AskYesNo(TranslateText("Clear all points?"), TranslateText("Task edit")))
    return false;

  while (task.TaskSize() > 0)
    task.GetFactory().Remove(task.TaskSize() - 1, false);
  task.SetName({});
  task.UpdateGeometry();
  return true;
}

bool
IsPlainTaskName(std::string_view name) noexcept
{
  if (name.empty() || name.front() == '.')
    return false;
  for (const char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
      return false;
  return true;
}

std::string
WithTaskSuffix(std::string_view name)
{
  std::string result(name);
  if (!EndsWithIgnoreCase(result, ".tsk"))
    result += ".tsk";
  return result;
}

namespace {

/* the pilot's text; false when cancelled */
bool
EnterName(const char *caption, char *buffer, std::size_t size)
{
  return DataFieldEditors::text_entry(caption, buffer, size, {});
}

void
ShowNameRefused(const char *caption)
{
  ShowWarning(TranslateText("The name must be a plain file name: no '/', and not starting with '.'."),
              caption);
}

} // namespace

bool
AskTaskNameAndSave(OrderedTask &task)
{
  char buffer[TASK_NAME_SIZE] = "";
  if (!EnterName(TranslateText("Enter a task name"), buffer, sizeof(buffer)))
    return false;

  if (!IsPlainTaskName(buffer)) {
    ShowNameRefused(TranslateText("Task not saved"));
    return false;
  }

  const std::string name = WithTaskSuffix(buffer);
  const AllocatedPath path = GetLocalFilePath(FileType::TASK, name.c_str());
  if (File::Exists(path) &&
      !AskYesNo(Cut(std::string(TranslateText("Replace the existing task file?")) +
                    "\n(" + name + ")"),
                TranslateText("Save task")))
    return false;

  try {
    ::SaveTask(path, task);
  } catch (...) {
    ShowWarning(GetFullMessage(std::current_exception()),
                TranslateText("Task not saved"));
    return false;
  }

  task.SetName(name);
  IncrementTaskFileGeneration();
  return true;
}

bool
RenameTaskFile(Path path, std::string_view display_name)
{
  if (EndsWithIgnoreCase(display_name, ".cup")) {
    ShowWarning(TranslateText("Can't rename .CUP files"),
                TranslateText("Rename Error"));
    return false;
  }

  char buffer[RENAME_SIZE];
  std::string_view base = display_name;
  if (EndsWithIgnoreCase(base, ".tsk"))
    base.remove_suffix(4);
  const std::string initial = Cut(std::string(base), sizeof(buffer));
  std::memcpy(buffer, initial.c_str(), initial.size() + 1);

  if (!EnterName(TranslateText("Rename"), buffer, sizeof(buffer)))
    return false;

  if (!IsPlainTaskName(buffer)) {
    ShowNameRefused(TranslateText("Rename Error"));
    return false;
  }

  const std::string name = Cut(WithTaskSuffix(buffer), sizeof(buffer));
  const AllocatedPath target = GetLocalFilePath(FileType::TASK, name.c_str());
  if (target == path)
    return false;

  if (!File::RenameNoReplace(path, target)) {
    const int error = errno;
    std::string text = error == EEXIST
      ? std::string(TranslateText("A task file of this name exists already."))
      : std::string(std::strerror(error));
    ShowWarning(Cut(text + "\n(" + name + ")"), TranslateText("Rename Error"));
    return false;
  }

  IncrementTaskFileGeneration();
  return true;
}

bool
DeleteTaskFile(Path path, std::string_view display_name)
{
  if (EndsWithIgnoreCase(path.ToStringView(), ".cup")) {
    ShowWarning(TranslateText("Can't delete .CUP files"), TranslateText("Error"));
    return false;
  }

  if (!AskYesNo(Cut(std::string(TranslateText("Delete the selected task?")) +
                    "\n(" + std::string(display_name) + ")"),
                TranslateText("Task Browser")))
    return false;

  if (::unlink(path.c_str()) != 0) {
    ShowWarning(Cut(std::string(std::strerror(errno)) + "\n(" +
                    std::string(display_name) + ")"),
                TranslateText("Error"));
    return false;
  }

  IncrementTaskFileGeneration();
  return true;
}

std::string
FormatLoadQuestion(const OrderedTask &task, std::string_view display_name)
{
  std::string text = std::string(TranslateText("Load the selected task?")) +
    "\n(" + std::string(display_name) + ")";
  text = Cut(std::move(text));

  const TaskValidationErrorSet errors = task.CheckTask();
  if (!errors.IsEmpty())
    text = Cut(text + "\n" + GetTaskValidationErrors(errors));
  return text;
}

std::unique_ptr<OrderedTask>
CopyLoadedTask(const OrderedTask &task, std::string_view display_name)
{
  auto copy = task.Clone(GetBehaviour());
  copy->SetName(display_name);
  copy->UpdateGeometry();
  return copy;
}

unsigned
GetTaskFileGeneration() noexcept
{
  return task_file_generation.load();
}

void
IncrementTaskFileGeneration() noexcept
{
  ++task_file_generation;
}

bool
NewTask(OrderedTask &task)
{
  if (task.TaskSize() > 1 &&
      !AskYesNo(TranslateText("Create new task?"), TranslateText("Task New")))
    return false;

  task.Clear();
  task.SetFactory(GetBehaviour().task_type_default);
  task.UpdateGeometry();
  return true;
}

bool
SaveTask(OrderedTask &task)
{
  task.UpdateStatsGeometry();
  if (task.GetFactory().CheckAddFinish())
    task.UpdateGeometry();

  const TaskValidationErrorSet errors = task.CheckTask();
  if (IsError(errors)) {
    ShowWarning(GetTaskValidationErrors(errors), TranslateText("Task not saved"));
    return false;
  }

  return AskTaskNameAndSave(task);
}

bool
CheckDeclarable(const OrderedTask &task)
{
  const TaskValidationErrorSet errors = task.CheckTask();
  if (IsError(errors)) {
    ShowWarning(GetTaskValidationErrors(errors), TranslateText("Declare task"));
    return false;
  }
  return true;
}

DeclarationZone
MakeDeclarationZone(const ObservationZonePoint &oz) noexcept
{
  using Shape = ObservationZone::Shape;
  DeclarationZone zone;
  zone.shape = static_cast<DeclarationZone::Shape>(oz.GetShape());
  zone.radius = static_cast<const CylinderZone &>(oz).GetRadius();

  switch (oz.GetShape()) {
  case Shape::Cylinder:
  case Shape::MatCylinder:
    break;

  case Shape::Sector:
  case Shape::AnnularSector: {
    const auto &sector = static_cast<const SectorZone &>(oz);
    zone.start_radial = sector.GetStartRadial();
    zone.end_radial = sector.GetEndRadial();
    if (oz.GetShape() == Shape::AnnularSector)
      zone.inner_radius = static_cast<const AnnularSectorZone &>(oz).GetInnerRadius();
    break;
  }

  case Shape::DaecKeyhole:
  case Shape::BgaFixedCourse:
  case Shape::BgaEnhancedOption:
  case Shape::CustomKeyhole:
    zone.sector_angle = static_cast<const KeyholeZone &>(oz).GetSectorAngle();
    zone.inner_radius = static_cast<const KeyholeZone &>(oz).GetInnerRadius();
    break;

  case Shape::Line:
  case Shape::FaiSector:
  case Shape::BgaStart:
  case Shape::SymmetricQuadrant:
    zone.sector_angle = static_cast<const SymmetricSectorZone &>(oz).GetSectorAngle();
    break;
  }
  return zone;
}

Declaration
MakeDeclaration(const ComputerSettings &settings, const OrderedTask &task)
{
  Declaration declaration(settings.logger, settings.plane);
  for (const auto &point : task.GetPoints())
    declaration.turnpoints.emplace_back(point->GetWaypoint(),
                                        MakeDeclarationZone(point->GetObservationZone()),
                                        point->GetType() == TaskPointType::Aat);
  declaration.SetTaskType(task.GetFactoryType(),
                          task.GetOrderedTaskSettings().aat_min_time);
  return declaration;
}

RulesRows
GetRulesRows(TaskFactoryType type, bool fai_finish) noexcept
{
  const unsigned t = unsigned(type);
  return {
    type == TaskFactoryType::Aat || type == TaskFactoryType::Mat,
    !fai_finish,
    t < unsigned(TaskFactoryType::Aat),
  };
}

bool
ConvertPointsToType(OrderedTask &task, TaskFactoryType shown_type)
{
  if (task.GetFactoryType() == shown_type ||
      !task.GetFactory().MutateTPsToTaskType())
    return false;
  task.UpdateGeometry();
  return true;
}

} // namespace TaskManagerLogic
