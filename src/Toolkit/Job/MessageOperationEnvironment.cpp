#include "MessageOperationEnvironment.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <exception>

void
MessageOperationEnvironment::SetErrorMessage(const char *text) noexcept
{
  try {
    show_message_box(text != nullptr ? text : "", "", MB_ICONERROR);
  } catch (...) {
    /* the error must not get lost with the box */
    LogFormat("{}", text != nullptr ? text : "");
    LogErrorWithMessage(std::current_exception(), "ShowMessageBox() failed");
  }
}
