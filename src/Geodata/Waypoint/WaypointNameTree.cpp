#include "WaypointNameTree.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <array>
#include <cstring>

namespace {

/* each byte's key character, or 0 for a dropped byte: one load and no
   branch per byte */
constexpr auto key_chars = [] {
  std::array<char, 256> table{};
  for (unsigned ch = 0; ch < table.size(); ++ch)
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
      table[ch] = char(ch);
    else if (ch >= 'a' && ch <= 'z')
      table[ch] = char(ch - 'a' + 'A');
  return table;
}();

/* a key character's place in a child table, in the siblings' order; -1
   for a byte that no key holds */
constexpr auto table_index = [] {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  for (unsigned ch = '0'; ch <= '9'; ++ch)
    table[ch] = int8_t(ch - '0');
  for (unsigned ch = 'A'; ch <= 'Z'; ++ch)
    table[ch] = int8_t(10 + ch - 'A');
  return table;
}();

/* a node whose search walks past this many siblings gets a table */
constexpr unsigned TABLE_AFTER = 4;

} // namespace

std::size_t
NormaliseWaypointName(std::string_view src, char *dest, std::size_t size) noexcept
{
  std::size_t n = 0;
  for (const char ch : src) {
    if (n >= size)
      break;
    const char key = key_chars[(unsigned char)ch];
    dest[n] = key;
    n += key != 0;
  }
  return n;
}

std::string
NormaliseWaypointName(std::string_view src)
{
  std::string result;
  result.resize(src.size());
  result.resize(NormaliseWaypointName(src, result.data(), result.size()));
  return result;
}

WaypointNameTree::~WaypointNameTree() noexcept
{
  Clear();
}

void
WaypointNameTree::Clear() noexcept
{
  /* the waypoints go in the order they were added, block by block */
  values.ForEach([](Value &v) { v.waypoint.reset(); });
  values.Clear();
  nodes.Clear();
  tables.Clear();
  root_table = ChildTable{};
  root = Node{};
  root.table = &root_table;
}

std::pair<WaypointNameTree::Node *, WaypointNameTree::Node *>
WaypointNameTree::FindChild(Node &node, char ch) noexcept
{
  const int i = table_index[(unsigned char)ch];
  assert(i >= 0);

  if (node.table != nullptr) {
    const auto &children = node.table->children;
    Node *previous = nullptr;
    if (children[i] == nullptr)
      for (int j = i - 1; j >= 0 && previous == nullptr; --j)
        previous = children[j];
    return {children[i], previous};
  }

  Node *previous = nullptr, *child = node.first_child;
  unsigned steps = 0;
  while (child != nullptr && child->label[0] < ch) {
    previous = child;
    child = child->next_sibling;
    ++steps;
  }

  if (steps >= TABLE_AFTER) {
    try {
      ChildTable *table = tables.New();
      for (Node *c = node.first_child; c != nullptr; c = c->next_sibling)
        table->children[table_index[(unsigned char)c->label[0]]] = c;
      node.table = table;
    } catch (...) {
      /* without a table the list still serves */
    }
  }

  return {child, previous};
}

const WaypointNameTree::Node *
WaypointNameTree::FindChild(const Node &node, char ch) noexcept
{
  const int i = table_index[(unsigned char)ch];
  if (node.table != nullptr)
    return i >= 0 ? node.table->children[i] : nullptr;

  const Node *child = node.first_child;
  while (child != nullptr && child->label[0] < ch)
    child = child->next_sibling;
  return child;
}

WaypointNameTree::Node *
WaypointNameTree::MakeChain(std::string_view key, const WaypointPtr &wp)
{
  Node *first = nullptr, **link = &first, *last = nullptr;
  try {
    do {
      Node *node = nodes.New();
      const std::size_t n = std::min(key.size(), Node::LABEL_SIZE);
      std::memcpy(node->label, key.data(), n);
      key.remove_prefix(n);
      *link = last = node;
      link = &node->first_child;
    } while (!key.empty());

    Value *value = values.New();
    value->waypoint = wp;
    last->values = value;
  } catch (...) {
    FreeChain(first);
    throw;
  }
  return first;
}

void
WaypointNameTree::FreeChain(Node *node) noexcept
{
  while (node != nullptr) {
    Node *next = node->first_child;
    nodes.Delete(node);
    node = next;
  }
}

