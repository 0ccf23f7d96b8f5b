#pragma once

#include <cstddef>
#include <memory>
#include <span>

/** A heap array whose capacity only grows; growing discards the contents. */
template<typename T>
class AllocatedArray {
  std::unique_ptr<T[]> data_;
  std::size_t capacity_ = 0;

public:
  AllocatedArray() noexcept = default;

  explicit AllocatedArray(std::size_t n)
    : data_(new T[n]), capacity_(n) {}

  AllocatedArray(AllocatedArray &&) noexcept = default;
  AllocatedArray &operator=(AllocatedArray &&) noexcept = default;

  std::size_t capacity() const noexcept { return capacity_; }
  std::size_t size() const noexcept { return capacity_; }
  bool empty() const noexcept { return capacity_ == 0; }

  T *data() noexcept { return data_.get(); }
  const T *data() const noexcept { return data_.get(); }

  T &operator[](std::size_t i) noexcept { return data_[i]; }
  const T &operator[](std::size_t i) const noexcept { return data_[i]; }

  T *begin() noexcept { return data(); }
  T *end() noexcept { return data() + capacity_; }
  const T *begin() const noexcept { return data(); }
  const T *end() const noexcept { return data() + capacity_; }

  operator std::span<T>() noexcept { return {data(), capacity_}; }

  /**
   * Makes room for at least @p n elements.  When it has to grow, the old
   * array is released first and the new one is uninitialised.  Returns
   * the array.
   */
  T *GrowDiscard(std::size_t n) {
    if (n > capacity_) {
      data_.reset();
      capacity_ = 0;
      data_.reset(new T[n]);
      capacity_ = n;
    }
    return data();
  }
};
