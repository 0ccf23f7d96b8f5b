#include "InstallHooks.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"
#include "Shell/MainWindow.hpp"

void
ShellHooks::InstallGlideComputerHooks() noexcept
{
  /* the worker threads reach the UI thread only through notifications */
  send_data_notify.Install([]{
    if (auto *w = GetMainWindow()) {
      w->SendGPSUpdate(false);
      w->SendCalculatedUpdate();
    }
  });
  vario_bar_notify.Install([](bool redraw){
    if (auto *w = GetMainWindow())
      w->SendGPSUpdate(redraw);
  });
}
