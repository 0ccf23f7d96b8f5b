#include "XMLNode.hpp"
#include "BufferedOutputStream.hpp"

namespace {

/* Quotes, ampersands, apostrophes and angle brackets become entities;
   control bytes (tab, CR and LF included) become a space. */
void
WriteEscaped(BufferedOutputStream &os, std::string_view s)
{
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char ch = s[i];
    const char *replacement;
    switch (ch) {
    case '"': replacement = "&quot;"; break;
    case '&': replacement = "&amp;"; break;
    case '\'': replacement = "&apos;"; break;
    case '<': replacement = "&lt;"; break;
    case '>': replacement = "&gt;"; break;
    default:
      if (ch >= 0x20)
        continue;
      replacement = " ";
    }

    os.Write(s.substr(start, i - start));
    os.Write(std::string_view{replacement});
    start = i + 1;
  }
  os.Write(s.substr(start));
}

struct Writer {
  BufferedOutputStream &os;
  const bool indent;

  void Indent(int level) {
    if (indent && level > 0)
      os.WriteIndent(unsigned(level));
  }

  void LineEnd() {
    if (indent)
      os.WriteChar('\n');
  }

  void Node(const XMLNode &node, int level) {
    const std::string_view name = node.GetName();
    const bool has_content = node.HasChildren() || !node.GetText().empty();

    if (!name.empty()) {
      Indent(level);
      os.WriteChar('<');
      if (node.IsDeclaration())
        os.WriteChar('?');
      os.Write(name);

      for (const auto &a : node.GetAttributes()) {
        os.WriteChar(' ');
        os.Write(a.name);
        os.Write(std::string_view{"=\""});
        WriteEscaped(os, a.value);
        os.WriteChar('"');
      }

      if (node.IsDeclaration()) {
        os.Write(std::string_view{"?>"});
        LineEnd();
      } else if (has_content) {
        os.WriteChar('>');
        LineEnd();
      }
    }

    const int child_level = name.empty() ? level : level + 1;
    for (const auto &child : node.GetChildren())
      Node(child, child_level);

    if (!node.GetText().empty()) {
      Indent(level + 1);
      WriteEscaped(os, node.GetText());
      LineEnd();
    }

    if (name.empty() || node.IsDeclaration())
      return;

    if (has_content) {
      Indent(level);
      os.Write(std::string_view{"</"});
      os.Write(name);
      os.WriteChar('>');
    } else {
      os.Write(std::string_view{"/>"});
    }
    LineEnd();
  }
};

} // namespace

void
XMLNode::Serialise(BufferedOutputStream &os, bool indent) const
{
  Writer{os, indent}.Node(*this, indent ? 0 : -1);
}
