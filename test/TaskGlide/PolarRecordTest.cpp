#include "TaskGlide/PolarRecord.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace {

constexpr double KMH = 1 / 3.6;

PolarRecord
MakeRecord()
{
  PolarRecord r;
  r.reference_mass = 346;
  r.max_ballast = 185;
  r.shape = {{{80 * KMH, -0.59}, {115 * KMH, -0.76}, {173 * KMH, -2.0}}};
  r.wing_area = 10.5;
  r.v_no = 0;
  return r;
}

std::string
Format(const PolarRecord &r, bool include_v_no)
{
  char buffer[256];
  const std::size_t n = FormatPolarLine(r, buffer, include_v_no);
  EXPECT_EQ(n, std::strlen(buffer));
  return buffer;
}

std::string
ReadWholeFile(const std::filesystem::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string LS8_PLR = std::string(ZEPLOR_TEST_SOURCE_DIR) + "/TaskGlide/data/LS-8.plr";

} // namespace

TEST(PolarRecord, FormatAndParseRoundTrip)
{
  const PolarRecord r = MakeRecord();
  const std::string line = Format(r, false);
  EXPECT_EQ(line, "346,185,80.000,-0.590,115.000,-0.760,173.000,-2.000,10.500");

  const auto back = ParsePolarLine(line);
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->reference_mass, 346);
  EXPECT_DOUBLE_EQ(back->max_ballast, 185);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_NEAR(back->shape[i].v, r.shape[i].v, 1e-12) << i;
    EXPECT_DOUBLE_EQ(back->shape[i].w, r.shape[i].w) << i;
  }
  EXPECT_DOUBLE_EQ(back->wing_area, 10.5);
  EXPECT_DOUBLE_EQ(back->v_no, 0);
  EXPECT_EQ(Format(*back, false), line);

  PolarRecord with_v_no = r;
  with_v_no.v_no = 52.78;
  const std::string ten = Format(with_v_no, true);
  EXPECT_EQ(ten, "346,185,80.000,-0.590,115.000,-0.760,173.000,-2.000,10.500,52.780");
  EXPECT_DOUBLE_EQ(ParsePolarLine(ten)->v_no, 52.78);
}

TEST(PolarRecord, FormatIsCutToTheBuffer)
{
  char buffer[12];
  EXPECT_EQ(FormatPolarLine(MakeRecord(), buffer, true), 11u);
  EXPECT_STREQ(buffer, "346,185,80.");

  char one[1] = {'x'};
  EXPECT_EQ(FormatPolarLine(MakeRecord(), one, false), 0u);
  EXPECT_EQ(one[0], 0);
}

TEST(PolarRecord, ParseLines)
{
  struct Case {
    const char *line;
    bool ok;
    double wing_area, v_no;
  };

  const Case cases[] = {
    {"325,185,70,-0.51,115,-0.85,173,-2.0,10.5", true, 10.5, 0},
    {"325,185,70,-0.51,115,-0.85,173,-2.0", true, 0, 0},
    {"325,185,70,-0.51,115,-0.85,173,-2.0,10.5,52.78", true, 10.5, 52.78},
    {"325,185,70,-0.51,115,-0.85,173,-2.0,10.5,52.78,99,junk", true, 10.5, 52.78},
    {"325,185,70,-0.51,115,-0.85,173,-2.0 ; comment", true, 0, 0},
    {" 325, 185,\t70,-0.51,+115,-0.85,173,-2.0e0,10.5", true, 10.5, 0},
    {"325,185,70,-0.51,115,-0.85,173,-2.0,", true, 0, 0},
    {"325,185,70,-0.51,115,-0.85,173,-2.0,x,52", true, 0, 0},
    // seven numbers only
    {"325,185,70,-0.51,115,-0.85,173", false, 0, 0},
    {"325,185,70,-0.51,115,-0.85,173,", false, 0, 0},
    // a comma must follow each of the first seven directly
    {"325 ,185,70,-0.51,115,-0.85,173,-2.0", false, 0, 0},
    {"325;185;70;-0.51;115;-0.85;173;-2.0", false, 0, 0},
    {"*325,185,70,-0.51,115,-0.85,173,-2.0", false, 0, 0},
    {"", false, 0, 0},
    {"325,185,nan,-0.51,115,-0.85,173,-2.0", false, 0, 0},
    {"325,185,inf,-0.51,115,-0.85,173,-2.0", false, 0, 0},
    {"325,185,70,--0.51,115,-0.85,173,-2.0", false, 0, 0},
  };

  for (const auto &c : cases) {
    const auto r = ParsePolarLine(c.line);
    ASSERT_EQ(bool(r), c.ok) << c.line;
    if (!r)
      continue;

    EXPECT_DOUBLE_EQ(r->reference_mass, 325) << c.line;
    EXPECT_DOUBLE_EQ(r->max_ballast, 185) << c.line;
    EXPECT_NEAR(r->shape[0].v, 70 * KMH, 1e-12) << c.line;
    EXPECT_DOUBLE_EQ(r->shape[0].w, -0.51) << c.line;
    EXPECT_NEAR(r->shape[1].v, 115 * KMH, 1e-12) << c.line;
    EXPECT_DOUBLE_EQ(r->shape[2].w, -2.0) << c.line;
    EXPECT_DOUBLE_EQ(r->wing_area, c.wing_area) << c.line;
    EXPECT_DOUBLE_EQ(r->v_no, c.v_no) << c.line;
  }
}

TEST(PolarRecord, ReadsTheFirstLineThatParses)
{
  const auto r = ReadPolarFile(LS8_PLR.c_str());
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->reference_mass, 325);
  EXPECT_DOUBLE_EQ(r->wing_area, 10.5);
  EXPECT_TRUE(r->IsValid());

  const TestUtil::TempDir dir{"polar"};
  const auto path = dir / "mixed.plr";
  std::ofstream(path) << "*comment\n\n1,2,3\n300,0,80,-0.6,120,-0.8,180,-2.1\n"
                         "400,0,80,-0.6,120,-0.8,180,-2.1\n";
  const auto first = ReadPolarFile(path.c_str());
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->reference_mass, 300);

  const auto none = dir / "none.plr";
  std::ofstream(none) << "* only comments\n";
  EXPECT_FALSE(ReadPolarFile(none.c_str()));

  EXPECT_THROW(ReadPolarFile((dir / "missing.plr").c_str()), std::system_error);
}

TEST(PolarRecord, WriteFileRoundTripsTheLine)
{
  const auto r = ReadPolarFile(LS8_PLR.c_str());
  ASSERT_TRUE(r);

  const TestUtil::TempDir dir{"polar"};
  const auto out = dir / "LS-8.plr";
  WritePolarFile(*r, out.c_str());
  EXPECT_EQ(ReadWholeFile(out), "325,185,70.000,-0.510,115.000,-0.850,173.000,-2.000,10.500\n");
  // the polar line of the original, byte for byte
  EXPECT_NE(ReadWholeFile(LS8_PLR).find(ReadWholeFile(out)), std::string::npos);

  // an old file is replaced whole
  WritePolarFile(MakeRecord(), out.c_str());
  EXPECT_EQ(ReadWholeFile(out), "346,185,80.000,-0.590,115.000,-0.760,173.000,-2.000,10.500\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "LS-8.plr.tmp"));

  EXPECT_THROW(WritePolarFile(*r, (dir / "no-such-dir" / "x.plr").c_str()),
               std::system_error);
}
