#include "PopupOperationEnvironment.hpp"
#include "Foundation/OS/StatusMessage.hpp"

void
PopupOperationEnvironment::SetErrorMessage(const char *text) noexcept
{
  AddStatusMessage(text);
}
