#include "XMLParser.hpp"
#include "SizeLimit.hpp"
#include "FileReader.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/StringCompare.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

/* Deeper trees are refused so that the recursive parser cannot exhaust the
   stack; real documents nest a handful of levels. */
constexpr unsigned MAX_DEPTH = 512;

constexpr std::size_t MAX_FILE_SIZE = 65536;

enum class TokenType {
  END,
  OPEN_START,  // <
  CLOSE_START, // </
  DECL_START,  // <?
  TAG_END,     // >
  EQUALS,      // =
  EMPTY_END,   // />
  QUOTED,      // "..." or '...', quotes included
  WORD,
};

struct Token {
  TokenType type;
  std::string_view text; // WORD and QUOTED
  std::size_t start;     // offset of the token in the input
};

constexpr bool
IsBlank(char ch) noexcept
{
  return (unsigned char)ch <= 0x20;
}

class Tokenizer {
  std::string_view input;
  std::size_t position = 0;
  bool open_quote = false;

public:
  explicit Tokenizer(std::string_view _input) noexcept :input(_input) {}

  /** Did a quote run to the end of the input? */
  bool HasOpenQuote() const noexcept {
    return open_quote;
  }

  std::string_view GetInput() const noexcept {
    return input;
  }

  Token Next() noexcept {
    SkipBlanks();
    const std::size_t start = position;
    if (position >= input.size())
      return {TokenType::END, {}, start};

    const char ch = input[position];
    switch (ch) {
    case '<':
      ++position;
      if (position < input.size() && input[position] == '/') {
        ++position;
        return {TokenType::CLOSE_START, {}, start};
      }
      if (position < input.size() && input[position] == '?') {
        ++position;
        return {TokenType::DECL_START, {}, start};
      }
      return {TokenType::OPEN_START, {}, start};

    case '>':
      ++position;
      return {TokenType::TAG_END, {}, start};

    case '=':
      ++position;
      return {TokenType::EQUALS, {}, start};

    case '/':
      if (position + 1 < input.size() && input[position + 1] == '>') {
        position += 2;
        return {TokenType::EMPTY_END, {}, start};
      }
      break;

    case '"':
    case '\'':
      for (std::size_t i = position + 1;; ++i) {
        if (i == input.size()) {
          open_quote = true;
          break;
        }
        if (input[i] == ch) {
          position = i + 1;
          const auto text = input.substr(start, i + 1 - start);
          SkipBlanks();
          return {TokenType::QUOTED, text, start};
        }
        if (input[i] == '<')
          break;
      }
      /* no closing quote: an ordinary word */
      break;
    }

    while (position < input.size()) {
      const char c = input[position];
      if (IsBlank(c) || c == '<' || c == '=' || c == '>' ||
          (c == '/' && position + 1 < input.size() && input[position + 1] == '>'))
        break;
      ++position;
    }
    return {TokenType::WORD, input.substr(start, position - start), start};
  }

private:
  void SkipBlanks() noexcept {
    while (position < input.size() && IsBlank(input[position]))
      ++position;
  }
};

[[noreturn]] void
Fail(const char *message)
{
  throw std::runtime_error(message);
}

