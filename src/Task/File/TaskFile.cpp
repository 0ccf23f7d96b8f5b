#include "TaskFile.hpp"

#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/JsonReader.hpp"
#include "Task/File/IGCTask.hpp"
#include "Task/File/SeeYouTask.hpp"
#include "Task/File/TaskXml.hpp"
#include "Task/File/XCTrackTask.hpp"
#include "Task/Ordered/OrderedTask.hpp"

std::unique_ptr<TaskFile>
TaskFile::Create(Path path)
{
  if (path.EndsWithIgnoreCase(".tsk"))
    return std::make_unique<TaskFileZeplor>(path);
  if (path.EndsWithIgnoreCase(".cup"))
    return std::make_unique<TaskFileSeeYou>(path);
  if (path.EndsWithIgnoreCase(".igc"))
    return std::make_unique<TaskFileIGC>(path);
  if (path.EndsWithIgnoreCase(".xctsk"))
    return std::make_unique<XCTrackTaskFile>(path);
  return nullptr;
}

std::unique_ptr<OrderedTask>
TaskFile::GetTaskByIndex(Path path, const TaskBehaviour &behaviour,
                         const Waypoints *waypoints, unsigned index)
{
  const auto file = Create(path);
  if (file == nullptr)
    return nullptr;
  return file->GetTask(behaviour, waypoints, index);
}

std::unique_ptr<OrderedTask>
TaskFileZeplor::GetTask(const TaskBehaviour &behaviour, const Waypoints *waypoints,
                        unsigned) const
{
  /* the error names the file and what is wrong with it: the pilot who
     picked the file sees it */
  return LoadTaskFile(path, behaviour, waypoints);
}

std::unique_ptr<OrderedTask>
TaskFileZeplor::GetTask(const TaskBehaviour &behaviour,
                        const Waypoints *waypoints,
                        TaskFileLosses *losses) const
{
  return LoadTaskFile(path, behaviour, waypoints, losses);
}

std::vector<std::string>
TaskFileSeeYou::GetList() const
{
  FileLineReaderA reader{path};
  return ListSeeYouTasks(reader.GetBufferedReader());
}

std::unique_ptr<OrderedTask>
TaskFileSeeYou::GetTask(const TaskBehaviour &behaviour, const Waypoints *waypoints,
                        unsigned index) const
{
  try {
    FileReader file{path};
    BufferedReader reader{file};
    return ReadSeeYouTask(reader, behaviour, waypoints, index, path.ToStringView());
  } catch (...) {
    return nullptr;
  }
}

std::vector<std::string>
TaskFileIGC::GetList() const
{
  return ListIGCTasks(path);
}

std::unique_ptr<OrderedTask>
TaskFileIGC::GetTask(const TaskBehaviour &behaviour, const Waypoints *, unsigned) const
{
  return LoadIGCTask(path, behaviour);
}

std::unique_ptr<OrderedTask>
XCTrackTaskFile::GetTask(const TaskBehaviour &behaviour, const Waypoints *, unsigned) const
{
  FileReader file{path};
  return DecodeXCTrackTask(Json::Parse(file, path.GetBase().c_str()),
                           behaviour);
}
