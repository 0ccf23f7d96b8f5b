#include "VerboseOperationEnvironment.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <exception>

void
VerboseOperationEnvironment::SetText(const char *text) noexcept
{
  if (display.IsProgressEnabled()) {
    try {
      display.CreateProgressWindow();
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "Failed to create the progress window");
    }

    if (!display.HasProgressWindow())
      return;

    display.SetProgressMessage(text);
    display.RedrawProgress();
    last_position.Reset();
  } else if (display.HasProgressWindow()) {
    display.SetProgressMessage(text);
    display.RedrawProgress();
  }
}

void
VerboseOperationEnvironment::SetProgressRange(unsigned range) noexcept
{
  if (!display.HasProgressWindow())
    return;

  display.SetProgressWindowRange(range);
  last_position.Reset();
}

void
VerboseOperationEnvironment::SetProgressPosition(unsigned position) noexcept
{
  if (!display.HasProgressWindow() ||
      !last_position.CheckUpdate(POSITION_INTERVAL))
    return;

  display.SetProgressWindowValue(position);
  display.RedrawProgress();
}
