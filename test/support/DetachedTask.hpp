#pragma once

#include "Foundation/OS/Event/CoTask.hpp"

#include <exception>

namespace E2E {

/** On the I/O thread: runs @p task with nobody awaiting it; its frame
    goes when it ends. */
inline void
StartDetached(Co::Task<void> task)
{
  auto handle = task.Release();
  handle.promise().completion = [](void *ctx, std::exception_ptr) noexcept {
    Co::Task<void>::Handle::from_address(ctx).destroy();
  };
  handle.promise().completion_context = handle.address();
  handle.resume();
}

} // namespace E2E
