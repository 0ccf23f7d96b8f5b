#include "Foundation/IO/XMLParser.hpp"
#include "Foundation/OS/Path.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

std::string
ParseError(std::string_view text)
{
  try {
    ParseXMLString(text);
  } catch (const std::runtime_error &e) {
    return e.what();
  }
  return "(no error)";
}

} // namespace

TEST(XMLParser, TreeShapes)
{
  {
    const auto task = ParseXMLString("<?xml version='1.0'?><Task type='RT'><Point/></Task>");
    EXPECT_STREQ(task.GetName(), "Task");
    EXPECT_FALSE(task.IsDeclaration());
    EXPECT_STREQ(task.GetAttribute("type"), "RT");
    EXPECT_STREQ(task.GetAttribute("TYPE"), "RT");
    ASSERT_EQ(task.GetChildren().size(), 1u);
    EXPECT_STREQ(task.GetChildren().front().GetName(), "Point");
    EXPECT_NE(task.GetChildNode("point"), nullptr);
    EXPECT_EQ(task.GetChildNode("Points"), nullptr);
  }

  {
    /* end tags match ignoring case; Point is closed implicitly */
    const auto task = ParseXMLString("<Task><Point></TASK>");
    EXPECT_STREQ(task.GetName(), "Task");
    ASSERT_EQ(task.GetChildren().size(), 1u);
  }

  {
    /* a mismatched end tag closes every element up to the one it names */
    const auto a = ParseXMLString("<a><b><c></b><d/></a>");
    ASSERT_EQ(a.GetChildren().size(), 2u);
    EXPECT_STREQ(a.GetChildren().front().GetName(), "b");
    EXPECT_EQ(a.GetChildren().front().GetChildren().size(), 1u);
    EXPECT_STREQ(a.GetChildren().back().GetName(), "d");
  }

  {
    /* an end tag "ab" does not close "a"; it closes the enclosing "ab" */
    const auto ab = ParseXMLString("<ab><a></ab>");
    EXPECT_STREQ(ab.GetName(), "ab");
    EXPECT_EQ(ab.GetChildren().size(), 1u);
  }

  {
    /* unquoted and empty attribute values */
    const auto a = ParseXMLString("<a x=1 y>");
    EXPECT_STREQ(a.GetAttribute("x"), "1");
    EXPECT_STREQ(a.GetAttribute("y"), "");
  }

  {
    /* duplicates: the last one in the file wins */
    const auto a = ParseXMLString("<a x='1' x='2'/>");
    EXPECT_STREQ(a.GetAttribute("x"), "2");
  }

  {
    /* no comments: "!--" is an element name */
    const auto n = ParseXMLString("<!-- c --><a/>");
    EXPECT_STREQ(n.GetName(), "!--");
  }

  {
    /* a declaration's unquoted value loses the '?' of "?>" */
    const auto a = ParseXMLString("<?xml version=1.0?><a/>");
    EXPECT_STREQ(a.GetName(), "a");
  }

  {
    /* elements left open at the end are accepted; later top-level ones dropped */
    const auto a = ParseXMLString("<a><b>");
    EXPECT_EQ(a.GetChildren().size(), 1u);
    EXPECT_STREQ(ParseXMLString("<a/><b/></c>").GetName(), "a");
  }

  {
    /* a NUL byte ends the text */
    const auto a = ParseXMLString(std::string_view{"<a/>\0<<<", 8});
    EXPECT_STREQ(a.GetName(), "a");
  }
}

