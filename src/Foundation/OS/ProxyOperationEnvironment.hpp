#pragma once

#include "OperationEnvironment.hpp"

#include <cstdint>

/** Forwards everything to another environment. */
class ProxyOperationEnvironment : public OperationEnvironment {
protected:
  OperationEnvironment &other;

public:
  explicit ProxyOperationEnvironment(OperationEnvironment &_other) noexcept
    : other(_other) {}

  void SetProgressRange(unsigned range) noexcept override;
  void SetProgressPosition(unsigned position) noexcept override;
  void SetProgressExtra(unsigned value) noexcept override;

  bool IsCancelled() const noexcept override;
  void SetCancelHandler(CancelHandler handler) noexcept override;
  void Sleep(std::chrono::nanoseconds duration) noexcept override;
  void SetErrorMessage(const char *text) noexcept override;
  void SetText(const char *text) noexcept override;
};

/**
 * Maps a sub-task onto the slice [start, end) of the parent's progress:
 * position p of the sub-task's own range becomes start + p * span / range.
 * A position before any range is set is ignored.
 */
class SubOperationEnvironment : public ProxyOperationEnvironment {
  const std::uint32_t start, span;
  std::uint32_t range = 0;

public:
  SubOperationEnvironment(OperationEnvironment &_other, unsigned _start,
                          unsigned _end) noexcept
    : ProxyOperationEnvironment(_other),
      start(_start), span(_end > _start ? _end - _start : 0) {}

  void SetProgressRange(unsigned range) noexcept override;
  void SetProgressPosition(unsigned position) noexcept override;
};

/** Hides cancellation from the operation: never cancelled, and its sleep
    is not interrupted. */
class NoCancelOperationEnvironment : public ProxyOperationEnvironment {
public:
  using ProxyOperationEnvironment::ProxyOperationEnvironment;

  bool IsCancelled() const noexcept override { return false; }
  void SetCancelHandler(CancelHandler) noexcept override {}
  void Sleep(std::chrono::nanoseconds duration) noexcept override;
};
