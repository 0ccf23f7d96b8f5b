#pragma once

#include "OperationEnvironment.hpp"

/**
 * Forwards to the environment plugged into it, if any; without one it is
 * never cancelled, ignores reports and sleeps itself.
 */
class PluggableOperationEnvironment : public OperationEnvironment {
  OperationEnvironment *other = nullptr;

public:
  void SetOperationEnvironment(OperationEnvironment *_other) noexcept {
    other = _other;
  }

  OperationEnvironment *GetOperationEnvironment() const noexcept {
    return other;
  }

  void SetProgressRange(unsigned range) noexcept override;
  void SetProgressPosition(unsigned position) noexcept override;
  void SetProgressExtra(unsigned value) noexcept override;

  bool IsCancelled() const noexcept override;
  void SetCancelHandler(CancelHandler handler) noexcept override;
  void Sleep(std::chrono::nanoseconds duration) noexcept override;
  void SetErrorMessage(const char *text) noexcept override;
  void SetText(const char *text) noexcept override;
};
