#pragma once

#include <functional>
#include <utility>

/**
 * A named upward call: a lower library declares the hook with a default
 * behaviour, and a higher library (or the program's start-up) installs the
 * real implementation before any other thread starts.  Tests install fakes
 * through Hook::Scoped, which restores the previous function when it goes
 * out of scope.
 *
 * Calls are not synchronised: install before other threads run, never
 * while they may call the hook.
 */
template<typename Signature>
class Hook;

template<typename R, typename... Args>
class Hook<R(Args...)> {
public:
  using Function = std::function<R(Args...)>;

private:
  Function default_function;
  Function installed;

public:
  explicit Hook(Function _default) noexcept
    :default_function(std::move(_default)) {}

  Hook(const Hook &) = delete;
  Hook &operator=(const Hook &) = delete;

  R operator()(Args... args) const {
    if (installed)
      return installed(std::forward<Args>(args)...);
    return default_function(std::forward<Args>(args)...);
  }

  bool IsInstalled() const noexcept {
    return static_cast<bool>(installed);
  }

  /** Install the real function; an empty function restores the default. */
  void Install(Function f) noexcept {
    installed = std::move(f);
  }

  void Reset() noexcept {
    installed = nullptr;
  }

  /** Installs a function for the lifetime of this object (tests). */
  class Scoped {
    Hook &hook;
    Function previous;

  public:
    Scoped(Hook &_hook, Function f) noexcept
      :hook(_hook), previous(std::move(_hook.installed)) {
      hook.installed = std::move(f);
    }

    ~Scoped() noexcept {
      hook.installed = std::move(previous);
    }

    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;
  };
};