TEST(XMLParser, Text)
{
  struct Case {
    const char *xml;
    const char *text;
  };
  static constexpr Case cases[] = {
    {"<a>x &amp; y</a>", "x & y"},
    /* text before a child is not decoded */
    {"<a>x &amp; y<b/></a>", "x &amp; y"},
    {"<a>one<b/>two</a>", "onetwo"},
    {"<a>  spaced   out  </a>", "spaced   out"},
    {"<a>&LT;&gt;&Amp;&apos;&quot;</a>", "<>&'\""},
    /* character references become UTF-8; 0 becomes a space */
    {"<a>&#233;</a>", "\xc3\xa9"},
    {"<a>&#65;&#0;&#8364;&#128512;</a>", "A \xe2\x82\xac\xf0\x9f\x98\x80"},
    {"<a>x = 'y'</a>", "x = 'y'"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(ParseXMLString(c.xml).GetText(), c.text);
  }

  EXPECT_STREQ(ParseXMLString("<a t='&#233;'/>").GetAttribute("t"), "\xc3\xa9");
  EXPECT_STREQ(ParseXMLString("<a t='&#0;'/>").GetAttribute("t"), " ");
  EXPECT_STREQ(ParseXMLString("<a t=\"a&lt;b\"/>").GetAttribute("t"), "a<b");
}

/* a cut document is still accepted; the caller may ask where it ended */
TEST(XMLParser, TruncationIsReported)
{
  const struct {
    const char *text;
    const char *open_element;
    bool open_quote;
    const char *top;
  } cases[] = {
    {"<a><b/></a>", "", false, "a"},
    {"<?xml version=\"1.0\"?>\n<a x='1'><b>text</b></a>\n", "", false, "a"},
    {"<a><b/>", "a", false, "a"},
    {"<a><b><c x=\"1\"/>", "b", false, "a"},
    {"<a><b x=\"1", "b", true, "a"},
    {"<a><b x='1", "b", true, "a"},
    {"<a><b x=\"1\" y", "b", false, "a"},
    {"<?xml version=\"1.0\"?><a><b>te", "b", false, "a"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    XMLTruncation truncation;
    const XMLNode top = ParseXMLString(c.text, &truncation);
    EXPECT_STREQ(top.GetName(), c.top);
    EXPECT_EQ(truncation.open_element, c.open_element);
    EXPECT_EQ(truncation.open_quote, c.open_quote);
    EXPECT_EQ(truncation.IsCut(), *c.open_element != 0 || c.open_quote);
  }
}

TEST(XMLParser, Errors)
{
  struct Case {
    const char *xml;
    const char *error;
  };
  static constexpr Case cases[] = {
    {"", "No elements found"},
    {" \t\r\n ", "No elements found"},
    {"</a>", "No elements found"},
    {"just text", "No elements found"},
    {"<?xml version='1.0'?>", "No elements found"},
    {"<a></b>", "Unmatched end tag"},
    {"< >", "Missing start tag name"},
    {"<a><='x'/></a>", "Missing start tag name"},
    {"<a></>", "Missing end tag name"},
    {"<a></a", "Missing end tag name"},
    {"<a>1 > 0</a>", "Unexpected token found"},
    {"<a>x/></a>", "Unexpected token found"},
    {"<a ='1'/>", "Unexpected token found"},
    {"<a x=/>", "Unexpected token found"},
    {"<a 'q'/>", "Unexpected token found"},
    {"<a x='&#x41;'/>", "Unexpected token found"},
    {"<a>&nbsp;</a>", "Unexpected token found"},
    {"<a>&amp</a>", "Unexpected token found"},
    /* no valid code point: a surrogate, beyond Unicode, negative, no digits */
    {"<a>&#55296;</a>", "Unexpected token found"},
    {"<a>&#1114112;</a>", "Unexpected token found"},
    {"<a>&#-1;</a>", "Unexpected token found"},
    {"<a>&#;</a>", "Unexpected token found"},
    {"<a>&#99999999999999999999999;</a>", "Unexpected token found"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(ParseError(c.xml), c.error);
  }
}

TEST(XMLParser, DeepNestingIsRefusedNotACrash)
{
  std::string deep;
  for (unsigned i = 0; i < 100000; ++i)
    deep += "<a>";
  EXPECT_EQ(ParseError(deep), "Too deeply nested");

  std::string fine;
  for (unsigned i = 0; i < 100; ++i)
    fine += "<a>";
  EXPECT_STREQ(ParseXMLString(fine).GetName(), "a");
}

TEST(XMLParser, Files)
{
  const TestUtil::TempDir dir{"xml-parser"};

  auto write = [&](const char *name, const std::string &content) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  };

  const auto task = write("task.tsk", "<Task type=\"RT\"><Point type=\"Start\"/></Task>\n");
  EXPECT_STREQ(ParseXMLFile(Path(task.c_str())).GetAttribute("type"), "RT");

  /* exactly 65,536 bytes are accepted */
  std::string padded = "<a>";
  padded.append(65536 - padded.size() - 4, 'x');
  padded += "</a>";
  ASSERT_EQ(padded.size(), 65536u);
  const auto limit = write("limit.xml", padded);
  EXPECT_EQ(ParseXMLFile(Path(limit.c_str())).GetText().size(), 65536u - 7);

  /* one more byte is too large, before anything is parsed */
  const auto large = write("large.xml", padded + "<");
  try {
    ParseXMLFile(Path(large.c_str()));
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string{e.what()},
              large + " is too large (65537 bytes; the limit is 64 KiB)");
  }

  const auto missing = (dir / "missing.xml").string();
  EXPECT_THROW(ParseXMLFile(Path(missing.c_str())), std::system_error);
}

TEST(XMLParser, ArbitraryInputNeverCrashes)
{
  /* a fixed pseudo-random sequence over the bytes that matter to the
     tokeniser; every input either parses or throws a runtime error */
  static constexpr char alphabet[] = "<>/?='\"&#;:a b\t\n1x\xc3\xa9";
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };

  for (unsigned i = 0; i < 20000; ++i) {
    std::string input;
    const unsigned length = next() % 48;
    for (unsigned j = 0; j < length; ++j)
      input += alphabet[next() % (sizeof(alphabet) - 1)];
    try {
      const XMLNode node = ParseXMLString(input);
      EXPECT_NE(node.GetName()[0], 0) << input;
    } catch (const std::runtime_error &) {
    }
  }
}
