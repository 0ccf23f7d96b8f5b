#include "IGCTask.hpp"

#include "Foundation/IO/FileLineReader.hpp"
#include "Recording/IGC/IGCDeclaration.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/Ordered/OrderedTask.hpp"

#include <fmt/format.h>

namespace {

std::string
SevenBit(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (const char ch : text)
    if (static_cast<unsigned char>(ch) < 128)
      out += ch;
  return out;
}

/* a declaration of c turn points holds start and finish around them,
   and may hold take-off and landing around those */
constexpr std::size_t
MaxTaskRecords(std::size_t c) noexcept
{
  return c + 4;
}

constexpr bool
RecordsMakeATask(std::size_t records, std::size_t c) noexcept
{
  return records == c + 2 || records == MaxTaskRecords(c);
}

std::unique_ptr<OrderedTask>
DoLoadIGCTask(Path path, const TaskBehaviour &behaviour)
{
  FileLineReaderA reader{path};

  IGCDeclarationHeader header;
  bool have_header = false;
  std::vector<IGCDeclarationTurnpoint> records;

  while (const char *raw = reader.ReadLine()) {
    const std::string_view line{raw};
    if (!line.starts_with('C'))
      continue;

    if (!have_header) {
      if (!ParseIGCDeclarationHeader(line, header))
        return nullptr;
      have_header = true;
      continue;
    }

    IGCDeclarationTurnpoint tp;
    if (ParseIGCDeclarationTurnpoint(line, tp)) {
      /* more than the count with take-off and landing can never make a
         task: stop before a long file fills memory */
      if (records.size() == MaxTaskRecords(header.num_turnpoints))
        return nullptr;
      records.push_back(std::move(tp));
    }
  }

  if (!have_header)
    return nullptr;

  const std::size_t c = header.num_turnpoints;
  if (!RecordsMakeATask(records.size(), c))
    return nullptr;
  if (records.size() == MaxTaskRecords(c)) {
    /* take-off and landing */
    records.pop_back();
    records.erase(records.begin());
  }

  auto task = std::make_unique<OrderedTask>(behaviour);
  AbstractTaskFactory &factory = task->GetFactory();

  for (std::size_t i = 0; i < records.size(); ++i) {
    std::string name = SevenBit(records[i].name);
    if (name.empty()) {
      if (i == 0)
        name = "Start";
      else if (i == c + 1)
        name = "Finish";
      else
        name = fmt::format("{} #{}", "Turnpoint", i);
    }

    Waypoint wp(records[i].location);
    wp.name = std::move(name);
    WaypointPtr waypoint = std::make_shared<const Waypoint>(std::move(wp));

    std::unique_ptr<OrderedTaskPoint> point;
    if (i == 0)
      point = factory.CreateStart(waypoint);
    else if (i == c + 1)
      point = factory.CreateFinish(waypoint);
    else
      point = factory.CreateIntermediate(waypoint);

    if (point != nullptr)
      factory.Append(*point, true);
  }

  return task;
}

} // namespace

std::vector<std::string>
ListIGCTasks(Path path)
{
  FileLineReaderA reader{path};

  while (const char *raw = reader.ReadLine()) {
    const std::string_view line{raw};
    if (!line.starts_with('C'))
      continue;

    IGCDeclarationHeader header;
    if (!ParseIGCDeclarationHeader(line, header) || header.num_turnpoints == 0)
      return {};

    if (!header.task_name.empty() && header.task_name != "Task")
      return {SevenBit(header.task_name)};

    /* a recorder's declaration often has no name (this program's own
       logger writes none): listed under the file's name, when its
       points make a task */
    const std::size_t c = header.num_turnpoints;
    std::size_t records = 0;
    while (const char *more = reader.ReadLine()) {
      const std::string_view l{more};
      IGCDeclarationTurnpoint tp;
      if (l.starts_with('C') && ParseIGCDeclarationTurnpoint(l, tp) &&
          ++records > MaxTaskRecords(c))
        return {};
    }
    if (RecordsMakeATask(records, c))
      return {std::string{}};
    return {};
  }

  return {};
}

std::unique_ptr<OrderedTask>
LoadIGCTask(Path path, const TaskBehaviour &behaviour) noexcept
{
  try {
    return DoLoadIGCTask(path, behaviour);
  } catch (...) {
    return nullptr;
  }
}
