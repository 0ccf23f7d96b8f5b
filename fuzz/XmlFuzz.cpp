/* The XML reader: a document, then a walk over every node. */

#include "Foundation/IO/XMLParser.hpp"

#include "FuzzSupport.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

std::size_t
Walk(const XMLNode &node, unsigned depth)
{
  if (depth > 10000)
    __builtin_trap();
  std::size_t n = std::strlen(node.GetName()) + node.GetText().size();
  for (const auto &child : node.GetChildren())
    n += Walk(child, depth + 1);
  return n;
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  try {
    const XMLNode root = ParseXMLString(Fuzz::AsText(data, size));
    (void)Walk(root, 0);
    (void)root.GetAttribute("type");
  } catch (...) {
  }
  return 0;
}
