#include "StatusMessage.hpp"
#include "LogFile.hpp"

#include <exception>

Hook<void(const char *text, const char *data)> add_status_message{
  [](const char *text, const char *data) {
    if (data != nullptr && *data != 0)
      LogFormat("{} {}", text, data);
    else
      LogString(text);
  }};

void
AddStatusMessage(const char *text, const char *data) noexcept
{
  if (text == nullptr)
    return;

  try {
    add_status_message(text, data);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "AddStatusMessage() failed");
  }
}
