#pragma once

#include <cstddef>

/** An operation in progress that its starter may cancel. */
class Cancellable {
public:
  /** After this, the operation reports nothing to its handler. */
  virtual void Cancel() noexcept = 0;

protected:
  ~Cancellable() noexcept = default;
};

/** Where a starter keeps the operation it may cancel; empty when idle. */
class CancellablePointer {
  Cancellable *cancellable = nullptr;

public:
  CancellablePointer() noexcept = default;

  CancellablePointer &operator=(Cancellable &c) noexcept {
    cancellable = &c;
    return *this;
  }

  CancellablePointer &operator=(std::nullptr_t) noexcept {
    cancellable = nullptr;
    return *this;
  }

  explicit operator bool() const noexcept {
    return cancellable != nullptr;
  }

  /** Cancels the operation and forgets it. */
  void Cancel() noexcept {
    Cancellable *c = cancellable;
    cancellable = nullptr;
    if (c != nullptr)
      c->Cancel();
  }
};
