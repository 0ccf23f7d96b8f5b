#include "Waypoints.hpp"

#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

Waypoints::Waypoints() noexcept
  :projection(GeoPoint::Invalid())
{
}

Waypoints::~Waypoints() noexcept
{
  Clear();
}

void
Waypoints::CollectById(Node &node, std::vector<WaypointPtr> &by_id) noexcept
{
  for (Item &item : node.items)
    if (const uint32_t id = item.waypoint->id;
        id < by_id.size() && by_id[id] == nullptr)
      by_id[id] = std::move(item.waypoint);

  if (node.children)
    for (unsigned i = 0; i < 4; ++i)
      CollectById(node.children[i], by_id);
}

void
Waypoints::ClearTree() noexcept
{
  /* the waypoints are freed in the order of their ids, which is the
     order they were made in: one neighbour in memory after the other,
     not at random as the tree holds them */
  std::vector<WaypointPtr> by_id;
  try {
    by_id.resize(next_id);
  } catch (...) {
    /* no memory: in tree order */
  }

  if (!by_id.empty())
    CollectById(root, by_id);

  root.children.reset();
  root.items.clear();
  root.box = {};
}

void
Waypoints::Split(Node &node)
{
  auto children = std::make_unique<Node[]>(4);
  std::size_t counts[4] = {};
  for (const Item &item : node.items)
    ++counts[node.box.GetQuadrant(item.flat)];
  for (unsigned i = 0; i < 4; ++i) {
    children[i].box = node.box.GetQuarter(i);
    children[i].items.reserve(counts[i]);
  }

  /* from the front of the list to the front of each child's list */
  for (auto i = node.items.rbegin(); i != node.items.rend(); ++i)
    children[node.box.GetQuadrant(i->flat)].items.push_back(std::move(*i));

  node.items.clear();
  node.items.shrink_to_fit();
  node.children = std::move(children);
}

void
Waypoints::SplitRecursive(Node &node)
{
  if (node.items.size() < LEAF_SIZE || !node.box.IsSplittable())
    return;

  Split(node);
  for (unsigned i = 0; i < 4; ++i)
    SplitRecursive(node.children[i]);
}

void
Waypoints::Collapse(Node &node)
{
  if (!node.children)
    return;

  /* each child's whole list goes in front of the node's own list, child 0
     first; the front is the vector's end */
  for (unsigned i = 0; i < 4; ++i) {
    Node &child = node.children[i];
    Collapse(child);
    node.items.insert(node.items.end(),
                      std::make_move_iterator(child.items.begin()),
                      std::make_move_iterator(child.items.end()));
  }

  node.children.reset();
}

void
Waypoints::CollapseAll()
{
  Collapse(root);
  root.box = {};
}

void
Waypoints::Insert(Item &&item)
{
  Node *node = &root;
  while (node->children)
    node = &node->children[node->box.GetQuadrant(item.flat)];

  node->items.push_back(std::move(item));
  if (node->items.size() > LEAF_SIZE && node->box.IsSplittable())
    Split(*node);
}

WaypointPtr
Waypoints::Append(Waypoint &&wp)
{
  return Append(std::make_shared<Waypoint>(std::move(wp)));
}

WaypointPtr
Waypoints::Append(std::shared_ptr<Waypoint> &&ptr)
{
  Waypoint &wp = *ptr;
  if (root.box.IsEmpty()) {
    if (count == 0)
      projection.Reset(wp.location);
  } else {
    wp.flat_location = projection.ProjectInteger(wp.location);
    if (!root.box.IsInside(wp.flat_location))
      CollapseAll();
  }

  wp.flags.watched = wp.origin == Waypoint::Origin::Watched;
  projection.Extend(wp.location);
  wp.id = next_id++;

  WaypointPtr result = std::move(ptr);

  name_tree.Add(result);
  try {
    Item item{result->flat_location, result};
    if (!root.box.IsEmpty())
      Insert(std::move(item));
    else
      root.items.push_back(std::move(item));
  } catch (...) {
    name_tree.Remove(result);
    throw;
  }

  ++count;
  ++serial;
  return result;
}

void
Waypoints::Optimise() noexcept
{
  if (count == 0 || !root.box.IsEmpty())
    return;

  /* the box is empty only when every item waits in the root list */
  assert(!root.children);

  projection.SetCenter(projection.GetBounds().GetCenter());

  Box box{
    std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
    std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
  };

  for (Item &item : root.items) {
    item.flat = projection.ProjectInteger(item.waypoint->location);
    SetFlatLocation(item.waypoint, item.flat);

    box.x0 = std::min(box.x0, item.flat.x);
    box.y0 = std::min(box.y0, item.flat.y);
    box.x1 = std::max(box.x1, item.flat.x);
    box.y1 = std::max(box.y1, item.flat.y);
  }

  root.box = box;
  if (box.IsEmpty())
    return;

  try {
    SplitRecursive(root);
  } catch (...) {
    /* out of memory: the tree stays a (correct) single list */
    try {
      Collapse(root);
    } catch (...) {
    }
  }
}

