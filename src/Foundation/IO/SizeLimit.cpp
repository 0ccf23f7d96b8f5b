#include "SizeLimit.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/Path.hpp"

#include <fmt/format.h>

namespace {

/** The limit in the largest unit that gives a whole number. */
std::string
FormatLimit(std::uint64_t bytes)
{
  if (bytes > 0 && bytes % (1u << 20) == 0)
    return fmt::format("{} MiB", bytes >> 20);
  if (bytes > 0 && bytes % 1024 == 0)
    return fmt::format("{} KiB", bytes >> 10);
  return fmt::format("{} bytes", bytes);
}

} // namespace

void
CheckInputSize(std::string_view name, std::uint64_t size, std::uint64_t limit)
{
  if (size > limit)
    throw InputTooLargeError{fmt::format("{} is too large ({} bytes; the limit is {})",
                                         name, size, FormatLimit(limit))};
}

void
CheckFileSize(Path path, std::uint64_t limit)
{
  const std::uint64_t size = File::GetSize(path);
  CheckInputSize(path.ToStringView(), size, limit);
}
