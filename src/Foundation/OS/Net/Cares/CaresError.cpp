#include "CaresError.hpp"

#include <ares.h>
#include <fmt/format.h>

namespace Cares {

Error::Error(int _code, const char *text)
  :std::runtime_error(fmt::format("{}: {}", text, ares_strerror(_code))),
   code(_code)
{
}

LibraryInit::LibraryInit()
{
  const int code = ares_library_init(ARES_LIB_INIT_ALL);
  if (code != ARES_SUCCESS)
    throw Error(code, "ares_library_init() failed");
}

LibraryInit::~LibraryInit() noexcept
{
  ares_library_cleanup();
}

} // namespace Cares
