#include "DecodeTestUtil.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

using namespace j2k_test;

namespace {

const std::string fixtures = ZEPLOR_TEST_SOURCE_DIR "/Terrain/JPEG2000/data/";

/** Decodes completely: it ends either way, in bounded time, and every
    delivered sample lies in the range of its precision. */
void
DecodeDamaged(const Bytes &data, int32_t lo, int32_t hi, const std::string &what)
{
  J2kDecoderOptions options;
  options.max_samples = 1u << 22;

  const auto start = std::chrono::steady_clock::now();
  const auto d = DecodeImages(data, options);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(d.result == 0 || d.result == -1) << what;
  EXPECT_LT(elapsed, std::chrono::seconds(5)) << what;

  for (const auto &image : d.images)
    for (const int32_t v : image.samples)
      if (v != INT32_MIN && (v < lo || v > hi)) {
        ADD_FAILURE() << what << ": sample " << v;
        return;
      }
}

} // namespace

/* Damage reaches tier-1 and the reconstruction: cut streams, single
   bytes changed, runs of packet data overwritten.  Nothing crashes,
   hangs or overflows (the sanitizers watch), and the samples that are
   delivered stay within their precision. */
TEST(J2kDecodeDamage, FullDecode)
{
  struct Input {
    const char *name;
    int32_t lo, hi;
  };
  const Input inputs[] = {
    {"lrcp_tiles.j2k", -32768, 32767}, {"rpcl_precincts.j2k", -32768, 32767},
    {"style1.j2k", -32768, 32767}, {"style4.j2k", -32768, 32767},
    {"style63.j2k", -32768, 32767}, {"irreversible.j2k", -32768, 32767},
    {"grey_u8.j2k", 0, 255}, {"rgb_subsampled.j2k", 0, 255},
    {"tile_parts_l.j2k", -32768, 32767}, {"offsets.j2k", -32768, 32767},
    {"poc.j2k", -32768, 32767}, {"comment.jp2", -32768, 32767},
  };

  std::mt19937 random(4321);
  for (const Input &input : inputs) {
    const Bytes data = ReadFile(fixtures + input.name);
    ASSERT_FALSE(data.empty()) << input.name;
    const std::string name = input.name;

    for (unsigned k = 1; k < 32; ++k) {
      const Bytes cut(data.begin(), data.begin() + data.size() * k / 32);
      DecodeDamaged(cut, input.lo, input.hi, name + " cut " + std::to_string(k));
    }

    for (unsigned n = 0; n < 150; ++n) {
      Bytes damaged = data;
      const std::size_t i = random() % data.size();
      damaged[i] ^= uint8_t(1 + random() % 255);
      DecodeDamaged(damaged, input.lo, input.hi,
                    name + " byte " + std::to_string(i));
    }

    for (const uint8_t fill : {uint8_t(0x00), uint8_t(0xff), uint8_t(0x55)}) {
      for (unsigned k = 1; k < 8; ++k) {
        Bytes damaged = data;
        const std::size_t from = data.size() * k / 8;
        const std::size_t to = std::min(data.size() - 2, from + 40);
        std::fill(damaged.begin() + from, damaged.begin() + to, fill);
        DecodeDamaged(damaged, input.lo, input.hi, name + " fill " + std::to_string(k));
      }
    }
  }
}
