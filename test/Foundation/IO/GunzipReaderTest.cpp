#include "Foundation/IO/GunzipReader.hpp"
#include "Foundation/IO/ZlibError.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "IOTestUtil.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace IOTest;

namespace {

/** gzip (window bits 31) or raw deflate (-15) */
std::string
Compress(std::string_view src, int window_bits)
{
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);

  std::string out(deflateBound(&z, src.size()) + 64, 0);
  z.next_in = (Bytef *)src.data();
  z.avail_in = src.size();
  z.next_out = (Bytef *)out.data();
  z.avail_out = out.size();
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string
SampleText()
{
  std::string s;
  for (unsigned i = 0; i < 20000; ++i)
    s += "line " + std::to_string(i * 7919 % 1000) + " of the sample\n";
  return s;
}

std::string
ReadAll(Reader &r, std::size_t piece)
{
  std::string result;
  std::vector<std::byte> buffer(piece);
  while (true) {
    const std::size_t n = r.Read(buffer);
    if (n == 0)
      break;
    result.append(reinterpret_cast<const char *>(buffer.data()), n);
  }
  return result;
}

} // namespace

TEST(GunzipReader, DecodesInAnyPieces)
{
  const auto text = SampleText();
  const auto zeros = std::string(1 << 20, '\0');

  struct Case {
    const std::string *data;
    bool raw;
    std::size_t source_piece, read_piece;
  };

  const Case cases[] = {
    {&text, false, 1 << 20, 65536},
    {&text, false, 1, 7},
    {&text, true, 100, 1},
    {&zeros, false, 1 << 20, 3},
    {&zeros, true, 1 << 20, 3},
    {&zeros, true, 5, 1000},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "raw=" << c.raw << " source=" << c.source_piece
                 << " read=" << c.read_piece);
    TrickleReader source(Compress(*c.data, c.raw ? -15 : 31), c.source_piece);
    GunzipReader r(source, c.raw);
    EXPECT_EQ(r.GetSize(), 0u);
    EXPECT_TRUE(ReadAll(r, c.read_piece) == *c.data);

    /* stays at the end */
    std::array<std::byte, 4> buffer;
    EXPECT_EQ(r.Read(buffer), 0u);
  }
}

TEST(GunzipReader, TruncatedStreamThrows)
{
  const auto gz = Compress(SampleText(), 31);

  for (std::size_t cut : {gz.size() - 1, gz.size() - 8, gz.size() / 2, std::size_t(20)}) {
    SCOPED_TRACE(cut);
    MemoryReader source(gz.data(), cut);
    GunzipReader r(source);
    try {
      ReadAll(r, 4096);
      ADD_FAILURE() << "no exception";
    } catch (const ZlibError &e) {
      EXPECT_EQ(e.GetCode(), Z_BUF_ERROR);
      EXPECT_STREQ(e.what(), "buffer error");
    }
  }
}

TEST(GunzipReader, StopsAtTheEndOfTheFirstStream)
{
  const std::string text = "first stream";
  const std::string data = Compress(text, 31) + "trailing garbage that is no gzip";

  TrickleReader source(data, data.size());
  GunzipReader r(source);
  EXPECT_EQ(ReadAll(r, 4096), text);
  EXPECT_LT(source.GetPosition(), data.size() + 1);
}

TEST(GunzipReader, GarbageThrows)
{
  const std::string data = "this is not gzip at all";
  MemoryReader source(data.data(), data.size());
  GunzipReader r(source);
  try {
    ReadAll(r, 4096);
    ADD_FAILURE() << "no exception";
  } catch (const ZlibError &e) {
    EXPECT_EQ(e.GetCode(), Z_DATA_ERROR);
    EXPECT_STREQ(e.what(), "data error");
  }
}

TEST(ZlibError, Messages)
{
  EXPECT_STREQ(ZlibError(Z_MEM_ERROR).what(), "insufficient memory");
  EXPECT_STREQ(ZlibError(1234).what(), "");
  EXPECT_STREQ(ZlibError(-1234).what(), "");
}
