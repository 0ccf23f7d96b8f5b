#include "Exception.hpp"

#include <fmt/format.h>

namespace {

void AppendNested(std::string &out, const std::exception &e,
                  const char *fallback, const char *separator) noexcept;

/* Appends what @p ep holds by the four rules; @p lead is written first when
   the exception yields a text of its own. */
void
AppendFrom(std::string &out, std::exception_ptr ep, const char *fallback,
           const char *separator, const char *lead) noexcept
{
  try {
    std::rethrow_exception(ep);
  } catch (const std::exception &e) {
    out += lead;
    out += e.what();
    AppendNested(out, e, fallback, separator);
  } catch (const std::nested_exception &n) {
    if (auto inner = n.nested_ptr())
      AppendFrom(out, inner, fallback, separator, lead);
    else {
      // a holder without an exception: report the fallback
      out += lead;
      out += fallback;
    }
  } catch (const char *s) {
    out += lead;
    out += s;
  } catch (...) {
    out += lead;
    out += fallback;
  }
}

void
AppendNested(std::string &out, const std::exception &e,
             const char *fallback, const char *separator) noexcept
{
  const auto *n = dynamic_cast<const std::nested_exception *>(&e);
  if (n == nullptr)
    return;

  if (auto inner = n->nested_ptr())
    AppendFrom(out, inner, fallback, separator, separator);
}

} // namespace

std::string
GetFullMessage(std::exception_ptr ep, const char *fallback,
               const char *separator) noexcept
{
  std::string out;
  if (ep)
    AppendFrom(out, ep, fallback, separator, "");
  else
    out = fallback;
  return out;
}

std::string
GetFullMessage(const std::exception &e, const char *fallback,
               const char *separator) noexcept
{
  std::string out = e.what();
  AppendNested(out, e, fallback, separator);
  return out;
}

std::runtime_error
FmtRuntimeError(std::string_view format, std::string_view argument) noexcept
{
  char buffer[512];
  try {
    auto result = fmt::format_to_n(buffer, sizeof(buffer) - 1,
                                   fmt::runtime(format), argument);
    *result.out = '\0';
  } catch (...) {
    // a malformed format string: keep the format itself
    const std::size_t n = std::min(format.size(), sizeof(buffer) - 1);
    format.copy(buffer, n);
    buffer[n] = '\0';
  }
  return std::runtime_error(buffer);
}
