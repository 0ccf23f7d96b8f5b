#include "CodeStreamBuilder.hpp"
#include "CodeStreamTestUtil.hpp"
#include "Terrain/JPEG2000/BitReader.hpp"
#include "Terrain/JPEG2000/TagTree.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace j2k_test;

namespace {

std::string
ReadBitsAsText(J2kBitReader &br, unsigned n)
{
  std::string s;
  for (unsigned i = 0; i < n; ++i) {
    const int bit = br.ReadBit();
    s.push_back(bit < 0 ? 'E' : char('0' + bit));
  }
  return s;
}

} // namespace

/* Bits come from the most significant end; after 0xFF only seven bits of
   the next byte are data; past the end come ones and the end flag. */
TEST(J2kBitReader, StuffingAndEnd)
{
  struct Case {
    Bytes data;
    unsigned n;
    const char *bits;
    bool eof;
  };
  const Case cases[] = {
    {{0xa5}, 8, "10100101", false},
    {{0xff, 0x7f, 0x00}, 16, "1111111111111110", false},
    /* the top bit after 0xFF is a stuffed bit and is not data */
    {{0xff, 0x80, 0x00}, 16, "1111111100000000", false},
    {{0xff, 0xff, 0x00}, 22, "1111111111111110000000", false},
    {{0x00}, 12, "000000001111", true},
    {{}, 3, "111", true},
  };

  for (const Case &c : cases) {
    auto s = MemoryStream(c.data);
    J2kBitReader br{*s};
    EXPECT_EQ(ReadBitsAsText(br, c.n), c.bits);
    EXPECT_EQ(br.IsEOF(), c.eof);
    EXPECT_FALSE(br.IsError());
  }
}

TEST(J2kBitReader, ReadBits)
{
  auto s = MemoryStream({0x12, 0x34, 0x56, 0x78, 0x9a});
  J2kBitReader br{*s};
  EXPECT_EQ(br.ReadBits(4), 0x1);
  EXPECT_EQ(br.ReadBits(12), 0x234);
  EXPECT_EQ(br.ReadBits(0), 0);
  EXPECT_EQ(br.ReadBits(24), 0x56789a);
  /* past the end: ones */
  EXPECT_EQ(br.ReadBits(31), 0x7fffffff);
  EXPECT_TRUE(br.IsEOF());
}

/* Alignment skips the rest of the byte, and after 0xFF also the stuffed
   byte; the fill check compares the skipped bits with a pattern. */
TEST(J2kBitReader, Align)
{
  struct Case {
    Bytes data;
    unsigned read;
    bool check;
    unsigned mask, pattern;
    int result;
    int next_byte;
  };
  const Case cases[] = {
    /* empty packet: 0 and seven zero bits */
    {{0x00, 0x42}, 1, true, 0x7f, 0, 0, 0x42},
    {{0x01, 0x42}, 1, true, 0x7f, 0, 1, 0x42},
    {{0x40, 0x42}, 1, true, 0x7f, 0, 1, 0x42},
    /* a mask leaves bits out of the comparison */
    {{0x01, 0x42}, 1, true, 0x7e, 0, 0, 0x42},
    /* the termination pattern 0101010 after a bit */
    {{0x2a, 0x42}, 1, true, 0x7f, 0x2a, 0, 0x42},
    /* three bits left: compared with the pattern's leading three */
    {{0x1a, 0x42}, 5, true, 0x7f, 0x2a, 0, 0x42},
    {{0x1f, 0x42}, 5, true, 0x7f, 0x2a, 1, 0x42},
    /* nothing left: no-op */
    {{0x12, 0x42}, 8, true, 0x7f, 0x7f, 0, 0x42},
    /* after 0xFF the next byte's seven bits belong to the bit stream */
    {{0xff, 0x00, 0x42}, 8, false, 0, 0, 0, 0x42},
    {{0xff, 0x7f, 0x42}, 4, true, 0x7f, 0x7f, 0, 0x42},
    /* without a check nothing is compared */
    {{0x7f, 0x42}, 1, false, 0x7f, 0, 0, 0x42},
  };

  for (const Case &c : cases) {
    auto s = MemoryStream(c.data);
    J2kBitReader br{*s};
    ReadBitsAsText(br, c.read);
    EXPECT_EQ(br.Align(c.check, c.mask, c.pattern), c.result)
      << int(c.data[0]) << " " << c.read;
    br.Close();
    EXPECT_EQ(s->ReadByte(), c.next_byte);
  }
}

