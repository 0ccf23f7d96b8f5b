#include "DownloadDialog.hpp"
#include "Forms/Progress/JobDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "NetClient/Curl/Global.hpp"

#include <stdexcept>

bool
RunCoDownloadDialog(const char *caption, Co::Task<void> task,
                    PluggableOperationEnvironment &env)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    throw std::runtime_error("No main window");
  if (global_curl == nullptr)
    throw std::runtime_error("No HTTP client");

  return ShowCoDialog(*main, UIGlobals::GetDialogLook(), caption,
                      std::move(task), &env, global_curl->GetEventLoop());
}
