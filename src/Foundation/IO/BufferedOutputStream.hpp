#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

class OutputStream;

/**
 * Collects small writes in a buffer and passes them to an OutputStream in
 * large pieces.  Destroying it does not flush: call Flush() (and then
 * commit the stream) at the end.
 */
class BufferedOutputStream {
  OutputStream &os;

  std::size_t read_position = 0, fill_position = 0;
  const std::size_t capacity;
  std::unique_ptr<std::byte[]> storage;

public:
  static constexpr std::size_t DEFAULT_SIZE = 32768;

  explicit BufferedOutputStream(OutputStream &_os,
                                std::size_t _capacity = DEFAULT_SIZE);
  ~BufferedOutputStream() noexcept;

  BufferedOutputStream(const BufferedOutputStream &) = delete;
  BufferedOutputStream &operator=(const BufferedOutputStream &) = delete;

  void Write(std::span<const std::byte> src);

  void Write(std::string_view text) {
    Write(std::as_bytes(std::span{text}));
  }

  void WriteChar(char ch) {
    Write(std::string_view{&ch, 1});
  }

  /** writes @p n tab characters */
  void WriteIndent(unsigned n);

  /** writes the pending bytes to the stream */
  void Flush();

  template<typename... Args>
  void Format(fmt::format_string<Args...> format, Args &&...args) {
    VFormat(format, fmt::make_format_args(args...));
  }

  void VFormat(fmt::string_view format, fmt::format_args args);

private:
  bool TryAppend(std::span<const std::byte> src) noexcept;
};
