#include "TaskQRCode.hpp"

#include "Foundation/IO/DataNodeXML.hpp"
#include "Foundation/IO/XMLParser.hpp"
#include "Foundation/Util/StringCompare.hpp"
#include "Task/File/SeeYouTask.hpp"
#include "Task/File/TaskXml.hpp"
#include "Task/File/XCTrackTask.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Ordered/OrderedTask.hpp"

#include <boost/json/parse.hpp>

#include <cstring>
#include <mutex>
#include <stdexcept>

namespace {

std::mutex pending_mutex;
std::unique_ptr<OrderedTask> pending_task;

TaskBehaviour
DefaultBehaviour() noexcept
{
  TaskBehaviour behaviour;
  behaviour.SetDefaults();
  return behaviour;
}

bool
TakePrefix(std::string_view &text, std::string_view prefix) noexcept
{
  if (!StartsWithIgnoreCase(text, prefix))
    return false;
  text.remove_prefix(prefix.size());
  return true;
}

} // namespace

void
DecodeTaskQRCode(std::string_view text)
{
  const TaskBehaviour behaviour = DefaultBehaviour();
  std::unique_ptr<OrderedTask> task;

  if (text.size() > 5 && TakePrefix(text, "XCTSK:")) {
    task = DecodeXCTrackTask(boost::json::parse(text), behaviour);
    task->SetName("XCTrack");
  } else if (text.size() >= 4 && TakePrefix(text, "ZPL:")) {
    const XMLNode root = ParseXMLString(text);
    if (std::strcmp(root.GetName(), "Task") != 0)
      throw std::runtime_error("Invalid task");
    task = std::make_unique<OrderedTask>(behaviour);
    DeserialiseTask(*task, ConstDataNodeXML{root}, nullptr);
  } else if (text.size() >= 4 && TakePrefix(text, "CUP:")) {
    task = ReadSeeYouTask(text, behaviour, 0);
    if (task == nullptr)
      throw std::runtime_error("Invalid task");
  } else {
    throw std::invalid_argument("Not a task QR code");
  }

  SetPendingTask(std::move(task));
}

std::optional<std::string>
EncodeTaskQRCode(const OrderedTask &task) noexcept
{
  try {
    return "ZPL:" + SerialiseTaskCompact(task);
  } catch (...) {
    return std::nullopt;
  }
}

void
SetPendingTask(std::unique_ptr<OrderedTask> task)
{
  task->UpdateGeometry();

  std::unique_ptr<OrderedTask> old;
  {
    const std::lock_guard lock{pending_mutex};
    old = std::exchange(pending_task, std::move(task));
  }
  /* the replaced task is destroyed outside the lock */
  old.reset();

  PostTaskChangedNotification();
}

std::unique_ptr<OrderedTask>
TakePendingTask() noexcept
{
  const std::lock_guard lock{pending_mutex};
  return std::move(pending_task);
}

bool
HasPendingTask() noexcept
{
  const std::lock_guard lock{pending_mutex};
  return pending_task != nullptr;
}
