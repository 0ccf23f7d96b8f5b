#pragma once

#include "TruncateString.hpp"

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace StaticStringDetail {

/* printf into @p size bytes at @p dest; a cut result is cropped to whole
   characters, a formatter error leaves the old text (an empty string at
   @p dest) */
void
VFormat(char *dest, std::size_t size, const char *format,
        std::va_list args) noexcept;

} // namespace StaticStringDetail

/**
 * A fixed-capacity text buffer of N bytes that always holds a
 * NUL-terminated, valid UTF-8 string of at most N - 1 bytes.  Everything
 * that does not fit is cut silently.
 */
template<std::size_t N>
class StaticString {
  static_assert(N > 0);

  char data_[N];

public:
  static constexpr std::size_t CAPACITY = N;

  constexpr StaticString() noexcept : data_{} {}

  StaticString(std::string_view text) noexcept { Assign(text); }

  StaticString &operator=(std::string_view text) noexcept {
    Assign(text);
    return *this;
  }

  static constexpr std::size_t capacity() noexcept { return N; }

  std::size_t length() const noexcept { return std::strlen(data_); }
  std::size_t size() const noexcept { return length(); }
  bool empty() const noexcept { return data_[0] == 0; }
  bool full() const noexcept { return length() == N - 1; }

  void clear() noexcept { data_[0] = 0; }

  const char *c_str() const noexcept { return data_; }

  /** Direct access for functions that write into the buffer; they must
      keep it NUL-terminated within N bytes. */
  char *buffer() noexcept { return data_; }

  operator std::string_view() const noexcept { return data_; }

  char operator[](std::size_t i) const noexcept { return data_[i]; }

  bool operator==(std::string_view other) const noexcept {
    return std::string_view{data_} == other;
  }

  void Assign(std::string_view text) noexcept {
    CopyTruncateString(data_, N, text);
  }

  void Append(std::string_view text) noexcept {
    const std::size_t len = length();
    CopyTruncateString(data_ + len, N - len, text);
  }

  StaticString &operator+=(std::string_view text) noexcept {
    Append(text);
    return *this;
  }

  [[gnu::format(printf, 2, 3)]]
  void Format(const char *format, ...) noexcept {
    std::va_list args;
    va_start(args, format);
    StaticStringDetail::VFormat(data_, N, format, args);
    va_end(args);
  }

  [[gnu::format(printf, 2, 3)]]
  void AppendFormat(const char *format, ...) noexcept {
    const std::size_t len = length();
    std::va_list args;
    va_start(args, format);
    StaticStringDetail::VFormat(data_ + len, N - len, format, args);
    va_end(args);
  }
};