void
WaypointNameTree::AddKey(std::string_view key, const WaypointPtr &wp)
{
  Node *node = &root;

  while (true) {
    if (key.empty()) {
      Value *value = values.New();
      value->waypoint = wp;
      value->next = node->values;
      node->values = value;
      return;
    }

    /* the child whose label starts with the key's first character, and
       the last one before it */
    const auto [child, previous] = FindChild(*node, key.front());

    if (child == nullptr || child->label[0] != key.front()) {
      Node *chain = MakeChain(key, wp);
      if (previous != nullptr) {
        chain->next_sibling = previous->next_sibling;
        previous->next_sibling = chain;
      } else {
        chain->next_sibling = node->first_child;
        node->first_child = chain;
      }
      if (node->table != nullptr)
        node->table->children[table_index[(unsigned char)chain->label[0]]] = chain;
      return;
    }

    const std::size_t label_length = child->LabelLength();
    std::size_t matched = 1;
    while (matched < label_length && matched < key.size() &&
           child->label[matched] == key[matched])
      ++matched;

    key.remove_prefix(matched);

    if (matched == label_length) {
      node = child;
      continue;
    }

    /* split the child: the unmatched tail of its label moves into a new
       node that takes all its children and values */
    Node *tail = nodes.New();
    std::memcpy(tail->label, child->label + matched, label_length - matched);
    tail->first_child = child->first_child;
    tail->values = child->values;
    tail->table = child->table;
    child->table = nullptr;

    std::memset(child->label + matched, 0, Node::LABEL_SIZE + 1 - matched);
    child->first_child = tail;
    child->values = nullptr;

    if (key.empty()) {
      Value *value = values.New();
      value->waypoint = wp;
      child->values = value;
      return;
    }

    Node *chain = MakeChain(key, wp);
    if (chain->label[0] < tail->label[0]) {
      chain->next_sibling = tail;
      child->first_child = chain;
    } else {
      tail->next_sibling = chain;
    }
    return;
  }
}

const WaypointNameTree::Node *
WaypointNameTree::FindKey(std::string_view key) const noexcept
{
  const Node *node = &root;

  while (!key.empty()) {
    const Node *child = FindChild(*node, key.front());

    if (child == nullptr || child->label[0] != key.front())
      return nullptr;

    const std::size_t label_length = child->LabelLength();
    if (key.size() < label_length ||
        std::memcmp(child->label, key.data(), label_length) != 0)
      return nullptr;

    key.remove_prefix(label_length);
    node = child;
  }

  return node;
}

const WaypointNameTree::Node *
WaypointNameTree::FindNode(std::string_view name) const noexcept
{
  if (name.size() >= MAX_WAYPOINT_NAME_KEY)
    return nullptr;

  char buffer[MAX_WAYPOINT_NAME_KEY];
  const std::size_t length = NormaliseWaypointName(name, buffer, sizeof(buffer));
  return FindKey({buffer, length});
}

const WaypointPtr *
WaypointNameTree::Lookup(std::string_view name) const noexcept
{
  const Node *node = FindNode(name);
  if (node == nullptr || node->values == nullptr)
    return nullptr;
  return &node->values->waypoint;
}

void
WaypointNameTree::RemoveKey(std::string_view key, const Waypoint *wp) noexcept
{
  Node *node = const_cast<Node *>(FindKey(key));
  if (node == nullptr)
    return;

  for (Value **link = &node->values; *link != nullptr; link = &(*link)->next) {
    Value *v = *link;
    if (v->waypoint.get() == wp) {
      *link = v->next;
      values.Delete(v);
      return;
    }
  }
}

void
WaypointNameTree::Add(const WaypointPtr &wp)
{
  /* the keys of all but absurdly long names on the stack */
  const auto make_key = [](std::string_view name, char *buffer,
                           std::string &long_key) -> std::string_view {
    if (name.size() < MAX_WAYPOINT_NAME_KEY)
      return {buffer, NormaliseWaypointName(name, buffer, MAX_WAYPOINT_NAME_KEY)};
    long_key = NormaliseWaypointName(name);
    return long_key;
  };

  char name_buffer[MAX_WAYPOINT_NAME_KEY], shortname_buffer[MAX_WAYPOINT_NAME_KEY];
  std::string long_name, long_shortname;

  const std::string_view name = make_key(wp->name, name_buffer, long_name);
  AddKey(name, wp);
  if (!wp->shortname.empty()) {
    try {
      AddKey(make_key(wp->shortname, shortname_buffer, long_shortname), wp);
    } catch (...) {
      RemoveKey(name, wp.get());
      throw;
    }
  }
}

void
WaypointNameTree::Remove(const WaypointPtr &wp) noexcept
{
  /* keys are built on the stack: removal must not fail */
  char buffer[MAX_WAYPOINT_NAME_KEY];

  auto remove = [&](std::string_view name) {
    if (name.size() >= MAX_WAYPOINT_NAME_KEY) {
      /* too long for the buffer (such a waypoint is never looked up, but
         its entry must go) */
      std::string key;
      try {
        key = NormaliseWaypointName(name);
      } catch (...) {
        return;
      }
      RemoveKey(key, wp.get());
      return;
    }
    RemoveKey({buffer, NormaliseWaypointName(name, buffer, sizeof(buffer))},
              wp.get());
  };

  remove(wp->name);
  if (!wp->shortname.empty())
    remove(wp->shortname);
}
