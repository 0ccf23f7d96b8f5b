#include "AsioThread.hpp"
#include "Foundation/OS/Net/Cares/Channel.hpp"

#include <memory>

AsioThread *asio_thread;
Cares::Channel *global_cares_channel;

void
AsioThread::Start()
{
  event_loop.SetAlive(true);

  try {
    Thread::Start();
  } catch (...) {
    event_loop.SetAlive(false);
    throw;
  }
}

void
AsioThread::Stop() noexcept
{
  if (!IsDefined())
    return;

  event_loop.InjectBreak();
  Thread::Join();

  /* nobody runs the loop any more: later calls must not wait for it */
  event_loop.SetAlive(false);
}

void
AsioThread::Run() noexcept
{
  event_loop.Run();
}

void
InitialiseAsioThread()
{
  auto thread = std::make_unique<AsioThread>();
  auto channel = std::make_unique<Cares::Channel>(thread->GetEventLoop());
  thread->Start();

  asio_thread = thread.release();
  global_cares_channel = channel.release();
}

void
DeinitialiseAsioThread() noexcept
{
  if (asio_thread == nullptr)
    return;

  if (global_cares_channel != nullptr) {
    Cares::Channel *channel = std::exchange(global_cares_channel, nullptr);
    /* its socket events and timer belong to the loop thread */
    try {
      asio_thread->GetEventLoop().InjectCall([channel]{ delete channel; });
    } catch (...) {
    }
  }

  delete std::exchange(asio_thread, nullptr);
}
