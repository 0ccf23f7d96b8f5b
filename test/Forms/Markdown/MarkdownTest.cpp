#include "Forms/Markdown/Markdown.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = StyledSpan::Kind;

struct Span {
  std::string text;
  Kind kind;

  bool operator==(const Span &) const = default;
};

std::vector<Span>
Spans(const RichTextDocument &doc)
{
  std::vector<Span> spans;
  for (const auto &s : doc.spans)
    spans.push_back({doc.text.substr(s.begin, s.end - s.begin), s.kind});
  return spans;
}

struct Link {
  std::string label, url;

  bool operator==(const Link &) const = default;
};

std::vector<Link>
Links(const RichTextDocument &doc)
{
  std::vector<Link> links;
  for (const auto &l : doc.links)
    links.push_back({doc.text.substr(l.begin, l.end - l.begin), l.target});
  return links;
}


[[maybe_unused]] void
PrintTo(const Span &s, std::ostream *os)
{
  *os << "{\"" << s.text << "\", " << unsigned(s.kind) << "}";
}

[[maybe_unused]] void
PrintTo(const Link &l, std::ostream *os)
{
  *os << "{\"" << l.label << "\", \"" << l.url << "\"}";
}

} // namespace

TEST(ParseMarkdown, TextSpansAndLinks)
{
  const struct {
    const char *source;
    std::string text;
    std::vector<Span> spans;
    std::vector<Link> links;
  } cases[] = {
    {"## Title\nText", "Title\nText", {{"Title", Kind::HEADING2}}, {}},
    {"# One\n### Three\n###### Six", "One\nThree\nSix",
     {{"One", Kind::HEADING1}, {"Three", Kind::HEADING3},
      {"Six", Kind::HEADING3}}, {}},
    {"####### x", "####### x", {}, {}},
    {"#x", "#x", {}, {}},
    {"- [x] Done", "  Done", {{"  ", Kind::CHECKBOX_CHECKED}}, {}},
    {"- [ ] Open\n- [X]", "  Open\n  ",
     {{"  ", Kind::CHECKBOX}, {"  ", Kind::CHECKBOX_CHECKED}}, {}},
    /* no blank after the bracket: a bullet with the text */
    {"- [x]y", "- [x]y", {{"- ", Kind::BULLET}}, {}},
    {"* item", "- item", {{"- ", Kind::BULLET}}, {}},
    {"  - indented", "- indented", {{"- ", Kind::BULLET}}, {}},
    {"-no blank", "-no blank", {}, {}},
    {"- Port: COM1", "- Port: COM1",
     {{"- ", Kind::BULLET}, {"Port:", Kind::BOLD}}, {}},
    {"- [ ] v1.2/x_y-z: ok", "  v1.2/x_y-z: ok",
     {{"  ", Kind::CHECKBOX}, {"v1.2/x_y-z:", Kind::BOLD}}, {}},
    /* the term must start with a letter or digit and be followed by a
       blank */
    {"- :x y", "- :x y", {{"- ", Kind::BULLET}}, {}},
    {"- a:b", "- a:b", {{"- ", Kind::BULLET}}, {}},
    {"- first\n  second\n\n  after", "- first second\n\n  after",
     {{"- ", Kind::BULLET}}, {}},
    /* a continuation line that is a list item is an item of its own */
    {"- one\n  - two", "- one\n- two",
     {{"- ", Kind::BULLET}, {"- ", Kind::BULLET}}, {}},
    {"**bold** and __more__", "bold and more",
     {{"bold", Kind::BOLD}, {"more", Kind::BOLD}}, {}},
    {"**bold\nplain", "bold\nplain", {{"bold", Kind::BOLD}}, {}},
    {"*single* _one_", "*single* _one_", {}, {}},
    {"Call tel:0123456789.", "Call tel:0123456789.", {},
     {{"tel:0123456789", "tel:0123456789"}}},
    {"tel: 123", "tel: 123", {}, {}},
    {"(see https://example.org/a_b),", "(see https://example.org/a_b),", {},
     {{"https://example.org/a_b", "https://example.org/a_b"}}},
    {"[Tower](vhf:122.800#active)", "Tower - 122.800 MHz", {},
     {{"Tower - 122.800 MHz", "vhf:122.800#active"}}},
    {"vhf:122.800#standby", "122.800 MHz", {},
     {{"122.800 MHz", "vhf:122.800#standby"}}},
    {"vhf:122.820#active", "vhf:122.820#active", {},
     {{"vhf:122.820#active", "vhf:122.820#active"}}},
    {"[No hash](vhf:122.800)", "No hash", {},
     {{"No hash", "vhf:122.800"}}},
    {"[Docs](https://example.org) end", "Docs end", {},
     {{"Docs", "https://example.org"}}},
    {"[open\n](x)", "[open\n](x)", {}, {}},
    {"!!! tip\nText", "Text", {}, {}},
    {"!!!warning", "", {}, {}},
    {"!!! hint", "!!! hint", {}, {}},
    {"## **not bold**", "**not bold**", {{"**not bold**", Kind::HEADING2}},
     {}},
  };

  for (const auto &c : cases) {
    const RichTextDocument doc = ParseMarkdown(c.source);
    EXPECT_EQ(doc.text, c.text) << c.source;
    EXPECT_EQ(Spans(doc), c.spans) << c.source;
    EXPECT_EQ(Links(doc), c.links) << c.source;
  }

  EXPECT_TRUE(ParseMarkdown(static_cast<const char *>(nullptr)).text.empty());
  EXPECT_TRUE(ParseMarkdown("").spans.empty());
}

