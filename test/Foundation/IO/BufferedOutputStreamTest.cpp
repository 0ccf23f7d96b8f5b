#include "Foundation/IO/BufferedOutputStream.hpp"
#include "IOTestUtil.hpp"

#include <gtest/gtest.h>

using namespace IOTest;

TEST(BufferedOutputStream, SmallWritesAreCollected)
{
  RecordingOutputStream os;
  BufferedOutputStream bos(os);

  for (unsigned i = 0; i < 40000; ++i)
    bos.WriteChar(char('a' + i % 26));
  bos.Flush();

  EXPECT_EQ(os.writes, (std::vector<std::size_t>{32768, 7232}));
  ASSERT_EQ(os.data.size(), 40000u);
  EXPECT_EQ(os.data[32768], char('a' + 32768 % 26));
}

TEST(BufferedOutputStream, LargeWritesGoThrough)
{
  const std::string big(100000, 'x');

  {
    RecordingOutputStream os;
    BufferedOutputStream bos(os);
    bos.Write(big);
    EXPECT_EQ(os.writes, std::vector<std::size_t>{100000});
    bos.Flush();
    EXPECT_EQ(os.writes.size(), 1u);
  }

  {
    RecordingOutputStream os;
    BufferedOutputStream bos(os);
    bos.Write("0123456789");
    bos.Write(big);
    bos.Write("end");
    bos.Flush();
    EXPECT_EQ(os.writes, (std::vector<std::size_t>{10, 100000, 3}));
    EXPECT_EQ(os.data, "0123456789" + big + "end");
  }
}

TEST(BufferedOutputStream, FlushAndDestruction)
{
  RecordingOutputStream os;
  {
    BufferedOutputStream bos(os);
    bos.Flush();
    EXPECT_TRUE(os.writes.empty());

    bos.Write("kept");
    bos.Flush();
    bos.Write("lost");
  }
  /* destruction does not flush */
  EXPECT_EQ(os.data, "kept");
}

TEST(BufferedOutputStream, FormatAndIndent)
{
  RecordingOutputStream os;
  BufferedOutputStream bos(os);

  const std::string long_text(600, 'y');
  bos.Format("{}", long_text);
  bos.Format("[{} {} {}]", -5, 7u, 'c');
  bos.Format("{}.{:03}", 118u, uint8_t(5));
  bos.WriteIndent(3);
  bos.WriteIndent(0);
  bos.WriteIndent(20);
  bos.Flush();

  EXPECT_EQ(os.data, long_text + "[-5 7 c]118.005" + std::string(23, '\t'));
}

namespace {

class FailingOutputStream final : public OutputStream {
public:
  bool fail = true;
  std::string data;

  void Write(std::span<const std::byte> src) override {
    if (fail)
      throw std::runtime_error("Failed to write to x");
    data.append(reinterpret_cast<const char *>(src.data()), src.size());
  }
};

} // namespace

TEST(BufferedOutputStream, FailedFlushKeepsPending)
{
  FailingOutputStream os;
  BufferedOutputStream bos(os);
  bos.Write("abc");
  EXPECT_THROW(bos.Flush(), std::runtime_error);

  os.fail = false;
  bos.Flush();
  EXPECT_EQ(os.data, "abc");
}
