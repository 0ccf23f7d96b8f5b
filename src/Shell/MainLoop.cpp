#include "MainLoop.hpp"
#include "MainWindow.hpp"
#include "ExitAction.hpp"
#include "OS/Signals.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"

int
RunMainLoop(MainWindow &main_window)
{
  auto *queue = EventQueue::GetInstance();
  if (queue == nullptr)
    return 0;

  main_window.RefreshIfInvalidated();
  first_frame_presented();

  /* a signal that came before the loop could see its event */
  if (IsTerminationRequested())
    SignalShutdown(true);

  UI::EventLoop loop(*queue, &main_window);
  SDL_Event event;
  while (main_window.IsDefined() && loop.Get(event))
    loop.Dispatch(event);

  return 0;
}
