#include "Foundation/Util/CSV.hpp"
#include "Foundation/Util/StringCompare.hpp"
#include "Foundation/Util/StringSplit.hpp"
#include "Foundation/Util/StringStrip.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/* Tokens of a splitter, with "<null>" standing for the end marker so that
   null and empty views stay apart. */
std::vector<std::string>
Tokens(std::string_view text, char separator)
{
  std::vector<std::string> result;
  StringSplitter s{text, separator};
  for (auto token = s.Next(); !IsNullView(token); token = s.Next())
    result.emplace_back(token);
  return result;
}

struct StringOutput {
  std::string text;

  void Write(std::string_view s) { text.append(s); }
  void WriteChar(char ch) { text.push_back(ch); }
};

} // namespace

TEST(StringStrip, Views)
{
  struct Case {
    std::string_view input, left, right, both;
  } const cases[] = {
    {" \t\r", "", "", ""},
    {"", "", "", ""},
    {"abc", "abc", "abc", "abc"},
    {"  a b  ", "a b  ", "  a b", "a b"},
    {std::string_view{"\0x\0", 3}, std::string_view{"x\0", 2},
     std::string_view{"\0x", 2}, "x"},
    /* long runs go through the four-byte blocks */
    {"         \x01\x02x\n\n\n\n\n\r\r\r", "x\n\n\n\n\n\r\r\r",
     "         \x01\x02x", "x"},
    {"\xc3\xa9 ", "\xc3\xa9 ", "\xc3\xa9", "\xc3\xa9"},  // UTF-8 is no blank
  };

  for (const auto &c : cases) {
    EXPECT_EQ(StripLeftView(c.input), c.left);
    EXPECT_EQ(StripRightView(c.input), c.right);
    EXPECT_EQ(StripString(c.input), c.both);
  }
}

TEST(StringStrip, InPlace)
{
  char text[] = "abc \t\r\n";
  EXPECT_EQ(StripRight(text), 3u);
  EXPECT_STREQ(text, "abc");

  char blank[] = "   ";
  EXPECT_EQ(StripRight(blank), 0u);
  EXPECT_STREQ(blank, "");

  EXPECT_STREQ(StripLeft(" \t x "), "x ");
  EXPECT_STREQ(StripLeft("  "), "");

  const char *s = "ab  ";
  EXPECT_EQ(StripRightEnd(s, s + 4), s + 2);
  EXPECT_EQ(StripRightEnd(s + 2, s + 4), s + 2);  // never before the start
}

TEST(StringSplit, NullVersusEmpty)
{
  auto [head, tail] = SplitString(",x", ',');
  EXPECT_EQ(head, "");
  EXPECT_FALSE(IsNullView(head));
  EXPECT_EQ(tail, "x");

  std::tie(head, tail) = SplitString("x", ',');
  EXPECT_EQ(head, "x");
  EXPECT_TRUE(IsNullView(tail));

  std::tie(head, tail) = SplitString("x,", ',');
  EXPECT_EQ(head, "x");
  EXPECT_FALSE(IsNullView(tail));
  EXPECT_TRUE(tail.empty());

  using V = std::vector<std::string>;
  EXPECT_EQ(Tokens("a,b", ','), (V{"a", "b"}));
  EXPECT_EQ(Tokens("a,,b", ','), (V{"a", "", "b"}));
  EXPECT_EQ(Tokens("a,", ','), (V{"a", ""}));
  EXPECT_EQ(Tokens("", ','), (V{""}));
  EXPECT_EQ(Tokens(std::string_view{}, ','), V{});

  /* range-for gives the same tokens */
  V ranged;
  for (std::string_view token : StringSplitter{"a,,b,", ','})
    ranged.emplace_back(token);
  EXPECT_EQ(ranged, (V{"a", "", "b", ""}));
}

TEST(StringCompare, Tests)
{
  std::string_view v = "file.txt";
  EXPECT_FALSE(RemoveSuffix(v, ".TXT"));
  EXPECT_EQ(v, "file.txt");
  EXPECT_TRUE(RemoveSuffix(v, ".txt"));
  EXPECT_EQ(v, "file");

  EXPECT_TRUE(StartsWithIgnoreCase("PFLAU,1", "pflau"));
  EXPECT_FALSE(StartsWithIgnoreCase("PFL", "pflau"));
  EXPECT_TRUE(StringEndsWithIgnoreCase("a.IGC", ".igc"));
  EXPECT_FALSE(StringEndsWithIgnoreCase("gc", ".igc"));
  EXPECT_TRUE(StringIsEqual("x", "x"));
  EXPECT_FALSE(StringIsEqual("x", "X"));

  EXPECT_TRUE(IsUndefinedText("  UNDEFINED "));
  EXPECT_TRUE(IsUndefinedText(" \t"));
  EXPECT_FALSE(IsUndefinedText("undefined1"));
  EXPECT_FALSE(IsUndefinedText("undef"));
}

TEST(StringCompare, FirstContentLine)
{
  EXPECT_EQ(FirstContentLine("* comment\r\n\r\nline\r\nnext"), "line");
  EXPECT_EQ(FirstContentLine("last"), "last");
  EXPECT_TRUE(IsNullView(FirstContentLine("*a\n\n*b\n")));
  EXPECT_TRUE(IsNullView(FirstContentLine("")));
}

TEST(CSV, NextField)
{
  struct Case {
    std::string_view line;
    std::vector<std::string> fields;
  } const cases[] = {
    {" \"a, b\" ,42", {"a, b", "42"}},
    {"\"say \"\"hi\"\"\",c", {"say \"\"hi\"\"", "c"}},
    {"x , y ,", {"x", "y", ""}},
    {"x,,y", {"x", "", "y"}},
    {"\" padded \"", {" padded "}},          // quoted fields are not trimmed
    {"\"open, never closed", {"open, never closed"}},
    {"", {""}},
  };

  for (const auto &c : cases) {
    std::vector<std::string> fields;
    std::string_view rest = c.line;
    while (!IsNullView(rest))
      fields.emplace_back(NextCSVField(rest));
    EXPECT_EQ(fields, c.fields) << c.line;
  }
}

TEST(CSV, WriteFieldRoundTrip)
{
  struct Case {
    std::string_view value, written;
  } const cases[] = {
    {"plain text", "plain text"},
    {"a,b", "\"a,b\""},
    {"say \"hi\"", "\"say \"\"hi\"\"\""},
    {"\"", "\"\"\"\""},
    {"two\nlines", "\"two\nlines\""},
    {"cr\r", "\"cr\r\""},
    {"", ""},
  };

  for (const auto &c : cases) {
    StringOutput out;
    WriteCSVField(out, c.value);
    EXPECT_EQ(out.text, c.written) << c.value;
  }

  /* a written field reads back as one field */
  StringOutput out;
  WriteCSVField(out, "a, \"b\"");
  out.Write(",");
  WriteCSVField(out, "c");
  std::string_view line = out.text;
  EXPECT_EQ(NextCSVField(line), "a, \"\"b\"\"");
  EXPECT_EQ(NextCSVField(line), "c");
  EXPECT_TRUE(IsNullView(line));
}
