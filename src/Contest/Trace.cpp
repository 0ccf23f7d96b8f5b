#include "Trace.hpp"

#include <cassert>
#include <cmath>
#include <cstdlib>

std::uint16_t
CalculateDriftFactor(double altitude) noexcept
{
  if (altitude <= 0)
    return 0;
  return std::uint16_t(256 * (2 / (1 + std::exp(-0.01 * altitude)) - 1));
}

Trace::Trace(unsigned _no_thin_time, std::int32_t _max_time,
             unsigned _max_size) noexcept
  :no_thin_time(_no_thin_time), max_time(_max_time), max_size(_max_size),
   optimum_size(_max_size * 3 / 4)
{
}

Trace::~Trace() noexcept
{
  Clear();
  while (blocks != nullptr) {
    Block *next = blocks->next;
    delete blocks;
    blocks = next;
  }
}

Trace::Node &
Trace::AllocateNode()
{
  for (Block *b = blocks; b != nullptr; b = b->next) {
    if (b->free_head != nullptr) {
      Node *n = b->free_head;
      b->free_head = n->next_free;
      return *n;
    }
  }

  Block *b = new Block;
  b->free_head = nullptr;
  for (unsigned i = BLOCK_SIZE; i-- > 1;) {
    b->nodes[i].next_free = b->free_head;
    b->free_head = &b->nodes[i];
  }
  b->next = blocks;
  blocks = b;
  return b->nodes[0];
}

void
Trace::FreeNode(Node &node) noexcept
{
  for (Block *b = blocks; b != nullptr; b = b->next) {
    if (&node >= b->nodes && &node < b->nodes + BLOCK_SIZE) {
      node.next_free = b->free_head;
      b->free_head = &node;
      return;
    }
  }
  assert(false);
}

void
Trace::Clear() noexcept
{
  costs.clear();
  list.clear_and_dispose([this](Node *n) { FreeNode(*n); });
  average_delta_time = average_delta_distance = 0;
  ++append_serial;
  ++modify_serial;
}

std::uint32_t
Trace::GetMinTime(std::uint32_t span) const noexcept
{
  if (empty())
    return 0;
  const std::uint32_t newest = back().time;
  return newest > span ? newest - span : 0;
}

void
Trace::SetEndpoint(Node &node) noexcept
{
  costs.erase(costs.iterator_to(node));
  node.delta_time = -1;
  node.elim_distance = 0xFFFFFFFF;
  costs.insert(node);
}

void
Trace::UpdateCosts(Node &node) noexcept
{
  auto i = list.iterator_to(node);
  if (i == list.begin() || std::next(i) == list.end())
    return;

  const Node &prev = *std::prev(i);
  const Node &next = *std::next(i);
  const TracePoint &p = node.point;

  costs.erase(costs.iterator_to(node));
  const std::int32_t a = std::int32_t(p.time - prev.point.time);
  const std::int32_t b = std::int32_t(next.point.time - p.time);
  node.delta_time = std::int32_t(next.point.time - prev.point.time) - std::min(a, b);

  const std::int64_t d1 = prev.point.FlatDistanceTo(p);
  const std::int64_t d2 = p.FlatDistanceTo(next.point);
  const std::int64_t d3 = prev.point.FlatDistanceTo(next.point);
  node.elim_distance = std::uint32_t(std::llabs(d1 + d2 - d3));
  node.distance_to_previous = std::uint32_t(d1);
  costs.insert(node);
}

void
Trace::UpdateNeighbour(TimeList::iterator i) noexcept
{
  if (i == list.end())
    return;
  if (i == list.begin() || std::next(i) == list.end())
    SetEndpoint(*i);
  else
    UpdateCosts(*i);
}

void
Trace::EraseNode(Node &node) noexcept
{
  auto i = list.iterator_to(node);
  const auto next = std::next(i);
  const auto prev = i == list.begin() ? list.end() : std::prev(i);

  costs.erase(costs.iterator_to(node));
  list.erase(i);
  FreeNode(node);

  UpdateNeighbour(prev);
  UpdateNeighbour(next);
}

