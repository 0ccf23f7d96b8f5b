#pragma once

#include <functional>
#include <utility>

/**
 * A call that only tests (and benchmarks) replace: a clock, a system
 * query, an exit, a timing probe.  Unlike a Hook it is no upward call:
 * the program always runs the default given here, and nothing but
 * TestSeam::Scoped replaces it, for the lifetime of that object.
 *
 * Calls are not synchronised: replace it before the threads that call it
 * start, or on the thread that calls it.
 */
template<typename Signature>
class TestSeam;

template<typename R, typename... Args>
class TestSeam<R(Args...)> {
public:
  using Function = std::function<R(Args...)>;

private:
  Function default_function;
  Function replaced;

public:
  explicit TestSeam(Function _default) noexcept
    :default_function(std::move(_default)) {}

  TestSeam(const TestSeam &) = delete;
  TestSeam &operator=(const TestSeam &) = delete;

  R operator()(Args... args) const {
    if (replaced)
      return replaced(std::forward<Args>(args)...);
    return default_function(std::forward<Args>(args)...);
  }

  /** Replaces the function until this object goes (tests). */
  class Scoped {
    TestSeam &seam;
    Function previous;

  public:
    Scoped(TestSeam &_seam, Function f) noexcept
      :seam(_seam), previous(std::move(_seam.replaced)) {
      seam.replaced = std::move(f);
    }

    ~Scoped() noexcept {
      seam.replaced = std::move(previous);
    }

    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;
  };
};
