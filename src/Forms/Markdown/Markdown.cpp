#include "Markdown.hpp"
#include "Foundation/Util/RadioFrequency.hpp"

#include <optional>

static constexpr bool
IsBlank(char ch) noexcept
{
  return ch == ' ' || ch == '\t';
}

static constexpr bool
IsAlnum(char ch) noexcept
{
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
    (ch >= '0' && ch <= '9');
}

/** Blank or the end of @p s at @p i. */
static constexpr bool
IsBlankOrEnd(std::string_view s, std::size_t i) noexcept
{
  return i >= s.size() || IsBlank(s[i]);
}

static std::string_view
SkipBlanks(std::string_view s) noexcept
{
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i]))
    ++i;
  return s.substr(i);
}

unsigned
GetHeadingLevel(std::string_view line) noexcept
{
  unsigned n = 0;
  while (n < line.size() && line[n] == '#')
    ++n;
  if (n == 0 || n > 6 || !IsBlankOrEnd(line, n))
    return 0;
  return n;
}

bool
IsListItemStart(std::string_view line) noexcept
{
  line = SkipBlanks(line);
  return line.size() >= 2 && (line[0] == '*' || line[0] == '-') &&
    IsBlank(line[1]);
}

unsigned
ParseVhfLinkFrequency(std::string_view url) noexcept
{
  if (!url.starts_with("vhf:"))
    return 0;
  url.remove_prefix(4);
  const auto hash = url.find('#');
  if (hash == url.npos)
    return 0;

  const RadioFrequency f = RadioFrequency::Parse(url.substr(0, hash));
  if (!f.IsValid())
    return 0;
  return f.GetKiloHertz();
}

std::string
ApplyVhfLabel(std::string_view url, std::string_view vhf_label,
              std::string_view label)
{
  const unsigned khz = ParseVhfLinkFrequency(url);
  if (khz == 0)
    return std::string(label);

  char buffer[16];
  const char *f = RadioFrequency::FromKiloHertz(khz).Format(buffer,
                                                            sizeof(buffer));
  if (f == nullptr)
    return std::string(label);

  std::string result;
  if (!vhf_label.empty()) {
    result = vhf_label;
    result += " - ";
  }
  result += f;
  result += " MHz";
  return result;
}

namespace {

static constexpr struct {
  std::string_view name;
  Admonition::Type type;
} admonition_kinds[] = {
  {"warning", Admonition::Type::WARNING},
  {"note", Admonition::Type::NOTE},
  {"important", Admonition::Type::IMPORTANT},
  {"tip", Admonition::Type::TIP},
  {"caution", Admonition::Type::CAUTION},
};

class Parser {
  RichTextDocument doc;
  std::optional<std::size_t> bold_start;

public:
  RichTextDocument Parse(std::string_view source);

private:
  std::size_t Length() const noexcept { return doc.text.size(); }

  void AddSpan(std::size_t begin, std::size_t end, StyledSpan::Kind kind) {
    doc.spans.push_back({begin, end, kind});
  }

  void CloseBold() {
    if (bold_start) {
      if (Length() > *bold_start)
        AddSpan(*bold_start, Length(), StyledSpan::Kind::BOLD);
      bold_start.reset();
    }
  }

  void AddLink(std::string_view label, std::string_view url,
               std::string_view vhf_label) {
    const std::size_t begin = Length();
    doc.text += ApplyVhfLabel(url, vhf_label, label);
    doc.links.push_back({begin, Length(), std::string(url),
                         std::string(vhf_label)});
  }

  static std::optional<Admonition::Type>
  ParseAdmonition(std::string_view line) noexcept;

