#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace Co {

template<typename T>
class Task;

/** Called when a coroutine ends without an awaiting coroutine; it takes
    over the exception that escaped (null on success). */
using CompletionFunction = void (*)(void *context,
                                    std::exception_ptr error) noexcept;

namespace detail {

struct PromiseBase {
  /** the coroutine awaiting this one, resumed when it ends */
  std::coroutine_handle<> continuation;

  /** or else this function */
  CompletionFunction completion = nullptr;
  void *completion_context = nullptr;

  std::exception_ptr error;

  std::suspend_always initial_suspend() const noexcept {
    return {};
  }

  struct FinalAwaiter {
    bool await_ready() const noexcept {
      return false;
    }

    template<typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      PromiseBase &p = h.promise();
      if (p.continuation)
        return p.continuation;

      if (p.completion != nullptr) {
        /* the function may destroy this frame: touch nothing after it */
        const auto f = p.completion;
        void *const context = p.completion_context;
        f(context, std::move(p.error));
      }

      return std::noop_coroutine();
    }

    void await_resume() const noexcept {}
  };

  FinalAwaiter final_suspend() const noexcept {
    return {};
  }

  void unhandled_exception() noexcept {
    error = std::current_exception();
  }
};

template<typename T>
struct Promise : PromiseBase {
  std::optional<T> value;

  Task<T> get_return_object() noexcept;

  template<typename U>
  void return_value(U &&u) {
    value.emplace(std::forward<U>(u));
  }
};

template<>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;

  void return_void() noexcept {}
};

} // namespace detail

/**
 * A lazily started coroutine: nothing runs until it is awaited or resumed.
 * Owns its frame; destroying the task destroys the frame, which ends any
 * I/O it waits for through the destructors of its awaitables.
 */
template<typename T>
class [[nodiscard]] Task {
public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

private:
  Handle coroutine;

public:
  Task() noexcept = default;

  explicit Task(Handle _coroutine) noexcept
    :coroutine(_coroutine) {}

  Task(Task &&src) noexcept
    :coroutine(std::exchange(src.coroutine, nullptr)) {}

  ~Task() noexcept {
    if (coroutine)
      coroutine.destroy();
  }

  Task &operator=(Task &&src) noexcept {
    std::swap(coroutine, src.coroutine);
    return *this;
  }

  explicit operator bool() const noexcept {
    return static_cast<bool>(coroutine);
  }

  /** Hands the frame over to the caller. */
  Handle Release() noexcept {
    return std::exchange(coroutine, nullptr);
  }

  struct Awaiter {
    Handle coroutine;

    bool await_ready() const noexcept {
      return coroutine.done();
    }

    std::coroutine_handle<> await_suspend(std::coroutine_handle<> continuation) noexcept {
      coroutine.promise().continuation = continuation;
      return coroutine;
    }

    T await_resume() {
      auto &p = coroutine.promise();
      if (p.error)
        std::rethrow_exception(std::exchange(p.error, nullptr));

      if constexpr (!std::is_void_v<T>) {
        T result = std::move(*p.value);
        return result;
      }
    }
  };

  /** Starts the task; the awaiter resumes when it ended. */
  Awaiter operator co_await() const noexcept {
    return Awaiter{coroutine};
  }
};

namespace detail {

template<typename T>
inline Task<T>
Promise<T>::get_return_object() noexcept
{
  return Task<T>{std::coroutine_handle<Promise<T>>::from_promise(*this)};
}

inline Task<void>
Promise<void>::get_return_object() noexcept
{
  return Task<void>{std::coroutine_handle<Promise<void>>::from_promise(*this)};
}

} // namespace detail

} // namespace Co
