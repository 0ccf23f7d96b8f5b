#include "DecodeTestUtil.hpp"

#include <gtest/gtest.h>

using namespace j2k_test;

namespace {

const std::string fixtures = ZEPLOR_TEST_SOURCE_DIR "/Terrain/JPEG2000/data/";

/** the largest difference between two images of the same size */
int64_t
MaxDifference(const Image &a, const Image &b)
{
  if (a.width != b.width || a.height != b.height)
    return INT64_MAX;
  int64_t d = 0;
  for (std::size_t i = 0; i < a.samples.size(); ++i)
    d = std::max<int64_t>(d, std::abs(int64_t(a.samples[i]) - b.samples[i]));
  return d;
}

/** Differences of a decode from its reference: mean, mean square and peak. */
struct ErrorStats {
  double mean = NAN, mse = NAN;
  int64_t peak = INT64_MAX;
};

ErrorStats
Differences(const Image &a, const Image &reference)
{
  ErrorStats e;
  if (a.width != reference.width || a.height != reference.height ||
      a.samples.empty())
    return e;
  double sum = 0, sum2 = 0;
  e.peak = 0;
  for (std::size_t i = 0; i < a.samples.size(); ++i) {
    const int64_t d = int64_t(a.samples[i]) - reference.samples[i];
    sum += double(d);
    sum2 += double(d) * double(d);
    e.peak = std::max<int64_t>(e.peak, std::abs(d));
  }
  e.mean = sum / double(a.samples.size());
  e.mse = sum2 / double(a.samples.size());
  return e;
}

/** The inverse irreversible component transform on three unsigned
    8-bit components, as the reference decodes have it. */
void
InverseIct(std::vector<Image> &c)
{
  for (std::size_t i = 0; i < c[0].samples.size(); ++i) {
    const double y = c[0].samples[i] - 128, cb = c[1].samples[i] - 128,
      cr = c[2].samples[i] - 128;
    const double rgb[3] = {y + 1.402 * cr, y - 0.34413 * cb - 0.71414 * cr,
                           y + 1.772 * cb};
    for (unsigned k = 0; k < 3; ++k)
      c[k].samples[i] = int32_t(std::clamp(std::lround(rgb[k]) + 128, 0L, 255L));
  }
}

} // namespace

/* Every fixture of the independent encoder decodes to what OpenJPEG's
   own decoder makes of it: sample for sample for the reversible ones. */
TEST(J2kDecodeFixtures, MatchReference)
{
  struct Case {
    const char *name;
    int64_t tolerance;
  };
  const Case cases[] = {
    {"lrcp_tiles.j2k", 0}, {"rlcp.j2k", 0}, {"rpcl_precincts.j2k", 0},
    {"pcrl_precincts.j2k", 0}, {"cprl_rgb.j2k", 0}, {"sop_eph_plt.j2k", 0},
    {"style1.j2k", 0}, {"style2.j2k", 0}, {"style4.j2k", 0},
    {"style8.j2k", 0}, {"style16.j2k", 0}, {"style32.j2k", 0},
    {"style63.j2k", 0}, {"irreversible.j2k", 1}, {"grey_u8.j2k", 0},
    {"rgb_subsampled.j2k", 0}, {"tile_parts_r.j2k", 0},
    {"tile_parts_l.j2k", 0}, {"offsets.j2k", 0}, {"poc.j2k", 0},
    {"comment.jp2", 0},
  };

  const auto dir = ScratchDir("fixtures");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto d = DecodeImages(ReadFile(fixtures + c.name));
    EXPECT_EQ(d.result, 0);
    ASSERT_FALSE(d.images.empty());

    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto out = (dir / "ref.pgx").string();
    ASSERT_TRUE(RunTool("opj_decompress -i " + fixtures + c.name + " -o " + out));
    EXPECT_FALSE(std::filesystem::exists(dir / ("ref_" + std::to_string(d.images.size()) + ".pgx")));
    for (std::size_t i = 0; i < d.images.size(); ++i) {
      const auto ref = ReadPgx((dir / ("ref_" + std::to_string(i) + ".pgx")).string());
      ASSERT_GT(ref.width, 0u);
      EXPECT_LE(MaxDifference(d.images[i], ref), c.tolerance) << "component " << i;
    }
  }
}

/* The conformance code streams against their reference decodes.  No
   component transform is applied, so the components that the streams
   code with one are checked for their size only; p0_08's reference is
   a reduced-resolution decode. */
