#include "TaskPointKinds.hpp"
#include "WindowControl.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Foundation/OS/Translation.hpp"
#include "TaskGlide/TaskPointFactoryType.hpp"

static_assert(NUM_TASK_POINT_KINDS == TASK_POINT_FACTORY_TYPE_COUNT);

const char *
GetTaskPointKindName(unsigned i) noexcept
{
  return i < NUM_TASK_POINT_KINDS
    ? GetTaskPointFactoryTypeName(static_cast<TaskPointFactoryType>(i))
    : nullptr;
}

const char *
GetTaskPointKindHelp(unsigned i) noexcept
{
  return i < NUM_TASK_POINT_KINDS
    ? GetTaskPointFactoryTypeDescription(static_cast<TaskPointFactoryType>(i))
    : nullptr;
}

void
FillTaskPointKinds(WndProperty &row, std::uint32_t mask, unsigned current)
{
  auto &df = static_cast<DataFieldEnum &>(*row.GetDataField());
  df.EnableItemHelp(true);

  for (unsigned i = 0; i < NUM_TASK_POINT_KINDS; ++i)
    if (mask & (std::uint32_t{1} << i))
      df.AddChoice(i, TranslateText(GetTaskPointKindName(i)), nullptr,
                   TranslateText(GetTaskPointKindHelp(i)));

  df.SetValue(current);
  row.RefreshDisplay();
}
