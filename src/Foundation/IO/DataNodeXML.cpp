#include "DataNodeXML.hpp"
#include "XMLNode.hpp"
#include "Foundation/Util/StringCompare.hpp"

const char *
ConstDataNodeXML::GetName() const noexcept
{
  return node->GetName();
}

std::unique_ptr<ConstDataNode>
ConstDataNodeXML::GetChildNamed(const char *name) const
{
  const XMLNode *child = node->GetChildNode(name);
  if (child == nullptr)
    return nullptr;
  return std::make_unique<ConstDataNodeXML>(*child);
}

ConstDataNode::List
ConstDataNodeXML::ListChildren() const
{
  List list;
  list.reserve(node->GetChildren().size());
  for (const auto &child : node->GetChildren())
    list.push_back(std::make_unique<ConstDataNodeXML>(child));
  return list;
}

ConstDataNode::List
ConstDataNodeXML::ListChildrenNamed(const char *name) const
{
  List list;
  for (const auto &child : node->GetChildren())
    if (StringIsEqualIgnoreCase(child.GetName(), name))
      list.push_back(std::make_unique<ConstDataNodeXML>(child));
  return list;
}

const char *
ConstDataNodeXML::GetAttribute(const char *name) const noexcept
{
  return node->GetAttribute(name);
}

std::unique_ptr<WritableDataNode>
WritableDataNodeXML::AppendChild(const char *name)
{
  return std::make_unique<WritableDataNodeXML>(node->AddChild(name));
}

void
WritableDataNodeXML::SetAttribute(const char *name, const char *value)
{
  node->AddAttribute(name, value);
}
