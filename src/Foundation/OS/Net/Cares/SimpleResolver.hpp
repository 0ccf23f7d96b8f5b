#pragma once

#include "CaresHandler.hpp"
#include "Foundation/OS/Net/Cancellable.hpp"

#include <forward_list>

namespace Cares {

class Channel;

/**
 * One lookup that collects the addresses, each with the given port, and
 * reports them once to a SimpleHandler.  Destroying it cancels a running
 * lookup.  Loop thread only.
 */
class SimpleResolver final : Handler {
  /** in reverse arrival order until the lookup ends */
  std::forward_list<AllocatedSocketAddress> addresses;

  CancellablePointer cancel_ptr;

  SimpleHandler &handler;

  /** applied to every address; 0 leaves them as resolved */
  unsigned port;

public:
  SimpleResolver(SimpleHandler &_handler, unsigned _port) noexcept
    :handler(_handler), port(_port) {}

  ~SimpleResolver() noexcept;

  SimpleResolver(const SimpleResolver &) = delete;
  SimpleResolver &operator=(const SimpleResolver &) = delete;

  bool IsRunning() const noexcept {
    return static_cast<bool>(cancel_ptr);
  }

  void Start(Channel &channel, const char *name);

private:
  void OnCaresAddress(SocketAddress address) noexcept override;
  void OnCaresSuccess() noexcept override;
  void OnCaresError(std::exception_ptr error) noexcept override;
};

} // namespace Cares