TEST(ParseMarkdown, VhfLabelIsKept)
{
  const auto doc = ParseMarkdown("[Tower](vhf:122.800#active) "
                                 "vhf:118.005#standby [x](https://a.b)");
  ASSERT_EQ(doc.links.size(), 3u);
  EXPECT_EQ(doc.links[0].vhf_label, "Tower");
  EXPECT_EQ(doc.links[1].vhf_label, "");
  EXPECT_EQ(doc.links[2].vhf_label, "");
  EXPECT_EQ(doc.text.substr(doc.links[1].begin,
                            doc.links[1].end - doc.links[1].begin),
            "118.005 MHz");
}

TEST(ParseMarkdown, AdmonitionsAndImages)
{
  const auto doc = ParseMarkdown("!!! warning Careful\n"
                                 "## Heading\n"
                                 "![a](resource:A) ![b](resource:B)\n"
                                 "![c](resource:C)\n"
                                 "![d](resource:D) text\n"
                                 "- ![e](resource:E)\n");
  ASSERT_EQ(doc.admonitions.size(), 1u);
  EXPECT_EQ(doc.admonitions[0].type, Admonition::Type::WARNING);
  EXPECT_EQ(doc.admonitions[0].position, 0u);
  EXPECT_EQ(doc.text.substr(0, 8), "Heading\n");

  ASSERT_EQ(doc.images.size(), 5u);
  for (const auto &i : doc.images)
    EXPECT_EQ(doc.text[i.position], ' ');

  /* two alone on a line: a row */
  EXPECT_EQ(doc.images[0].source, "resource:A");
  EXPECT_TRUE(doc.images[0].block);
  EXPECT_EQ(doc.images[0].column, 0u);
  EXPECT_EQ(doc.images[0].column_count, 2u);
  EXPECT_TRUE(doc.images[1].block);
  EXPECT_EQ(doc.images[1].column, 1u);
  EXPECT_EQ(doc.images[1].column_count, 2u);

  /* alone: stands on its own line */
  EXPECT_TRUE(doc.images[2].block);
  EXPECT_EQ(doc.images[2].column_count, 1u);

  /* followed by text, or in a list item: inline */
  EXPECT_FALSE(doc.images[3].block);
  EXPECT_FALSE(doc.images[4].block);
}

TEST(ParseMarkdown, LinkSchemesLongestFirst)
{
  const struct {
    const char *text;
    const char *prefix;
    bool external;
  } cases[] = {
    {"facetime-audio:x", "facetime-audio:", true},
    {"facetime:x", "facetime:", true},
    {"zeplor://dialog/credits", "zeplor://", false},
    {"vhf:122.800", "vhf:", false},
    {"file:///etc", "file://", true},
    {"geo:47.5,8.5", "geo:", true},
  };
  for (const auto &c : cases) {
    const LinkScheme *s = FindLinkScheme(c.text);
    ASSERT_NE(s, nullptr) << c.text;
    EXPECT_EQ(s->prefix, c.prefix);
    EXPECT_EQ(s->external, c.external);
  }
  EXPECT_EQ(FindLinkScheme("ftp://x"), nullptr);
}

TEST(ParseMarkdown, VhfFrequencies)
{
  const struct {
    const char *url;
    unsigned khz;
  } cases[] = {
    {"vhf:122.800#active", 122800},
    {"vhf:118.000#standby", 118000},
    {"vhf:136.990#x", 136990},
    {"vhf:122.820#active", 0},  /* 20 modulo 25 */
    {"vhf:122.801#active", 0},  /* not a 5 kHz step */
    {"vhf:117.995#active", 0},
    {"vhf:137.000#active", 0},
    {"vhf:122.800", 0},  /* no "#" */
    {"tel:122.800#active", 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ParseVhfLinkFrequency(c.url), c.khz) << c.url;
}
