#pragma once

#include "Toolkit/Window/Notify.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

/**
 * The environment of an operation that runs on a worker thread.  Its
 * reports are buffered and handed to a target environment on the UI
 * thread, at most once per #NOTIFY_DELAY and only the latest value of
 * each kind; the UI thread cancels it with Cancel(), which also wakes a
 * Sleep().
 *
 * The reporting operations may be called from one worker thread while
 * the UI thread cancels and receives.  The object must outlive the
 * worker's use of it; destroying it withdraws a pending delivery.
 */
class ThreadedOperationEnvironment : public OperationEnvironment {
public:
  /** Reports are delivered this long after the first of a burst. */
  static constexpr std::chrono::milliseconds NOTIFY_DELAY{250};

private:
  OperationEnvironment &target;

  UI::DelayedNotify notify;

  mutable std::mutex mutex;
  std::condition_variable cancel_cond;

  bool cancelled = false;
  CancelHandler cancel_handler;

  /* the reports not yet delivered; each flag says that its value changed */
  struct Data {
    StaticString<256> error;
    StaticString<512> text;
    unsigned range = 0, position = 0, extra = 0;
    bool error_changed = false, text_changed = false;
    bool range_changed = false, position_changed = false;
    bool extra_changed = false;
  } data;

public:
  explicit ThreadedOperationEnvironment(OperationEnvironment &_target) noexcept;
  ~ThreadedOperationEnvironment() noexcept override;

  /**
   * UI thread: sets the cancelled flag, wakes a Sleep() and calls the
   * cancel handler (under the lock).  Only the first call does anything.
   */
  void Cancel() noexcept;

  /**
   * Calls @p f under the lock unless the environment was cancelled, so
   * that no Cancel() can come between the check and the call.  Returns
   * whether it was called.  @p f must not call back into this object.
   */
  template<typename F>
  bool InvokeUnlessCancelled(F &&f) {
    const std::lock_guard lock(mutex);
    if (cancelled)
      return false;
    f();
    return true;
  }

  /**
   * UI thread: delivers the reports not yet delivered now, without
   * waiting for the delay (before the environment is released).
   */
  void DeliverPending() noexcept {
    notify.ClearNotification();
    OnNotification();
  }

  /* OperationEnvironment (worker side) */
  bool IsCancelled() const noexcept override;
  void SetCancelHandler(CancelHandler handler) noexcept override;
  void Sleep(std::chrono::nanoseconds duration) noexcept override;
  void SetErrorMessage(const char *text) noexcept override;
  void SetText(const char *text) noexcept override;
  void SetProgressRange(unsigned range) noexcept override;
  void SetProgressPosition(unsigned position) noexcept override;
  void SetProgressExtra(unsigned value) noexcept override;

protected:
  /** Asks for a delivery on the UI thread (any thread). */
  void SendNotification() noexcept {
    notify.SendNotification();
  }

  /**
   * UI thread, when the delayed notification fires: takes the changed
   * reports under the lock and forwards them to the target without it,
   * in this order: error, text, range, extra, position.  Subclasses may
   * extend it.
   */
  virtual void OnNotification() noexcept;

private:
  /** Stores @p value unless equal; true when it changed. */
  bool UpdateValue(unsigned &value, bool &changed, unsigned new_value) noexcept;
};
