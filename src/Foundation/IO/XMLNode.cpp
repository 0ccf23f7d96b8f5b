#include "XMLNode.hpp"
#include "Foundation/Util/StringCompare.hpp"

const char *
XMLNode::GetAttribute(std::string_view attribute_name) const noexcept
{
  for (const auto &a : attributes)
    if (StringIsEqualIgnoreCase(a.name, attribute_name))
      return a.value.c_str();
  return nullptr;
}

const XMLNode *
XMLNode::GetChildNode(std::string_view child_name) const noexcept
{
  for (const auto &child : children)
    if (StringIsEqualIgnoreCase(child.name, child_name))
      return &child;
  return nullptr;
}
