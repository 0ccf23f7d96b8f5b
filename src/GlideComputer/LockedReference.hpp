#pragma once

#include <mutex>

/** A reference to @p T that holds its owner's lock while it lives. */
template<typename T>
class LockedReference {
  std::unique_lock<std::mutex> lock;
  T &value;

public:
  LockedReference(std::mutex &mutex, T &_value) noexcept
    :lock(mutex), value(_value) {}

  T &operator*() const noexcept {
    return value;
  }

  T *operator->() const noexcept {
    return &value;
  }
};
