#include "Device/Port/LineSplitter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

/* Collects the lines; answers false for the lines listed in refuse. */
class Collector final : public PortLineSplitter {
public:
  std::vector<std::string> lines;
  std::vector<std::string> refuse;

  bool LineReceived(const char *line) noexcept override {
    lines.emplace_back(line);
    for (const auto &r : refuse)
      if (r == line)
        return false;
    return true;
  }

  bool Feed(std::string_view bytes) {
    return DataReceived(std::as_bytes(std::span{bytes.data(), bytes.size()}));
  }

  void FeedBytewise(std::string_view bytes) {
    for (const char ch : bytes)
      Feed(std::string_view{&ch, 1});
  }
};

std::vector<std::string>
SplitWhole(std::string_view input)
{
  Collector c;
  EXPECT_TRUE(c.Feed(input));
  return c.lines;
}

std::vector<std::string>
SplitBytewise(std::string_view input)
{
  Collector c;
  c.FeedBytewise(input);
  return c.lines;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(LineSplitter, LineEndsAndControlCharacters)
{
  using namespace std::string_literals;

  const struct {
    std::string input;
    Lines expected;
  } cases[] = {
    {"A\r\nB\n", {"A", "B"}},
    {"\r\n", {""}},
    {"\n\n", {"", ""}},
    /* only one carriage return is dropped */
    {"A\r\r\n", {"A\r"}},
    /* a tab inside becomes a blank, a trailing one stays */
    {"A\tB\n", {"A B"}},
    {"AB\t\n", {"AB\t"}},
    {"A\x01" "B \x02\n", {"A B \x02"}},
    /* bytes above 0x7f are left alone */
    {"Z\xc3\xbcrich\n", {"Z\xc3\xbcrich"}},
    /* a NUL ends the line */
    {"AB\0CD\nE\n"s, {"AB", "E"}},
    /* a partial line waits for its line feed */
    {"A\nB", {"A"}},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(SplitWhole(c.input), c.expected);
    EXPECT_EQ(SplitBytewise(c.input), c.expected);
  }
}

TEST(LineSplitter, LongLines)
{
  const std::string line255(255, 'x');
  const std::string line256(256, 'y');
  const std::string line300 = std::string(256, 'a') + std::string(44, 'b');

  const struct {
    std::string input;
    Lines expected;
  } cases[] = {
    /* 255 bytes and the line feed fill the buffer exactly */
    {line255 + "\n", {line255}},
    {"A\n" + line255 + "\nB\n", {"A", line255, "B"}},
    /* 256 bytes are discarded when the buffer fills */
    {line256 + "\nC\n", {"", "C"}},
    /* the remainder of a longer line arrives on its own */
    {line300 + "\n", {std::string(44, 'b')}},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.input.size());
    EXPECT_EQ(SplitWhole(c.input), c.expected);
    EXPECT_EQ(SplitBytewise(c.input), c.expected);
  }
}

TEST(LineSplitter, ManyLinesInOneChunk)
{
  /* more than one buffer full, lines crossing the compaction point */
  std::string input;
  Lines expected;
  for (unsigned i = 0; i < 200; ++i) {
    std::string line = "$GPGGA," + std::to_string(i * 7919) + std::string(i % 97, 'z');
    input += line + "\r\n";
    expected.push_back(line);
  }

  EXPECT_EQ(SplitWhole(input), expected);
  EXPECT_EQ(SplitBytewise(input), expected);

  /* chunks of odd sizes */
  Collector c;
  for (std::size_t i = 0; i < input.size(); i += 37)
    c.Feed(std::string_view{input}.substr(i, 37));
  EXPECT_EQ(c.lines, expected);
}

TEST(LineSplitter, HandlerStopsAndResumes)
{
  Collector c;
  c.refuse = {"A"};

  /* the handler stops at A: B stays in the buffer, the rest of the input
     not yet copied would be lost, but this input fits whole */
  EXPECT_FALSE(c.Feed("A\nB\n"));
  EXPECT_EQ(c.lines, (Lines{"A"}));

  c.refuse.clear();
  EXPECT_TRUE(c.Feed("C\n"));
  EXPECT_EQ(c.lines, (Lines{"A", "B", "C"}));
}

TEST(LineSplitter, HeldLinesSurviveAFullBuffer)
{
  /* a buffer full of complete lines held back by the handler is
     delivered, not discarded, when the next bytes arrive */
  Collector c;
  c.refuse = {"L0"};

  std::string input;
  Lines expected;
  for (unsigned i = 0; i < 64; ++i) {
    input += "L" + std::to_string(i) + "\n";
    expected.push_back("L" + std::to_string(i));
  }
  input.resize(256);

  EXPECT_FALSE(c.Feed(input));
  c.refuse.clear();
  EXPECT_TRUE(c.Feed("END\n"));

  const std::size_t complete = std::count(input.begin(), input.end(), '\n');
  ASSERT_GE(c.lines.size(), complete);
  for (std::size_t i = 0; i < complete; ++i)
    EXPECT_EQ(c.lines[i], expected[i]);
}
