#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

/**
 * Builds a NUL-terminated text in a caller-supplied buffer.  An append
 * that does not fit (with its NUL) throws Overflow and writes nothing, so
 * the buffer always holds the text of all appends that succeeded.  Crop
 * the result with CropIncompleteUTF8() after catching Overflow.
 */
template<typename T>
class BasicStringBuilder {
  T *p;
  T *const end;

public:
  using value_type = T;

  /** Thrown when the buffer is full; carries no message. */
  struct Overflow {};

  BasicStringBuilder(T *buffer, std::size_t size) noexcept
    : p(buffer), end(buffer + size) {
    assert(size > 0);
    *p = T{};
  }

  explicit BasicStringBuilder(std::span<T> buffer) noexcept
    : BasicStringBuilder(buffer.data(), buffer.size()) {}

  T *GetTail() const noexcept { return p; }

  /** Room for text, not counting the NUL. */
  std::size_t GetRemainingSize() const noexcept { return end - p - 1; }

  bool IsFull() const noexcept { return p + 1 >= end; }

  void CheckAppend(std::size_t n) const {
    if (n >= std::size_t(end - p))
      throw Overflow{};
  }

  void Append(const T *src, std::size_t n) {
    CheckAppend(n);
    std::memcpy(p, src, n * sizeof(T));
    p += n;
    *p = T{};
  }

  void Append(std::basic_string_view<T> src) {
    Append(src.data(), src.size());
  }

  void Append(const T *src) {
    Append(std::basic_string_view<T>{src});
  }

  void AppendChar(T ch) {
    CheckAppend(1);
    *p++ = ch;
    *p = T{};
  }
};

using StringBuilder = BasicStringBuilder<char>;
