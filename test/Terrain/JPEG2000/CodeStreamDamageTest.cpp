#include "CodeStreamTestUtil.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

using namespace j2k_test;

namespace {

const std::string fixtures = ZEPLOR_TEST_SOURCE_DIR "/Terrain/JPEG2000/data/";
const std::string conformance = ZEPLOR_SHARED_DATA_DIR "/jpeg2000/";

std::vector<std::string>
DamageInputs()
{
  std::vector<std::string> paths;
  for (const char *name : {
         "lrcp_tiles.j2k", "rlcp.j2k", "rpcl_precincts.j2k",
         "pcrl_precincts.j2k", "cprl_rgb.j2k", "sop_eph_plt.j2k",
         "style1.j2k", "style4.j2k", "style63.j2k", "irreversible.j2k",
         "grey_u8.j2k", "rgb_subsampled.j2k", "tile_parts_r.j2k",
         "tile_parts_l.j2k", "offsets.j2k", "poc.j2k", "comment.jp2"})
    paths.push_back(fixtures + name);
  for (const char *name : {"p0_03.j2k", "p0_09.j2k", "p0_10.j2k", "p0_11.j2k",
                           "p0_12.j2k", "p0_13.j2k", "p0_14.j2k"})
    paths.push_back(conformance + name);
  return paths;
}

/** Decodes and checks that it ended, either way, in bounded time. */
void
DecodeDamaged(const Bytes &data, const J2kDecoderOptions &options,
              const std::string &what)
{
  const auto start = std::chrono::steady_clock::now();
  const auto r = Decode(data, options, {}, false);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(r.result == 0 || r.result == -1) << what;
  EXPECT_LT(elapsed, std::chrono::seconds(5)) << what;
}

} // namespace

/* Every input cut at each 1/64 of its length ends cleanly: the cut ones
   fail (they lose at least EOC). */
TEST(J2kCodeStreamDamage, Truncated)
{
  for (const auto &path : DamageInputs()) {
    const Bytes data = ReadFile(path);
    ASSERT_FALSE(data.empty()) << path;
    for (unsigned k = 0; k < 64; ++k) {
      const Bytes cut(data.begin(), data.begin() + data.size() * k / 64);
      const auto r = Decode(cut, {}, {}, false);
      EXPECT_EQ(r.result, -1) << path << " cut at " << k << "/64";
    }
  }
}

/* Single bytes changed all over each input: the decoder decodes or fails,
   and never reads or writes out of bounds (the sanitizers watch). */
TEST(J2kCodeStreamDamage, ChangedBytes)
{
  J2kDecoderOptions options;
  /* keeps damaged size fields from asking for large tiles */
  options.max_samples = 1u << 22;

  std::mt19937 random(1234);
  for (const auto &path : DamageInputs()) {
    if (path.ends_with("p0_13.j2k"))
      /* 257 components: slow, and its kind of header is covered */
      continue;

    const Bytes data = ReadFile(path);

    /* the bytes of the headers up to the first tile-part's data (300 of
       them at most), and a spread over the rest */
    std::vector<std::size_t> positions;
    std::size_t header_end = data.size();
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
      if (data[i] == 0xff && data[i + 1] == 0x93) {
        header_end = i + 2;
        break;
      }
    if (header_end <= 300) {
      for (std::size_t i = 0; i < header_end; ++i)
        positions.push_back(i);
    } else {
      for (unsigned n = 0; n < 300; ++n)
        positions.push_back(random() % header_end);
    }
    for (unsigned n = 0; n < 100; ++n)
      positions.push_back(header_end + random() % (data.size() - header_end));

    for (const std::size_t i : positions) {
      for (const uint8_t change : {uint8_t(0xff), uint8_t(1 << (random() % 8)),
                                   uint8_t(random())}) {
        Bytes damaged = data;
        damaged[i] ^= change ? change : 0x80;
        DecodeDamaged(damaged, options,
                      path + " byte " + std::to_string(i) + " ^ " +
                      std::to_string(change));
      }
    }
  }
}

/* Whole runs of damage inside packet data: bytes set to 0xFF (ones for
   the headers and Lblock counts) or to 0 (zero bits for the tag trees). */
TEST(J2kCodeStreamDamage, FilledRuns)
{
  J2kDecoderOptions options;
  options.max_samples = 1u << 22;
  for (const auto &path : DamageInputs()) {
    const Bytes data = ReadFile(path);
    for (const uint8_t fill : {uint8_t(0x00), uint8_t(0xff), uint8_t(0x7f)}) {
      for (unsigned k = 1; k < 8; ++k) {
        Bytes damaged = data;
        const std::size_t from = data.size() * k / 8;
        const std::size_t to = std::min(data.size() - 2, from + 64);
        std::fill(damaged.begin() + from, damaged.begin() + to, fill);
        DecodeDamaged(damaged, options, path + " fill " + std::to_string(k));
      }
    }
  }
}
