#include "StatusMessage.hpp"
#include "LogFile.hpp"

#include "Translation.hpp"

#include <exception>
#include <string>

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

void
AddFileErrorMessage(std::string_view name, std::string_view problem) noexcept
{
  try {
    if (const auto slash = name.find_last_of("/\\"); slash != name.npos)
      name.remove_prefix(slash + 1);

    std::string text{TranslateText("Error in file")};
    text += ' ';
    text += name;
    if (!problem.empty())
      text += ':';
    const std::string data{problem};
    AddStatusMessage(text.c_str(), data.empty() ? nullptr : data.c_str());
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "AddFileErrorMessage() failed");
  }
}
