#include "InstallHooks.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Shell/BackendAccess.hpp"

void
ShellHooks::InstallGeodataHooks() noexcept
{
  suspend_all_threads.Install(SuspendAllThreads);
  resume_all_threads.Install(ResumeAllThreads);
}
