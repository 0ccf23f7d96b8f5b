#pragma once

#include "Notify.hpp"
#include "Foundation/OS/Event/CoInjectTask.hpp"
#include "Foundation/OS/Event/CoTask.hpp"

#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

class EventLoop;

namespace UI {

/**
 * Runs a coroutine task on the I/O loop and hands its value, or what it
 * threw, to the UI thread.  Starting again, Cancel() and the destructor
 * destroy a coroutine still running and drop a delivery not yet made:
 * a late result never reaches an owner that has moved on.  UI thread
 * only, apart from the loop's side.
 */
template<typename T>
class CoInjectFunction {
public:
  using SuccessFunction = std::function<void(T &&value)>;
  using ErrorFunction = std::function<void(std::exception_ptr error)>;

private:
  Co::InjectTask inject;
  Notify notify{[this]{ OnNotify(); }};

  SuccessFunction on_success;
  ErrorFunction on_error;

  std::mutex mutex;
  std::optional<T> value;
  std::exception_ptr error;
  bool ready = false;

public:
  explicit CoInjectFunction(::EventLoop &loop) noexcept :inject(loop) {}

  ~CoInjectFunction() noexcept {
    Cancel();
  }

  CoInjectFunction(const CoInjectFunction &) = delete;
  CoInjectFunction &operator=(const CoInjectFunction &) = delete;

  /** Whether a task runs or its result waits for the UI thread. */
  bool IsBusy() noexcept {
    if (inject.IsPending())
      return true;
    const std::lock_guard lock{mutex};
    return ready;
  }

  void Start(Co::Task<T> task, SuccessFunction success, ErrorFunction failure) {
    Cancel();
    on_success = std::move(success);
    on_error = std::move(failure);
    inject.Start(Run(*this, std::move(task)), [this](std::exception_ptr e) {
      {
        const std::lock_guard lock{mutex};
        error = std::move(e);
        ready = true;
      }
      notify.SendNotification();
    });
  }

  void Cancel() noexcept {
    /* synchronous: afterwards the completion has run or never will */
    inject.Cancel();
    notify.ClearNotification();
    const std::lock_guard lock{mutex};
    value.reset();
    error = nullptr;
    ready = false;
  }

private:
  static Co::Task<void> Run(CoInjectFunction &self, Co::Task<T> task) {
    std::optional<T> result;
    {
      /* the request's frame goes here, on the loop's thread */
      Co::Task<T> t = std::move(task);
      result.emplace(co_await t);
    }
    const std::lock_guard lock{self.mutex};
    self.value = std::move(result);
  }

  void OnNotify() noexcept {
    std::optional<T> v;
    std::exception_ptr e;
    {
      const std::lock_guard lock{mutex};
      if (!ready)
        return;
      ready = false;
      v = std::move(value);
      value.reset();
      e = std::move(error);
      error = nullptr;
    }

    if (e) {
      if (on_error)
        on_error(std::move(e));
    } else if (v && on_success)
      on_success(std::move(*v));
  }
};

} // namespace UI
