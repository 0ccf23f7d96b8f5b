#pragma once

#include "Foundation/OS/Net/SocketAddress.hpp"

#include <exception>
#include <forward_list>

namespace Cares {

/** Receives the results of one lookup. */
class Handler {
public:
  /** One resolved address (borrowed for the call). */
  virtual void OnCaresAddress(SocketAddress address) noexcept = 0;

  /** The lookup ended with at least one answer. */
  virtual void OnCaresSuccess() noexcept = 0;

  virtual void OnCaresError(std::exception_ptr error) noexcept = 0;

protected:
  ~Handler() noexcept = default;
};

/** Receives the result of a SimpleResolver, once. */
class SimpleHandler {
public:
  /** The addresses in the order the answers arrived. */
  virtual void OnResolverSuccess(std::forward_list<AllocatedSocketAddress> addresses) noexcept = 0;

  virtual void OnResolverError(std::exception_ptr error) noexcept = 0;

protected:
  ~SimpleHandler() noexcept = default;
};

} // namespace Cares
