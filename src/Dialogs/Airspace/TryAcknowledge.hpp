#pragma once

#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

#include <exception>

/**
 * Runs one change of the warning manager; a failure is logged and shown
 * as a status message (a button must not throw into the event loop).
 * False when it failed.
 */
template<typename F>
bool
TryAcknowledge(const char *failure, F &&f) noexcept
{
  try {
    f();
    return true;
  } catch (const std::exception &e) {
    LogFormat("{}: {}", failure, e.what());
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), failure);
  }
  AddStatusMessage(TranslateText(failure));
  return false;
}
