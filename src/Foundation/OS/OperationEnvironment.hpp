#pragma once

#include <chrono>
#include <exception>
#include <functional>

/** Receives the progress of a long operation. */
class ProgressListener {
public:
  virtual ~ProgressListener() noexcept = default;

  /** Number of steps of the whole operation. */
  virtual void SetProgressRange(unsigned range) noexcept = 0;
  /** Steps done. */
  virtual void SetProgressPosition(unsigned position) noexcept = 0;
  /** A further progress value; passed on by proxies, used by no sink. */
  virtual void SetProgressExtra(unsigned value) noexcept = 0;
};

/** The listener that ignores everything. */
class QuietProgress final : public ProgressListener {
public:
  void SetProgressRange(unsigned) noexcept override {}
  void SetProgressPosition(unsigned) noexcept override {}
  void SetProgressExtra(unsigned) noexcept override {}
};

/**
 * What a long operation (opening a device, loading a map, downloading a
 * flight) reports to and asks of whoever started it: progress, status
 * text, errors, cancellation and a sleep that a cancel interrupts.
 */
class OperationEnvironment : public ProgressListener {
public:
  using CancelHandler = std::function<void()>;

  OperationEnvironment() noexcept = default;
  OperationEnvironment(const OperationEnvironment &) = delete;
  OperationEnvironment &operator=(const OperationEnvironment &) = delete;

  /** Whether the user cancelled the operation. */
  virtual bool IsCancelled() const noexcept = 0;

  /** Installs the function to call when a cancel arrives; an empty one
      removes it. */
  virtual void SetCancelHandler(CancelHandler handler) noexcept = 0;

  /** Waits, returning early on cancel where the variant supports it. */
  virtual void Sleep(std::chrono::nanoseconds duration) noexcept = 0;

  /** Reports an error to the user. */
  virtual void SetErrorMessage(const char *text) noexcept = 0;

  /** The operation's status text. */
  virtual void SetText(const char *text) noexcept = 0;

  /** Reports the exception and its nested ones as one message. */
  void SetError(std::exception_ptr e) noexcept;
  void SetError(const std::exception &e) noexcept;
};
