#include "SystemError.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cerrno>

std::system_error
MakeErrno(int code, const char *text) noexcept
{
  return std::system_error(code, std::generic_category(), text);
}

std::system_error
MakeErrno(const char *text) noexcept
{
  return MakeErrno(errno, text);
}

std::system_error
MakeLastError(int code, const char *text) noexcept
{
  return std::system_error(code, std::system_category(), text);
}

std::system_error
MakeLastError(const char *text) noexcept
{
  return MakeLastError(errno, text);
}

std::system_error
MakeSocketError(int code, const char *text) noexcept
{
  return MakeLastError(code, text);
}

std::system_error
MakeSocketError(const char *text) noexcept
{
  return MakeLastError(errno, text);
}

std::system_error
VFormatSystemError(int code, fmt::string_view format,
                   fmt::format_args args) noexcept
{
  /* the system's text is appended once, by the category */
  char buffer[512];
  try {
    auto result = fmt::vformat_to_n(buffer, sizeof(buffer) - 1, format, args);
    *result.out = 0;
    if (result.size > sizeof(buffer) - 1)
      CropIncompleteUTF8(buffer);
  } catch (...) {
    const std::size_t n = std::min(format.size(), sizeof(buffer) - 1);
    std::copy_n(format.data(), n, buffer);
    buffer[n] = 0;
  }

  return MakeLastError(code, buffer);
}
