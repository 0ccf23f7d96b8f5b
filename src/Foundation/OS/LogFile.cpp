// Interim log sink (standard error) until the log file lands.
#include "LogFile.hpp"
#include "Foundation/Util/Exception.hpp"

#include <cstdarg>
#include <cstdio>

void
LogString(std::string_view text) noexcept
{
  std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
}

void
LogPrintf(const char *format, ...) noexcept
{
  char buffer[259];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buffer, sizeof(buffer), format, ap);
  va_end(ap);
  LogString(buffer);
}

void
LogVFormat(fmt::string_view format, fmt::format_args args) noexcept
{
  try {
    fmt::memory_buffer buffer;
    fmt::vformat_to(std::back_inserter(buffer), format, args);
    LogString({buffer.data(), buffer.size()});
  } catch (...) {
  }
}

void
LogError(std::exception_ptr ep) noexcept
{
  LogString(GetFullMessage(ep));
}

void
LogErrorWithMessage(std::exception_ptr ep, const char *message) noexcept
{
  LogPrintf("%s: %s", message, GetFullMessage(ep).c_str());
}
