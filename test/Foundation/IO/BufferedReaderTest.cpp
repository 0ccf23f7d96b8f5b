#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/BufferedLineReader.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/IO/WorldFile.hpp"
#include "IOTestUtil.hpp"

#include <gtest/gtest.h>

using namespace IOTest;

namespace {

std::vector<std::string>
AllLines(BufferedReader &r)
{
  std::vector<std::string> lines;
  while (const char *line = r.ReadLine())
    lines.emplace_back(line);
  return lines;
}

} // namespace

TEST(BufferedReader, LineEnds)
{
  using Lines = std::vector<std::string>;

  struct Case {
    std::string_view data;
    Lines lines;
  };

  const Case cases[] = {
    {"a\r\nb\n", {"a", "b"}},
    {"a\n\r\n", {"a", ""}},
    {"\r\n", {""}},
    {"\n", {""}},
    {"", {}},
    {"last", {"last"}},
    {"a\nlast\r", {"a", "last\r"}},
    {"a\rb\n", {"a\rb"}},
    {"\n\n", {"", ""}},
    {std::string_view{"x\0y\nz", 5}, {"x", "z"}},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string{c.data}));
    for (std::size_t piece : {std::size_t(1), std::size_t(4096)}) {
      TrickleReader source(std::string{c.data}, piece);
      BufferedReader r(source);
      EXPECT_EQ(AllLines(r), c.lines);
      EXPECT_EQ(r.GetLineNumber(), c.lines.size());
      EXPECT_EQ(r.ReadLine(), nullptr);
    }
  }
}

TEST(BufferedReader, LongLinesGrowTheBuffer)
{
  const std::string line(20000, 'x');
  const std::string data = "a\n" + line + "\nb";
  TrickleReader source(data, 1000);
  BufferedReader r(source);
  EXPECT_EQ(AllLines(r), (std::vector<std::string>{"a", line, "b"}));

  /* the largest line that fits: 512 KiB including its LF */
  const std::string largest(512 * 1024 - 1, 'y');
  MemoryReader source2(largest.data(), largest.size());
  BufferedReader r2(source2);
  /* without LF: the terminator needs one more byte */
  const char *p = r2.ReadLine();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::strlen(p), largest.size());
  EXPECT_EQ(r2.GetSkippedCount(), 0u);
}

TEST(BufferedReader, OverlongLineIsSkippedAndReported)
{
  const std::string huge(600 * 1024, 'h');

  for (const bool last : {false, true}) {
    SCOPED_TRACE(last);
    std::string data = "first\n" + huge + "\r\n";
    if (!last)
      data += "after\nend";

    TrickleReader source(data, 70000);
    BufferedReader r(source);
    std::vector<unsigned> skipped;
    r.SetOverlongHandler([&](unsigned line){ skipped.push_back(line); });

    EXPECT_STREQ(r.ReadLine(), "first");
    EXPECT_EQ(r.GetLineNumber(), 1u);
    if (last) {
      EXPECT_EQ(r.ReadLine(), nullptr);
    } else {
      EXPECT_STREQ(r.ReadLine(), "after");
      /* physical line numbers go on */
      EXPECT_EQ(r.GetLineNumber(), 3u);
      EXPECT_STREQ(r.ReadLine(), "end");
      EXPECT_EQ(r.ReadLine(), nullptr);
    }
    EXPECT_EQ(r.GetSkippedCount(), 1u);
    EXPECT_EQ(skipped, std::vector<unsigned>{2});
  }
}

TEST(BufferedReader, SeveralOverlongLines)
{
  const std::string huge(1100 * 1024, 'h');
  const std::string data = huge + "\n" + huge + "\nok\n" + huge;
  MemoryReader source(data.data(), data.size());
  BufferedReader r(source);
  r.SetOverlongHandler([](unsigned){});

  EXPECT_EQ(AllLines(r), std::vector<std::string>{"ok"});
  EXPECT_EQ(r.GetSkippedCount(), 3u);
}

TEST(BufferedReader, ReadFullAndNeed)
{
  {
    const std::string data = "012345";
    TrickleReader source(data, 2);
    BufferedReader r(source);
    std::array<std::byte, 10> buffer;
    EXPECT_THROW(r.ReadFull(buffer), std::runtime_error);
    try {
      TrickleReader source2(data, 2);
      BufferedReader r2(source2);
      r2.ReadFull(buffer);
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "Premature end of file");
    }
  }

  {
    const std::string data = "0123456789abcdef";
    TrickleReader source(data, 3);
    BufferedReader r(source);

    std::array<std::byte, 4> four;
    r.ReadFull(four);
    EXPECT_EQ(char(four[3]), '3');

    const char *p = r.Need(5);
    EXPECT_EQ(std::string_view(p, 5), "45678");
    /* Need consumes nothing */
    std::array<std::byte, 2> two;
    EXPECT_EQ(r.Read(two), 2u);
    EXPECT_EQ(char(two[0]), '4');

    EXPECT_THROW(r.Need(100), std::runtime_error);
  }

  {
    /* more than the largest buffer cannot be provided */
    const std::string data(600 * 1024, 'n');
    MemoryReader source(data.data(), data.size());
    BufferedReader r(source);
    EXPECT_THROW(r.Need(data.size()), std::runtime_error);
  }
}

TEST(FileLineReader, LinesOfAFile)
{
  TempDir dir;
  const auto path = dir / "lines.txt";
  WriteFile(path, "one\r\ntwo\n");

  FileLineReaderA reader(path.c_str());
  NLineReader &lines = reader;
  EXPECT_STREQ(lines.ReadLine(), "one");
  EXPECT_STREQ(lines.ReadLine(), "two");
  EXPECT_EQ(lines.ReadLine(), nullptr);

  EXPECT_THROW(FileLineReaderA((dir / "missing").c_str()), std::system_error);
}

TEST(ReadDoubleLine, Numbers)
{
  const std::string data = "  1.5e2 trailing\n-0.25\n\nabc\n+7";
  MemoryReader source(data.data(), data.size());
  BufferedLineReader reader(source);

  double value = 0;
  EXPECT_TRUE(ReadDoubleLine(reader, value));
  EXPECT_EQ(value, 150);
  EXPECT_TRUE(ReadDoubleLine(reader, value));
  EXPECT_EQ(value, -0.25);
  EXPECT_FALSE(ReadDoubleLine(reader, value));
  EXPECT_FALSE(ReadDoubleLine(reader, value));
  EXPECT_TRUE(ReadDoubleLine(reader, value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(ReadDoubleLine(reader, value));
}
