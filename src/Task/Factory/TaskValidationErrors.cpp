#include "Task/Factory/TaskValidationErrors.hpp"

#include <array>

const char *
GetTaskValidationErrorText(TaskValidationErrorType type) noexcept
{
  static constexpr std::array<const char *, TASK_VALIDATION_ERROR_COUNT> texts{
    "No valid start",
    "No valid finish",
    "Task not closed",
    "All turnpoints not the same type",
    "Incorrect number of turnpoints",
    "Too many turnpoints",
    "Not enough turnpoints",
    "Turnpoints not unique",
    "Empty task",
    "non-FAI turn points",
    "non-MAT turn points",
    "Wrong shape",
  };

  const unsigned i = static_cast<unsigned>(type);
  return i < texts.size() ? texts[i] : "";
}
