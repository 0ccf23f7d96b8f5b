#include "SimpleResolver.hpp"
#include "Channel.hpp"

namespace Cares {

SimpleResolver::~SimpleResolver() noexcept
{
  cancel_ptr.Cancel();
}

void
SimpleResolver::Start(Channel &channel, const char *name)
{
  cancel_ptr.Cancel();
  addresses.clear();
  channel.Lookup(name, *this, cancel_ptr);
}

void
SimpleResolver::OnCaresAddress(SocketAddress address) noexcept
{
  try {
    auto &a = addresses.emplace_front(address);
    if (port != 0)
      a.SetPort(port);
  } catch (...) {
    /* out of memory: this address is lost, the others go on */
  }
}

void
SimpleResolver::OnCaresSuccess() noexcept
{
  cancel_ptr = nullptr;
  addresses.reverse();
  /* the handler owns the list now; it may destroy us */
  handler.OnResolverSuccess(std::move(addresses));
}

void
SimpleResolver::OnCaresError(std::exception_ptr error) noexcept
{
  cancel_ptr = nullptr;
  addresses.clear();
  handler.OnResolverError(std::move(error));
}

} // namespace Cares
