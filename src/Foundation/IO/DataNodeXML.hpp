#pragma once

#include "DataNode.hpp"

class XMLNode;

/** Reads an XMLNode tree that the caller keeps alive. */
class ConstDataNodeXML final : public ConstDataNode {
  const XMLNode *node;

public:
  explicit ConstDataNodeXML(const XMLNode &_node) noexcept :node(&_node) {}

  const char *GetName() const noexcept override;
  std::unique_ptr<ConstDataNode> GetChildNamed(const char *name) const override;
  List ListChildren() const override;
  List ListChildrenNamed(const char *name) const override;
  const char *GetAttribute(const char *name) const noexcept override;
};

/** Writes into an XMLNode of a tree that the caller keeps alive. */
class WritableDataNodeXML final : public WritableDataNode {
  XMLNode *node;

public:
  explicit WritableDataNodeXML(XMLNode &_node) noexcept :node(&_node) {}

  using WritableDataNode::SetAttribute;

  std::unique_ptr<WritableDataNode> AppendChild(const char *name) override;
  void SetAttribute(const char *name, const char *value) override;
};
