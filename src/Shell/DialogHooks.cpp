#include "DialogHooks.hpp"
#include "Components.hpp"
#include "Version.hpp"
#include "Device/Job/DeviceJobs.hpp"
#include "DeviceDriver/FlightDownload.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "Forms/Progress/JobDialog.hpp"
#include "NetClient/Curl/Global.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "Forms/Info/ProgramInfo.hpp"
#include "Forms/Markdown/Links.hpp"
#include "Forms/Progress/ProgressDialog.hpp"
#include "Forms/UIGlobals.hpp"

#include <cstring>

/** The revision at the end of the full version text. */
static const char *
GetRevision() noexcept
{
  const char *hash = std::strrchr(zeplor_full_version, '#');
  return hash != nullptr ? hash + 1 : "unknown";
}

static Co::Task<void>
RunAndStore(const CoOperation &operation, ProgressListener &progress,
            bool &result)
{
  result = co_await operation(progress);
}

void
InstallDialogHooks() noexcept
{
  /* downloads over HTTP run on the I/O loop under a dialog with Cancel */
  run_co_operation.Install([](const char *caption, const CoOperation &operation,
                              OperationEnvironment &env) -> std::optional<bool> {
    UI::SingleWindow *main = UIGlobals::GetMainWindow();
    if (main == nullptr || global_curl == nullptr)
      return RunCoOperationWaiting(caption, operation, env);

    PluggableOperationEnvironment progress;
    bool result = false;
    if (!ShowCoDialog(*main, UIGlobals::GetDialogLook(), caption,
                      RunAndStore(operation, progress, result), &progress,
                      global_curl->GetEventLoop()))
      return std::nullopt;
    return result;
  });

  create_job_progress_dialog.Install([](const char *caption)
                                     -> std::unique_ptr<JobProgressDialog> {
    UI::SingleWindow *main = UIGlobals::GetMainWindow();
    if (main == nullptr)
      return nullptr;
    return std::make_unique<ProgressDialog>(*main, UIGlobals::GetDialogLook(),
                                            caption);
  });

  set_link_frequency.Install([](bool active, RadioFrequency frequency,
                                const char *label) {
    auto &set = active ? SettingsActions::SetActiveFrequency
      : SettingsActions::SetStandbyFrequency;
    set(GetComputerSettings(), frequency, label, true);
  });

  get_program_info.Install([] {
    return ProgramInfo{"Zeplor", zeplor_version, GetRevision()};
  });
}