std::pair<Waypoints::Node *, std::size_t>
Waypoints::Locate(const Waypoint *wp) noexcept
{
  /* a search at the waypoint's own flat location with bound 0 */
  const FlatGeoPoint p = wp->flat_location;
  Node *node = &root;
  while (true) {
    for (std::size_t i = 0; i < node->items.size(); ++i)
      if (node->items[i].waypoint.get() == wp)
        return {node, i};

    if (!node->children)
      return {nullptr, 0};

    /* boxes share their edges: a point on the centre lines may lie in
       several children, but insertion put it in this one */
    node = &node->children[node->box.GetQuadrant(p)];
  }
}

bool
Waypoints::Erase(const WaypointPtr &wp) noexcept
{
  if (wp == nullptr)
    return false;

  const auto [node, position] = Locate(wp.get());
  if (node == nullptr) {
    assert(!"Erase of a waypoint that is not in the database");
    return false;
  }

  if (home == wp)
    home.reset();

  name_tree.Remove(wp);
  node->items.erase(node->items.begin() + position);
  --count;

  if (!root.children && root.items.empty())
    root.box = {};

  ++serial;
  return true;
}

WaypointPtr
Waypoints::Replace(const WaypointPtr &old, Waypoint &&edited)
{
  if (old == nullptr)
    return nullptr;

  if (Locate(old.get()).first == nullptr) {
    assert(!"Replace of a waypoint that is not in the database");
    return nullptr;
  }

  /* everything that may fail comes before the first change */
  edited.id = old->id;
  auto ptr = std::make_shared<Waypoint>(std::move(edited));
  WaypointPtr result = ptr;

  name_tree.Add(result);
  name_tree.Remove(old);

  projection.Extend(result->location);

  if (!root.box.IsEmpty()) {
    ptr->flat_location = projection.ProjectInteger(ptr->location);
    if (!root.box.IsInside(ptr->flat_location)) {
      try {
        CollapseAll();
      } catch (...) {
        /* cannot happen without memory: leave the item where it is */
      }
    }
  }

  auto [node, position] = Locate(old.get());
  assert(node != nullptr);
  Item &item = node->items[position];
  item.waypoint = result;

  if (!root.box.IsEmpty() && item.flat != result->flat_location) {
    Item moved = std::move(item);
    moved.flat = result->flat_location;
    node->items.erase(node->items.begin() + position);
    try {
      Insert(std::move(moved));
    } catch (...) {
      /* out of memory while splitting: the item is in its leaf already */
    }
  } else {
    item.flat = result->flat_location;
  }

  if (home == old)
    home = result;

  ++serial;
  return result;
}

void
Waypoints::Clear() noexcept
{
  ++serial;
  home.reset();
  name_tree.Clear();
  ClearTree();
  count = 0;
  next_id = 1;
}

WaypointPtr
Waypoints::CheckExistsOrAppend(Waypoint &&wp)
{
  if (WaypointPtr found = LookupName(wp.name);
      found != nullptr && found->location.EllipsoidDistance(wp.location) <= 100)
    return found;

  return Append(std::move(wp));
}

WaypointPtr
Waypoints::LookupName(std::string_view name) const noexcept
{
  const WaypointPtr *found = name_tree.Lookup(name);
  return found != nullptr ? *found : nullptr;
}

WaypointPtr
Waypoints::LookupId(unsigned id) const noexcept
{
  auto predicate = [id](const Waypoint &wp) { return wp.id == id; };
  const Item *found = FindInTree(root, predicate);
  return found != nullptr ? found->waypoint : nullptr;
}

WaypointPtr
Waypoints::GetNearest(const GeoPoint &location, double range) const noexcept
{
  return GetNearestIf(location, range, [](const Waypoint &) { return true; });
}

WaypointPtr
Waypoints::GetNearestLandable(const GeoPoint &location,
                              double range) const noexcept
{
  return GetNearestIf(location, range,
                      [](const Waypoint &wp) { return wp.IsLandable(); });
}

WaypointPtr
Waypoints::LookupLocation(const GeoPoint &location, double range) const noexcept
{
  WaypointPtr found = GetNearest(location, range);
  if (found == nullptr)
    return nullptr;

  if (found->location == location)
    return found;

  if (range > 0 && found->location.EllipsoidDistance(location) <= range)
    return found;

  return nullptr;
}

namespace {

/** The normalised name and short name of a waypoint, on the stack. */
struct Keys {
  char name[MAX_WAYPOINT_NAME_KEY];
  char shortname[MAX_WAYPOINT_NAME_KEY];
  std::size_t name_length, shortname_length;

  explicit Keys(const Waypoint &wp) noexcept
    :name_length(NormaliseWaypointName(wp.name, name, sizeof(name))),
     shortname_length(NormaliseWaypointName(wp.shortname, shortname,
                                            sizeof(shortname))) {}

  std::string_view Name() const noexcept {
    return {name, name_length};
  }

