#include "Easy.hpp"

namespace Curl {

std::atomic<long> &
LiveEasyHandles() noexcept
{
  static std::atomic<long> count{0};
  return count;
}

} // namespace Curl
