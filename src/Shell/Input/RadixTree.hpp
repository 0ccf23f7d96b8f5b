#pragma once

#include <cstring>
#include <forward_list>
#include <memory>
#include <string_view>

/**
 * A string-keyed multimap for short keys (gesture texts): each node holds
 * up to 7 bytes of key; siblings are sorted by their first byte.  The
 * value added last under a key comes first.
 */
template<typename T>
class RadixTree {
  static constexpr std::size_t LABEL = 7;

  struct Node {
    char label[LABEL + 1] = {};
    std::unique_ptr<Node> next, child;
    std::forward_list<T> values;

    std::size_t Length() const noexcept { return std::strlen(label); }
  };

  Node root;

  /** A chain of nodes for @p key (7 bytes each); the value on the last. */
  static std::unique_ptr<Node> MakeChain(std::string_view key, T value) {
    auto head = std::make_unique<Node>();
    Node *n = head.get();
    for (;;) {
      const std::size_t l = std::min(key.size(), LABEL);
      key.copy(n->label, l);
      n->label[l] = 0;
      key.remove_prefix(l);
      if (key.empty())
        break;
      n->child = std::make_unique<Node>();
      n = n->child.get();
    }
    n->values.push_front(value);
    return head;
  }

  /** Inserts @p n into the sorted child list of @p parent. */
  static void InsertChild(Node &parent, std::unique_ptr<Node> n) noexcept {
    std::unique_ptr<Node> *p = &parent.child;
    while (*p && (unsigned char)(*p)->label[0] < (unsigned char)n->label[0])
      p = &(*p)->next;
    n->next = std::move(*p);
    *p = std::move(n);
  }

  static Node *FindChild(const Node &parent, char c) noexcept {
    for (Node *n = parent.child.get(); n != nullptr; n = n->next.get()) {
      if (n->label[0] == c)
        return n;
      if ((unsigned char)n->label[0] > (unsigned char)c)
        break;
    }
    return nullptr;
  }

  const Node *FindNode(std::string_view key) const noexcept {
    const Node *n = &root;
    while (!key.empty()) {
      n = FindChild(*n, key.front());
      if (n == nullptr)
        return nullptr;
      const std::size_t l = n->Length();
      if (key.size() < l || key.compare(0, l, n->label) != 0)
        return nullptr;
      key.remove_prefix(l);
    }
    return n;
  }

public:
  void Clear() noexcept {
    root.child.reset();
    root.values.clear();
  }

  void Add(std::string_view key, T value) {
    Node *n = &root;
    while (!key.empty()) {
      Node *c = FindChild(*n, key.front());
      if (c == nullptr) {
        InsertChild(*n, MakeChain(key, value));
        return;
      }

      const std::size_t l = c->Length();
      std::size_t common = 0;
      while (common < l && common < key.size() && c->label[common] == key[common])
        ++common;

      if (common < l) {
        /* split: the rest of the label moves to a new only child */
        auto rest = std::make_unique<Node>();
        std::strcpy(rest->label, c->label + common);
        rest->child = std::move(c->child);
        rest->values = std::move(c->values);
        c->values.clear();
        c->label[common] = 0;
        c->child = std::move(rest);
        key.remove_prefix(common);
        if (key.empty())
          c->values.push_front(value);
        else
          InsertChild(*c, MakeChain(key, value));
        return;
      }

      key.remove_prefix(l);
      n = c;
    }
    n->values.push_front(value);
  }

  /** The first value under exactly @p key, or @p fallback. */
  T Get(std::string_view key, T fallback) const noexcept {
    const Node *n = FindNode(key);
    return n != nullptr && !n->values.empty() ? n->values.front() : fallback;
  }

  /** Removes every value stored under exactly @p key. */
  void RemoveValues(std::string_view key) noexcept {
    if (Node *n = const_cast<Node *>(FindNode(key)))
      n->values.clear();
  }
};
