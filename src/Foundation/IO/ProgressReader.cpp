#include "ProgressReader.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <algorithm>

ProgressReader::ProgressReader(Reader &_next, uint64_t _total,
                               OperationEnvironment &_env) noexcept
  :next(_next), env(_env), total(_total)
{
  env.SetProgressRange(RANGE);
}

std::size_t
ProgressReader::Read(std::span<std::byte> dest)
{
  const std::size_t n = next.Read(dest);
  position += n;

  if (n > 0 && total > 0) {
    /* a source longer than announced must not run past the range; the
       division comes first so that the product cannot overflow */
    const uint64_t p = std::min(position, total);
    const uint64_t scaled = p / total * RANGE + (p % total) * RANGE / total;
    env.SetProgressPosition(unsigned(scaled));
  }

  return n;
}
