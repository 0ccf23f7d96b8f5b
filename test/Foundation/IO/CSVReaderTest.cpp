#include "Foundation/IO/CSVReader.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "IOTestUtil.hpp"

#include <gtest/gtest.h>

using namespace IOTest;

namespace {

using Row = std::vector<std::string>;

std::vector<Row>
ReadRows(BufferedReader &r, std::size_t slots = 16)
{
  std::vector<Row> rows;
  std::vector<std::string_view> fields(slots);
  while (unsigned n = CSVReader::ReadRow(r, fields)) {
    Row row;
    for (unsigned i = 0; i < std::min<std::size_t>(n, slots); ++i)
      row.emplace_back(fields[i]);
    rows.push_back(std::move(row));
  }
  return rows;
}

} // namespace

TEST(CSVReader, Records)
{
  struct Case {
    std::string_view data;
    std::vector<Row> rows;
  };

  const Case cases[] = {
    {"a,b,c\n", {{"a", "b", "c"}}},
    {"  a , b\n", {{"a", "b"}}},
    {"\"x, y\",z\n", {{"x, y", "z"}}},
    {"\"a\"\"b\"\n", {{"a\"b"}}},
    {"\"\"\"\",\"\"\n", {{"\"", ""}}},
    {"\"line1\nline2\",3\n", {{"line1\nline2", "3"}}},
    {"\"line1\r\nline2\",3\r\n", {{"line1\nline2", "3"}}},
    {"a,b\r\n", {{"a", "b"}}},
    {"a,,b\n", {{"a", "", "b"}}},
    {"ab\"c\n", {{"ab\"c"}}},
    {"a b  c,d\n", {{"a b  c", "d"}}},
    {"\"q\"  ,x\n", {{"q", "x"}}},
    {"\"ab\"cd\",x\n", {{"ab\"cd", "x"}}},
    {"\n", {{""}}},
    {"\n\nx\n", {{""}, {""}, {"x"}}},
    {",\n", {{"", ""}}},
    {"a,b", {{"a", "b"}}},
    {"a,b,", {{"a", "b", ""}}},
    {"a,\"b\"", {{"a", "b"}}},
    {"a\rb,c\n", {{"a\rb", "c"}}},
    {"r1a,r1b\nr2a\n", {{"r1a", "r1b"}, {"r2a"}}},
    {"  \"a b\" ,\"c\"\r\n\"d\rx\",  e  \r\n", {{"a b", "c"}, {"d\rx", "e"}}},
    {"\"\",\"\"\"x\",y \"z\" ,\" \"\n", {{"", "\"x", "y \"z\"", " "}}},
    {"", {}},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string{c.data}));
    /* byte by byte, so that every refill moves the fields found so far */
    for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(4096)}) {
      TrickleReader source(std::string{c.data}, piece);
      BufferedReader r(source, 4);
      EXPECT_EQ(ReadRows(r), c.rows);
    }

    /* whole lines in the buffer: the common ones are read in place */
    TrickleReader source(std::string{c.data}, 4096);
    BufferedReader r(source);
    EXPECT_EQ(ReadRows(r), c.rows);
  }
}

TEST(CSVReader, Slots)
{
  const std::string data = "a,b,c\nd\n";
  TrickleReader source(data, 1);
  BufferedReader r(source);

  std::array<std::string_view, 2> two;
  EXPECT_EQ(CSVReader::ReadRow(r, two), 3u);
  EXPECT_EQ(two[0], "a");
  EXPECT_EQ(two[1], "b");

  std::array<std::string_view, 3> three{"x", "y", "z"};
  EXPECT_EQ(CSVReader::ReadRow(r, three), 1u);
  EXPECT_EQ(three[0], "d");
  EXPECT_TRUE(three[1].empty());
  EXPECT_TRUE(three[2].empty());

  EXPECT_EQ(CSVReader::ReadRow(r, three), 0u);
}

TEST(CSVReader, UnterminatedQuote)
{
  for (std::string_view data : {"a,\"open\n", "\"", "\"closed\" and reopened\n"}) {
    SCOPED_TRACE(std::string{data});
    TrickleReader source(std::string{data}, 2);
    BufferedReader r(source);
    std::array<std::string_view, 4> fields;
    try {
      CSVReader::ReadRow(r, fields);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "CSV file ended in middle of quoted field");
    }
  }
}

TEST(CSVReader, OverlongRecordIsSkippedAndReported)
{
  const std::string huge(600 * 1024, 'h');

  /* unquoted, and quoted with line breaks and commas inside */
  const std::string records[] = {
    "a," + huge + ",b\r\n",
    "\"x\n" + huge + ",\n\"\"" + huge + "\",tail\n",
  };

  for (const auto &big : records) {
    const std::string data = "first,1\n" + big + "after,2\n\"quoted\nafter\",3\n";
    TrickleReader source(data, 50000);
    BufferedReader r(source);
    std::vector<unsigned> skipped;
    r.SetOverlongHandler([&](unsigned line){ skipped.push_back(line); });

    EXPECT_EQ(ReadRows(r), (std::vector<Row>{{"first", "1"}, {"after", "2"},
                                             {"quoted\nafter", "3"}}));
    EXPECT_EQ(r.GetSkippedCount(), 1u);
    EXPECT_EQ(skipped, std::vector<unsigned>{2});
  }
}

TEST(CSVReader, RealWaypointFile)
{
  FileReader file(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup");
  BufferedReader r(file);

  std::array<std::string_view, 14> fields;
  ASSERT_GE(CSVReader::ReadRow(r, fields), 11u);
  EXPECT_EQ(fields[0], "name");

  unsigned rows = 0;
  while (unsigned n = CSVReader::ReadRow(r, fields)) {
    if (fields[0] == "-----Related Tasks-----") {
      EXPECT_EQ(n, 1u);
      break;
    }

    ++rows;
    EXPECT_GE(n, 10u) << "row " << rows;
    /* quotes are gone */
    EXPECT_EQ(fields[0].find('"'), std::string_view::npos);
  }
  EXPECT_EQ(rows, 1887u);
  EXPECT_EQ(CSVReader::ReadRow(r, fields), 0u);
  EXPECT_EQ(r.GetSkippedCount(), 0u);
}
