#include "TrafficList.hpp"

#include <algorithm>

using namespace std::chrono_literals;

const FlarmTraffic *
TrafficList::FindTraffic(FlarmId id) const noexcept
{
  for (const auto &traffic : *this)
    if (traffic.id == id)
      return &traffic;

  return nullptr;
}

void
TrafficList::Complement(const TrafficList &other) noexcept
{
  if (other.modified.IsNewerThan(modified))
    modified = other.modified;

  if (other.new_traffic.IsNewerThan(new_traffic))
    new_traffic = other.new_traffic;

  const std::size_t other_count = std::min<std::size_t>(other.count, MAX_COUNT);

  if (IsEmpty()) {
    std::copy_n(other.list, other_count, list);
    count = other_count;
    return;
  }

  for (std::size_t i = 0; i < other_count; ++i) {
    const FlarmTraffic &traffic = other.list[i];
    if (FindTraffic(traffic.id) != nullptr)
      continue;

    FlarmTraffic *slot = AllocateTraffic();
    if (slot == nullptr)
      break;

    *slot = traffic;
  }
}

void
TrafficList::Expire(double clock) noexcept
{
  modified.Expire(clock, 300s);
  new_traffic.Expire(clock, 60s);

  /* a count above the capacity would index past the array */
  count = std::min<unsigned>(count, MAX_COUNT);

  for (std::size_t i = count; i-- > 0;)
    if (list[i].valid.Expire(clock, FlarmTraffic::MAX_AGE))
      RemoveTraffic(i);
}