void
AppendUTF8(std::string &out, unsigned long cp)
{
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xc0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xe0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(char(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(char(0xf0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(char(0x80 | (cp & 0x3f)));
  }
}

/**
 * Decodes the predefined entities and decimal character references.  A
 * character reference becomes its code point in UTF-8 (0 becomes a space).
 *
 * @return false when an '&' cannot be decoded
 */
bool
DecodeEntities(std::string_view in, std::string &out)
{
  static constexpr struct {
    std::string_view name;
    char ch;
  } entities[] = {
    {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'},
  };

  out.reserve(out.size() + in.size());
  while (!in.empty()) {
    const auto amp = in.find('&');
    out.append(in.substr(0, amp));
    if (amp == in.npos)
      break;
    in.remove_prefix(amp);

    bool found = false;
    for (const auto &e : entities) {
      if (StartsWithIgnoreCase(in, e.name)) {
        out.push_back(e.ch);
        in.remove_prefix(e.name.size());
        found = true;
        break;
      }
    }
    if (found)
      continue;

    if (in.size() < 2 || in[1] != '#')
      return false;

    /* the number as strtoul() reads it, from a terminated copy */
    const auto semicolon = in.find(';');
    if (semicolon == in.npos)
      return false;
    const std::string number{in.substr(2, semicolon - 2)};
    char *end;
    errno = 0;
    const unsigned long cp = std::strtoul(number.c_str(), &end, 10);
    if (end == number.c_str() || *end != 0 || errno == ERANGE)
      return false;
    if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
      return false;

    if (cp == 0)
      out.push_back(' ');
    else
      AppendUTF8(out, cp);
    in.remove_prefix(semicolon + 1);
  }
  return true;
}

std::string_view
TrimRight(std::string_view s) noexcept
{
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

/**
 * Does the end tag @p word close the element @p name?  The element name
 * must be a prefix (ignoring ASCII case) followed by a delimiter.
 */
bool
EndTagMatches(std::string_view name, std::string_view word) noexcept
{
  if (!StartsWithIgnoreCase(word, name))
    return false;
  if (word.size() == name.size())
    return true;
  const unsigned char next = word[name.size()];
  return next <= 0x20 || next == '/' || next == '<' || next == '=' || next == '>';
}

class Parser {
  Tokenizer tokenizer;
  std::string open_element;

  /* an end tag that did not match the element it ended; it travels up
     until an enclosing element of that name is found */
  std::string_view pending_end_tag;
  bool have_pending_end_tag = false;

public:
  explicit Parser(std::string_view input) noexcept :tokenizer(input) {}

  XMLNode ParseDocument(XMLTruncation *truncation) {
    XMLNode root;
    ParseContent(root, true, 0);

    if (truncation != nullptr) {
      truncation->open_element = std::move(open_element);
      truncation->open_quote = tokenizer.HasOpenQuote();
    }

    if (!root.HasChildren())
      Fail("No elements found");

    XMLNode &first = root.GetChildren().front();
    if (!first.IsDeclaration())
      return std::move(first);

    if (!first.HasChildren())
      Fail("No elements found");
    return std::move(first.GetChildren().front());
  }

private:
  void AddPendingAttribute(XMLNode &node, std::string_view name) {
    if (node.IsDeclaration()) {
      if (name == "?")
        return;
      if (name.ends_with('?'))
        name.remove_suffix(1);
    }
    node.AddAttribute(name, {});
  }

  /** The attributes of a start tag, then (after '>') its content. */
  void ParseTag(XMLNode &node, unsigned depth) {
    std::string_view pending_name;
    bool have_pending_name = false;

    while (true) {
      const Token token = tokenizer.Next();
      switch (token.type) {
      case TokenType::WORD:
        if (have_pending_name)
          AddPendingAttribute(node, pending_name);
        pending_name = token.text;
        have_pending_name = true;
        break;

      case TokenType::EQUALS: {
        if (!have_pending_name)
          Fail("Unexpected token found");

        const Token value_token = tokenizer.Next();
        if (value_token.type != TokenType::WORD && value_token.type != TokenType::QUOTED)
          Fail("Unexpected token found");

        std::string_view value = value_token.text;
        if (value_token.type == TokenType::QUOTED) {
          value.remove_prefix(1);
          value.remove_suffix(1);
        } else if (node.IsDeclaration() && value.ends_with('?')) {
          /* the '?' of "?>" */
          value.remove_suffix(1);
        }

        std::string decoded;
        if (!DecodeEntities(value, decoded))
          Fail("Unexpected token found");
        node.AddAttribute(pending_name, decoded);
        have_pending_name = false;
        break;
      }

      case TokenType::TAG_END:
      case TokenType::EMPTY_END:
        if (have_pending_name)
          AddPendingAttribute(node, pending_name);
        if (token.type == TokenType::TAG_END)
          ParseContent(node, false, depth);
        return;

      case TokenType::END:
        /* inside the start tag */
        NoteOpenElement(node);
        return;

      default:
        Fail("Unexpected token found");
      }
    }
  }

  void ParseContent(XMLNode &node, bool is_document_root, unsigned depth) {
    const std::string_view input = tokenizer.GetInput();
    std::size_t text_start = 0;
    bool have_text = false;

    while (true) {
      const Token token = tokenizer.Next();
      switch (token.type) {
      case TokenType::WORD:
      case TokenType::QUOTED:
      case TokenType::EQUALS:
        if (!have_text) {
          text_start = token.start;
          have_text = true;
        }
        break;

      case TokenType::OPEN_START:
      case TokenType::DECL_START: {
        /* text before a child is kept as it is (not decoded) */
        if (have_text)
          node.AppendText(TrimRight(input.substr(text_start, token.start - text_start)));

        const Token name = tokenizer.Next();
        if (name.type != TokenType::WORD)
          Fail("Missing start tag name");

        if (depth >= MAX_DEPTH)
          Fail("Too deeply nested");

        XMLNode &child = node.AddChild(name.text, token.type == TokenType::DECL_START);
        ParseTag(child, depth + 1);

        if (!have_pending_end_tag) {
          have_text = false;
          break;
        }

        if (is_document_root)
          Fail("Unmatched end tag");
        if (EndTagMatches(node.GetName(), pending_end_tag))
          have_pending_end_tag = false;
        return;
      }

      case TokenType::CLOSE_START: {
        if (have_text) {
          std::string decoded;
          if (!DecodeEntities(TrimRight(input.substr(text_start, token.start - text_start)),
                              decoded))
            Fail("Unexpected token found");
          node.AppendText(decoded);
        }

        const Token name = tokenizer.Next();
        if (name.type != TokenType::WORD || tokenizer.Next().type != TokenType::TAG_END)
          Fail("Missing end tag name");

        if (!EndTagMatches(node.GetName(), name.text)) {
          pending_end_tag = name.text;
          have_pending_end_tag = true;
        }
        return;
      }

      case TokenType::TAG_END:
      case TokenType::EMPTY_END:
        Fail("Unexpected token found");

      case TokenType::END:
        if (!is_document_root)
          NoteOpenElement(node);
        return;
      }
    }
  }

  /* the innermost one sees the end first; a leading declaration holds
     the document and has no end tag */
  void NoteOpenElement(const XMLNode &node) {
    if (open_element.empty() && !node.IsDeclaration())
      open_element = node.GetName();
  }
};

} // namespace

XMLNode
ParseXMLString(std::string_view text, XMLTruncation *truncation)
{
  /* a NUL byte ends the text */
  if (const auto nul = text.find('\0'); nul != text.npos)
    text = text.substr(0, nul);

  return Parser{text}.ParseDocument(truncation);
}

XMLNode
ParseXMLFile(Path path, XMLTruncation *truncation)
{
  FileReader reader{path};

  const std::uint64_t size = File::GetSize(path);
  CheckInputSize(path.ToStringView(), size, MAX_FILE_SIZE);

  const auto buffer = std::make_unique<char[]>(size + 1);
  const std::size_t nbytes = reader.Read({reinterpret_cast<std::byte *>(buffer.get()),
                                          std::size_t(size)});
  if (nbytes < size)
    throw std::runtime_error("Short read");

  buffer[size] = 0;
  return ParseXMLString(buffer.get(), truncation);
}
