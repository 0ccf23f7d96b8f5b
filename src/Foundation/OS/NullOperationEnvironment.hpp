#pragma once

#include "OperationEnvironment.hpp"

/** Ignores everything; never cancelled; Sleep() returns at once. */
class NullOperationEnvironment : public OperationEnvironment {
public:
  void SetProgressRange(unsigned) noexcept override {}
  void SetProgressPosition(unsigned) noexcept override {}
  void SetProgressExtra(unsigned) noexcept override {}

  bool IsCancelled() const noexcept override { return false; }
  void SetCancelHandler(CancelHandler) noexcept override {}
  void Sleep(std::chrono::nanoseconds) noexcept override {}
  void SetErrorMessage(const char *) noexcept override {}
  void SetText(const char *) noexcept override {}
};

/** Like NullOperationEnvironment, but Sleep() really sleeps. */
class QuietOperationEnvironment : public NullOperationEnvironment {
public:
  void Sleep(std::chrono::nanoseconds duration) noexcept override;
};
