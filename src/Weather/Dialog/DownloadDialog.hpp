#pragma once

#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"

#include <optional>
#include <utility>

/**
 * Runs @p task on the HTTP client's loop under a modal progress dialog
 * with a Cancel button; the task's reports reach the dialog through
 * @p env.  False when cancelled; what the task threw is rethrown.
 * Throws when there is no main window or no HTTP client.
 */
bool
RunCoDownloadDialog(const char *caption, Co::Task<void> task,
                    PluggableOperationEnvironment &env);

namespace WeatherDialogDetail {

template<typename T>
Co::Task<void>
StoreResult(Co::Task<T> task, std::optional<T> &out)
{
  out.emplace(co_await std::move(task));
}

} // namespace WeatherDialogDetail

/**
 * A download of the weather dialog under a progress dialog captioned
 * @p caption: @p make_task gets the operation environment the task
 * reports to and returns the task.  The task's result, or nothing when
 * the pilot cancelled; what the task threw is rethrown.
 */
template<typename T, typename F>
std::optional<T>
RunDownloadDialog(const char *caption, F &&make_task)
{
  PluggableOperationEnvironment env;
  std::optional<T> result;
  if (!RunCoDownloadDialog(caption,
                           WeatherDialogDetail::StoreResult<T>(make_task(env),
                                                               result),
                           env))
    return std::nullopt;
  return result;
}