TEST(J2kDecodeFixtures, Conformance)
{
  struct Case {
    const char *name;
    unsigned first_compared;
    int64_t tolerance;
  };
  constexpr unsigned NONE = 100000;
  const Case cases[] = {
    {"p0_01", 0, 0}, {"p0_02", 0, 0}, {"p0_03", 0, 0}, {"p0_04", NONE, 0},
    {"p0_05", 0, 2}, {"p0_06", 3, 0}, {"p0_08", NONE, 0}, {"p0_09", 0, 0},
    {"p0_10", NONE, 0}, {"p0_11", 0, 0}, {"p0_12", 0, 0}, {"p0_13", 3, 0},
    {"p0_14", NONE, 0}, {"p0_15", 0, 0}, {"p0_16", 0, 0},
  };

  const std::string dir = ZEPLOR_SHARED_DATA_DIR "/jpeg2000/";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto d = DecodeImages(ReadFile(dir + c.name + ".j2k"));
    EXPECT_EQ(d.result, 0);
    ASSERT_FALSE(d.images.empty());

    unsigned compared = 0;
    for (std::size_t i = 0; i < d.images.size(); ++i) {
      const auto path = dir + "ref/c1" + c.name + "_" + std::to_string(i) + ".pgx";
      if (!std::filesystem::exists(path))
        continue;
      const auto ref = ReadPgx(path);
      if (std::string_view(c.name) != "p0_08") {
        EXPECT_EQ(d.images[i].width, ref.width) << i;
        EXPECT_EQ(d.images[i].height, ref.height) << i;
      }
      if (i >= c.first_compared) {
        EXPECT_LE(MaxDifference(d.images[i], ref), c.tolerance) << "component " << i;
        ++compared;
      }
    }
    if (c.first_compared != NONE) {
      EXPECT_GT(compared, 0u);
    }
  }
}

/* The conformance streams with 9/7 components against their reference
   decodes, within the class-1 limits of ISO/IEC 15444-4 for profile 0
   (peak error and mean square error per component), and without a bias
   against OpenJPEG's decoder: lossy decoding must scatter around it, not
   sit above it.  p0_04 codes its components with the irreversible
   component transform, which the decoder leaves to its caller; the test
   applies it.  p0_06's first component has a region of interest whose
   background the decoders reconstruct differently (hence its wide
   limits); its bias is not compared. */
TEST(J2kDecodeFixtures, IrreversibleConformanceWithinClass1Limits)
{
  struct Limit {
    int64_t peak;
    double mse;
    bool unbiased = true;
  };
  struct Case {
    const char *name;
    bool ict;
    std::vector<Limit> limits;
  };
  const Case cases[] = {
    {"p0_04", true, {{5, 0.776}, {4, 0.626}, {6, 1.070}}},
    {"p0_05", false, {{2, 0.302}, {2, 0.307}, {2, 0.269}, {0, 0}}},
    {"p0_06", false, {{635, 11287, false}, {403, 6124}, {378, 3968}, {0, 0}}},
    {"p0_09", false, {{0, 0}}},
  };

  const std::string dir = ZEPLOR_SHARED_DATA_DIR "/jpeg2000/";
  const auto scratch = ScratchDir("class1");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto d = DecodeImages(ReadFile(dir + c.name + ".j2k"));
    EXPECT_EQ(d.result, 0);
    ASSERT_EQ(d.images.size(), c.limits.size());
    if (c.ict)
      InverseIct(d.images);

    const auto opj = (scratch / c.name).string();
    ASSERT_TRUE(RunTool("opj_decompress -i " + dir + c.name + ".j2k -o " + opj + ".pgx"));

    for (std::size_t i = 0; i < c.limits.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "component " << i);
      const auto ref = ReadPgx(dir + "ref/c1" + c.name + "_" + std::to_string(i) + ".pgx");
      const ErrorStats e = Differences(d.images[i], ref);
      EXPECT_LE(e.peak, c.limits[i].peak);
      EXPECT_LE(e.mse, c.limits[i].mse);

      if (c.limits[i].unbiased) {
        const auto other = ReadPgx(opj + "_" + std::to_string(i) + ".pgx");
        EXPECT_LT(std::fabs(Differences(d.images[i], other).mean), 0.05);
      }
    }
  }
}
