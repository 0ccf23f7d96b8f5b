#pragma once

#include <forward_list>
#include <list>
#include <string>
#include <string_view>

class BufferedOutputStream;

/**
 * One element of a parsed or built XML tree.  Children are owned by their
 * parent; a node stays at its address while siblings are added, so writers
 * may keep pointers to nodes they have appended.
 */
class XMLNode {
public:
  struct Attribute {
    std::string name;
    std::string value;
  };

private:
  std::string name;
  bool is_declaration = false;
  std::list<XMLNode> children;
  std::string text;

  /* the most recently added first */
  std::forward_list<Attribute> attributes;

public:
  XMLNode() = default;
  explicit XMLNode(std::string_view _name, bool _is_declaration = false)
    :name(_name), is_declaration(_is_declaration) {}

  XMLNode(XMLNode &&) noexcept = default;
  XMLNode &operator=(XMLNode &&) noexcept = default;

  /** A root node (not a declaration) for a new document. */
  static XMLNode CreateRoot(std::string_view name) {
    return XMLNode{name};
  }

  const char *GetName() const noexcept {
    return name.c_str();
  }

  bool IsDeclaration() const noexcept {
    return is_declaration;
  }

  const std::string &GetText() const noexcept {
    return text;
  }

  void AppendText(std::string_view t) {
    text.append(t);
  }

  bool HasChildren() const noexcept {
    return !children.empty();
  }

  const std::list<XMLNode> &GetChildren() const noexcept {
    return children;
  }

  std::list<XMLNode> &GetChildren() noexcept {
    return children;
  }

  /** Appends a new empty node at the end of the children. */
  XMLNode &AddChild(std::string_view child_name, bool child_is_declaration = false) {
    return children.emplace_back(child_name, child_is_declaration);
  }

  /** Adds the attribute at the head of the list; an existing one of the
      same name is not replaced (it is only shadowed for lookups). */
  void AddAttribute(std::string_view attribute_name, std::string_view value) {
    attributes.push_front({std::string{attribute_name}, std::string{value}});
  }

  /** The attributes, most recently added first. */
  const std::forward_list<Attribute> &GetAttributes() const noexcept {
    return attributes;
  }

  /** The value of the first attribute (in list order) whose name equals
      @p attribute_name ignoring ASCII case, or null. */
  [[gnu::pure]] const char *GetAttribute(std::string_view attribute_name) const noexcept;

  /** The first child whose name equals @p child_name ignoring ASCII case,
      or null. */
  [[gnu::pure]] const XMLNode *GetChildNode(std::string_view child_name) const noexcept;

  /**
   * Writes the node and its subtree: @p indent true for the indented form
   * (tabs and line feeds), false for the compact one.
   */
  void Serialise(BufferedOutputStream &os, bool indent) const;
};