void
Trace::EraseEarlierThan(std::uint32_t time) noexcept
{
  if (time == 0 || empty() || front().time >= time)
    return;

  while (!empty() && front().time < time) {
    Node &n = list.front();
    costs.erase(costs.iterator_to(n));
    list.pop_front();
    FreeNode(n);
  }

  if (!empty())
    SetEndpoint(list.front());

  ++append_serial;
  ++modify_serial;
}

void
Trace::EraseLaterThan(std::int64_t time) noexcept
{
  while (!empty()) {
    Node &n = list.back();
    if (std::int64_t(n.point.time) <= time) {
      SetEndpoint(n);
      return;
    }
    costs.erase(costs.iterator_to(n));
    list.pop_back();
    FreeNode(n);
  }
}

void
Trace::ThinTo(unsigned target, std::uint32_t span) noexcept
{
  if (size() < 3)
    return;

  const std::uint32_t limit = GetMinTime(span);
  while (size() > target) {
    Node *victim = nullptr;
    for (Node &n : costs) {
      if (!n.IsEndpoint() && n.point.time < limit) {
        victim = &n;
        break;
      }
    }
    if (victim == nullptr)
      break;
    EraseNode(*victim);
  }
}

void
Trace::UpdateAverages() noexcept
{
  const std::uint32_t limit = GetMinTime(no_thin_time);
  unsigned count = 0;
  std::uint64_t distance_sum = 0;
  std::uint32_t first_time = 0, last_time = 0;
  for (const Node &n : list) {
    if (n.point.time >= limit)
      break;
    if (count == 0)
      first_time = n.point.time;
    last_time = n.point.time;
    distance_sum += n.distance_to_previous;
    ++count;
  }

  average_delta_time = count >= 2 ? (last_time - first_time) / (count - 1) : 0;
  average_delta_distance = count >= 1 ? unsigned(distance_sum / count) : 0;
}

void
Trace::Thin()
{
  ThinTo(optimum_size, no_thin_time);
  if (size() > optimum_size && no_thin_time != 0)
    ThinTo(optimum_size, 0);
  UpdateAverages();
  ++append_serial;
  ++modify_serial;
}

void
Trace::Append(const TracePoint &p)
{
  const std::uint32_t t = p.time;
  if (!empty()) {
    const std::uint32_t last = back().time;
    if (t < last) {
      if (std::uint64_t(t) + 180 < last) {
        Clear();
        return;
      }
      EraseLaterThan(std::int64_t(t) - 10);
      ++modify_serial;
    } else if (t - last < 2)
      return;
  }

  if (empty())
    projection.SetCenter(p.location);

  if (max_time >= 0 && t > std::uint32_t(max_time))
    EraseEarlierThan(t - std::uint32_t(max_time));

  if (size() >= max_size)
    Thin();

  Node &node = AllocateNode();
  node.point = p;
  node.point.flat_location = projection.ProjectInteger(p.location);
  node.delta_time = -1;
  node.elim_distance = 0xFFFFFFFF;
  node.distance_to_previous = 0;
  costs.insert(node);
  list.push_back(node);

  if (list.size() > 1)
    UpdateCosts(*std::prev(std::prev(list.end())));

  ++append_serial;
}

bool
Trace::SyncPoints(std::vector<const TracePoint *> &v) const
{
  const std::size_t have = v.size();
  if (have >= list.size())
    return false;

  /* a tail update per append: let the vector grow by doubling */
  auto i = list.end();
  for (std::size_t k = list.size() - have; k > 0; --k)
    --i;
  for (; i != list.end(); ++i)
    v.push_back(&i->point);
  return true;
}

void
Trace::GetPoints(std::vector<const TracePoint *> &v) const
{
  v.clear();
  v.reserve(list.size());
  for (const Node &n : list)
    v.push_back(&n.point);
}