  std::string_view ShortName() const noexcept {
    return {shortname, shortname_length};
  }
};

} // namespace

void
Waypoints::VisitNamePattern(std::string_view pattern,
                            const std::function<void(const WaypointPtr &)> &visitor) const
{
  if (pattern.size() >= MAX_WAYPOINT_NAME_KEY)
    return;

  char buffer[MAX_WAYPOINT_NAME_KEY];
  const std::string_view key{buffer, NormaliseWaypointName(pattern, buffer, sizeof(buffer))};

  auto match = [&visitor, key](const WaypointPtr &wp) {
    if (key.empty()) {
      visitor(wp);
      return;
    }

    const Keys keys(*wp);
    if (keys.Name().find(key) != std::string_view::npos ||
        (keys.shortname_length > 0 &&
         keys.ShortName().find(key) != std::string_view::npos))
      visitor(wp);
  };

  VisitAll(match);
}

const char *
Waypoints::SuggestNamePattern(std::string_view pattern, char *buffer,
                              std::size_t size) const noexcept
{
  if (size == 0 || pattern.size() >= MAX_WAYPOINT_NAME_KEY)
    return nullptr;

  char key_buffer[MAX_WAYPOINT_NAME_KEY];
  const std::string_view key{key_buffer,
    NormaliseWaypointName(pattern, key_buffer, sizeof(key_buffer))};

  bool marked[128] = {};
  bool found = false;

  auto scan = [&](std::string_view s) {
    if (key.empty()) {
      for (const char ch : s)
        if (ch > 0)
          marked[(unsigned char)ch] = true;
      found = found || !s.empty();
      return;
    }

    for (auto i = s.find(key); i != s.npos; i = s.find(key, i + 1)) {
      found = true;
      const std::size_t next = i + key.size();
      if (next < s.size() && s[next] > 0)
        marked[(unsigned char)s[next]] = true;
    }
  };

  auto visit = [&](const WaypointPtr &wp) {
    const Keys keys(*wp);
    scan(keys.Name());
    if (keys.shortname_length > 0)
      scan(keys.ShortName());
  };

  VisitAll(visit);

  if (!found)
    return nullptr;

  std::size_t n = 0;
  for (unsigned ch = 1; ch < 128 && n + 1 < size; ++ch)
    if (marked[ch])
      buffer[n++] = char(ch);
  buffer[n] = 0;
  return buffer;
}

bool
Waypoints::SetHomeById(unsigned id) noexcept
{
  home = LookupId(id);
  if (home == nullptr)
    return false;

  const_cast<Waypoint &>(*home).flags.home = true;
  return true;
}

WaypointPtr
Waypoints::FindHome() noexcept
{
  auto predicate = [](const Waypoint &wp) { return wp.flags.home; };
  const Item *found = FindInTree(root, predicate);
  if (found == nullptr)
    return nullptr;

  home = found->waypoint;
  return home;
}

namespace {

constexpr const char *TAKEOFF_NAME = "(takeoff)";
constexpr const char *GOTO_NAME = "(goto)";

} // namespace

void
Waypoints::PlaceTemporaryPoint(const GeoPoint &location,
                               std::optional<double> elevation,
                               const char *name)
{
  if (name == nullptr)
    return;

  const std::string_view name_view{name};

  /* the older temporary point of that name (not a file's waypoint whose
     name has the same key) */
  const WaypointPtr *old = name_tree.Find(name_view, [name_view](const Waypoint &wp) {
    return wp.origin == Waypoint::Origin::None && wp.name == name_view;
  });
  if (old != nullptr) {
    const WaypointPtr keep = *old;
    Erase(keep);
  }

  const bool is_takeoff = name_view == TAKEOFF_NAME;
  if (!is_takeoff || GetNearestLandable(location, 5000) == nullptr) {
    Waypoint wp(location);
    wp.name = name;
    wp.shortname = name;
    wp.type = is_takeoff ? Waypoint::Type::Landable : Waypoint::Type::Turnpoint;
    if (elevation && std::isfinite(*elevation))
      wp.SetElevation(*elevation, ElevationSource::Terrain);
    Append(std::move(wp));
  }

  Optimise();
}

void
Waypoints::RemoveGotoPoint() noexcept
{
  const std::string_view name{GOTO_NAME};
  const WaypointPtr *old = name_tree.Find(name, [name](const Waypoint &wp) {
    return wp.origin == Waypoint::Origin::None && wp.name == name;
  });
  if (old != nullptr) {
    const WaypointPtr keep = *old;
    Erase(keep);
  }

  Optimise();
}

std::size_t
Waypoints::RemoveMarkers() noexcept
{
  /* collected first: erasing changes the nodes being walked */
  std::vector<WaypointPtr> markers;
  VisitAll([&markers](const WaypointPtr &wp) {
    if (wp->type == Waypoint::Type::Marker &&
        wp->origin == Waypoint::Origin::User)
      markers.push_back(wp);
  });

  for (const auto &wp : markers)
    Erase(wp);

  if (!markers.empty())
    Optimise();
  return markers.size();
}
