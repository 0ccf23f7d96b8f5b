#include "Task/Factory/TaskValidationErrors.hpp"
#include "Foundation/OS/Translation.hpp"

#include <array>

const char *
GetTaskValidationErrorText(TaskValidationErrorType type) noexcept
{
  static constexpr std::array<const char *, TASK_VALIDATION_ERROR_COUNT> texts{
    N_("No valid start"),
    N_("No valid finish"),
    N_("Task not closed"),
    N_("All turnpoints not the same type"),
    N_("Incorrect number of turnpoints"),
    N_("Too many turnpoints"),
    N_("Not enough turnpoints"),
    N_("Turnpoints not unique"),
    N_("Empty task"),
    N_("non-FAI turn points"),
    N_("non-MAT turn points"),
    N_("Wrong shape"),
  };

  const unsigned i = static_cast<unsigned>(type);
  return i < texts.size() ? texts[i] : "";
}