  void ParseListItem(std::string_view &rest);
  void ParseInline(std::string_view s, bool may_stand_alone);
  void MarkImageRows();
};

std::optional<Admonition::Type>
Parser::ParseAdmonition(std::string_view line) noexcept
{
  if (!line.starts_with("!!!"))
    return std::nullopt;
  line = SkipBlanks(line.substr(3));
  for (const auto &k : admonition_kinds)
    if (line.starts_with(k.name) && IsBlankOrEnd(line, k.name.size()))
      return k.type;
  return std::nullopt;
}

/** Splits the first line off @p rest; tells whether a newline ended it. */
static std::string_view
NextLine(std::string_view &rest, bool &newline) noexcept
{
  const auto i = rest.find('\n');
  std::string_view line;
  if (i == rest.npos) {
    line = rest;
    rest = {};
    newline = false;
  } else {
    line = rest.substr(0, i);
    rest.remove_prefix(i + 1);
    newline = true;
  }
  return line;
}

/** Is the start of @p rest a continuation line of a list item? */
static bool
IsContinuation(std::string_view rest) noexcept
{
  const std::string_view line = rest.substr(0, rest.find('\n'));
  if (line.size() < 2 || !IsBlank(line[0]) || !IsBlank(line[1]))
    return false;
  const std::string_view text = SkipBlanks(line);
  return !text.empty() && GetHeadingLevel(line) == 0 &&
    !IsListItemStart(line);
}

void
Parser::ParseListItem(std::string_view &rest)
{
  bool newline;
  std::string_view line = SkipBlanks(NextLine(rest, newline));
  /* the marker and one blank */
  line.remove_prefix(2);

  const bool checkbox = (line.starts_with("[ ]") || line.starts_with("[x]") ||
                         line.starts_with("[X]")) && IsBlankOrEnd(line, 3);
  const std::size_t marker = Length();
  if (checkbox) {
    doc.text += "  ";
    AddSpan(marker, Length(), line[1] != ' '
            ? StyledSpan::Kind::CHECKBOX_CHECKED
            : StyledSpan::Kind::CHECKBOX);
    line.remove_prefix(std::min<std::size_t>(4, line.size()));
  } else {
    doc.text += "- ";
    AddSpan(marker, Length(), StyledSpan::Kind::BULLET);
  }

  std::string item(line);
  while (newline && IsContinuation(rest)) {
    const std::string_view next = SkipBlanks(NextLine(rest, newline));
    if (!item.empty() && item.back() != ' ')
      item += ' ';
    item += next;
  }

  std::string_view text = SkipBlanks(item);

  /* a definition term: "Port: COM1" */
  if (!text.empty() && IsAlnum(text[0])) {
    std::size_t i = 1;
    while (i < text.size() && (IsAlnum(text[i]) || text[i] == '-' ||
                               text[i] == '.' || text[i] == '/' ||
                               text[i] == '_'))
      ++i;
    if (i + 1 < text.size() && text[i] == ':' && IsBlank(text[i + 1])) {
      const std::size_t begin = Length();
      doc.text += text.substr(0, i + 1);
      AddSpan(begin, Length(), StyledSpan::Kind::BOLD);
      doc.text += ' ';
      text = SkipBlanks(text.substr(i + 1));
    }
  }

  ParseInline(text, false);
  CloseBold();
  if (newline)
    doc.text += '\n';
}

void
Parser::ParseInline(std::string_view s, bool may_stand_alone)
{
  std::size_t i = 0;
  while (i < s.size()) {
    const char ch = s[i];

    if ((ch == '!' && i + 1 < s.size() && s[i + 1] == '[') || ch == '[') {
      const bool image = ch == '!';
      const std::size_t open = image ? i + 1 : i;
      const auto close = s.find(']', open + 1);
      if (close != s.npos && close + 1 < s.size() && s[close + 1] == '(') {
        const auto end = s.find(')', close + 2);
        if (end != s.npos) {
          const std::string_view label = s.substr(open + 1, close - open - 1);
          const std::string_view url = s.substr(close + 2, end - close - 2);
          if (image) {
            MarkdownImage img;
            img.position = Length();
            img.source = url;
            img.block = may_stand_alone && i == 0 && end + 1 == s.size();
            doc.images.push_back(std::move(img));
            doc.text += ' ';
          } else
            AddLink(label, url, url.starts_with("vhf:") ? label
                    : std::string_view{});
          i = end + 1;
          continue;
        }
      }

      doc.text += ch;
      ++i;
      continue;
    }

    if ((ch == '*' || ch == '_') && i + 1 < s.size() && s[i + 1] == ch) {
      if (bold_start)
        CloseBold();
      else
        bold_start = Length();
      i += 2;
      continue;
    }

    if (const LinkScheme *scheme = FindLinkScheme(s.substr(i))) {
      std::size_t end = i + scheme->prefix.size();
      while (end < s.size() && IsUrlCharacter(s[end]))
        ++end;
      while (end > i + scheme->prefix.size() &&
             (s[end - 1] == ')' || s[end - 1] == ',' || s[end - 1] == '.' ||
              s[end - 1] == ']'))
        --end;
      if (end > i + scheme->prefix.size()) {
        const std::string_view url = s.substr(i, end - i);
        AddLink(url, url, {});
        i = end;
        continue;
      }
    }

    doc.text += ch;
    ++i;
  }
}

void
Parser::MarkImageRows()
{
  const std::string_view text = doc.text;
  std::size_t k = 0;
  while (k < doc.images.size()) {
    const std::size_t p = doc.images[k].position;
    const auto line_begin = text.rfind('\n', p == 0 ? text.npos : p - 1);
    const std::size_t begin = p == 0 || line_begin == text.npos
      ? 0 : line_begin + 1;
    const std::size_t end = std::min(text.find('\n', p), text.size());

    std::size_t last = k;
    while (last + 1 < doc.images.size() &&
           doc.images[last + 1].position < end)
      ++last;

    const std::size_t count = last - k + 1;
    if (count >= 2) {
      bool only_images = true;
      std::size_t next = k;
      for (std::size_t i = begin; i < end && only_images; ++i) {
        if (next <= last && doc.images[next].position == i) {
          ++next;
          continue;
        }
        only_images = IsBlank(text[i]);
      }

      if (only_images)
        for (std::size_t j = k; j <= last; ++j) {
          doc.images[j].block = true;
          doc.images[j].column = unsigned(j - k);
          doc.images[j].column_count = unsigned(count);
        }
    }

    k = last + 1;
  }
}

RichTextDocument
Parser::Parse(std::string_view source)
{
  std::string_view rest = source;
  while (!rest.empty()) {
    const std::string_view line = rest.substr(0, rest.find('\n'));

    if (ParseAdmonition(line)) {
      doc.admonitions.push_back({Length(), *ParseAdmonition(line)});
      bool newline;
      NextLine(rest, newline);
      continue;
    }

    if (const unsigned level = GetHeadingLevel(line)) {
      bool newline;
      NextLine(rest, newline);
      const std::string_view title = SkipBlanks(line.substr(level));
      const std::size_t begin = Length();
      doc.text += title;
      AddSpan(begin, Length(), level == 1 ? StyledSpan::Kind::HEADING1
              : level == 2 ? StyledSpan::Kind::HEADING2
              : StyledSpan::Kind::HEADING3);
      if (newline)
        doc.text += '\n';
      continue;
    }

    if (IsListItemStart(line)) {
      ParseListItem(rest);
      continue;
    }

    bool newline;
    NextLine(rest, newline);
    ParseInline(line, true);
    CloseBold();
    if (newline)
      doc.text += '\n';
  }

  CloseBold();
  MarkImageRows();
  return std::move(doc);
}

} // namespace

RichTextDocument
ParseMarkdown(std::string_view source)
{
  return Parser().Parse(source);
}

RichTextDocument
ParseMarkdown(const char *source)
{
  return ParseMarkdown(source != nullptr ? std::string_view(source)
                       : std::string_view());
}