TEST(J2kTagTree, Shape)
{
  J2kTagTree tree;
  EXPECT_FALSE(tree.Create(0, 3));
  EXPECT_FALSE(tree.Create(3, 0));

  struct Case {
    unsigned w, h;
    std::size_t nodes;
  };
  /* 5 × 3 → 3 × 2 → 2 × 1 → 1 × 1 */
  for (const Case c : {Case{1, 1, 1}, Case{2, 1, 3}, Case{5, 3, 15 + 6 + 2 + 1},
                       Case{16, 1, 16 + 8 + 4 + 2 + 1}}) {
    ASSERT_TRUE(tree.Create(c.w, c.h));
    EXPECT_EQ(tree.GetNumLeaves(), c.w * c.h);
    EXPECT_EQ(tree.GetNumNodes(), c.nodes);
  }
}

/* Values written by an encoder come back, both in the inclusion pattern
   (one threshold per layer) and in the IMSB pattern (thresholds 1, 2, …
   until the answer is 1). */
TEST(J2kTagTree, RoundTrip)
{
  std::mt19937 random(42);
  for (const auto &[w, h] : {std::pair{1u, 1u}, {3u, 2u}, {5u, 7u}, {16u, 1u},
                           {1u, 9u}}) {
    std::vector<int> values(w * h);
    for (auto &v : values)
      v = int(random() % 6);

    BitWriter bw;
    {
      TagTreeEncoder inclusion(w, h, values), imsb(w, h, values);
      for (int layer = 0; layer <= 6; ++layer)
        for (unsigned i = 0; i < w * h; ++i)
          inclusion.Encode(i, layer + 1, bw);
      for (unsigned i = 0; i < w * h; ++i)
        for (int t = 1; t <= values[i] + 1; ++t)
          imsb.Encode(i, t, bw);
    }

    auto s = MemoryStream(bw.Finish());
    J2kBitReader br{*s};
    J2kTagTree inclusion, imsb;
    ASSERT_TRUE(inclusion.Create(w, h));
    ASSERT_TRUE(imsb.Create(w, h));

    for (int layer = 0; layer <= 6; ++layer)
      for (unsigned i = 0; i < w * h; ++i)
        EXPECT_EQ(inclusion.Decode(i, layer + 1, br), values[i] <= layer ? 1 : 0)
          << w << "x" << h << " leaf " << i << " layer " << layer;

    for (unsigned i = 0; i < w * h; ++i) {
      int t = 1;
      while (imsb.Decode(i, t, br) == 0)
        ++t;
      EXPECT_EQ(t - 1, values[i]);
      EXPECT_EQ(imsb.GetValue(i), values[i]);
    }
    EXPECT_FALSE(br.IsEOF());
  }
}

/* Past the end of the data the tree reads ones and so settles: a threshold
   loop over a damaged header terminates. */
TEST(J2kTagTree, EndOfData)
{
  auto s = MemoryStream({0x00});
  J2kBitReader br{*s};
  J2kTagTree tree;
  ASSERT_TRUE(tree.Create(4, 4));
  int t = 1;
  while (tree.Decode(5, t, br) == 0)
    ++t;
  /* the root and the middle node took four zero bits each */
  EXPECT_EQ(tree.GetValue(5), 8);
  EXPECT_TRUE(br.IsEOF());
}
