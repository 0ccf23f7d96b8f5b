#include "InstallHooks.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "GlideComputer/MergeThread.hpp"
#include "Shell/Components.hpp"

static MergeThread *
GetMergeThread() noexcept
{
  return backend_components != nullptr
    ? backend_components->merge_thread.get()
    : nullptr;
}

void
ShellHooks::InstallDeviceHooks() noexcept
{
  suspend_merge_thread.Install([]{
    if (auto *t = GetMergeThread(); t != nullptr && t->IsDefined())
      t->Suspend();
  });
  resume_merge_thread.Install([]{
    if (auto *t = GetMergeThread(); t != nullptr && t->IsDefined())
      t->Resume();
  });
}
