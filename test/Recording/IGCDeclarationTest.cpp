#include "Recording/IGC/IGCDeclaration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(IgcDeclaration, HeaderFields)
{
  IGCDeclarationHeader h;
  ASSERT_TRUE(ParseIGCDeclarationHeader("C150701213841160701000102 500K Tri", h));
  EXPECT_EQ(h.declaration_date.year, 2001u);
  EXPECT_EQ(h.declaration_date.month, 7u);
  EXPECT_EQ(h.declaration_date.day, 15u);
  EXPECT_EQ(h.declaration_time, 21u * 3600 + 38 * 60 + 41);
  EXPECT_EQ(h.flight_date.day, 16u);
  EXPECT_STREQ(h.task_id, "0001");
  EXPECT_EQ(h.num_turnpoints, 2u);
  EXPECT_EQ(h.task_name, " 500K Tri");

  /* exactly 25 characters: no name */
  ASSERT_TRUE(ParseIGCDeclarationHeader("C130718065902130718000103", h));
  EXPECT_EQ(h.num_turnpoints, 3u);
  EXPECT_EQ(h.task_name, "");

  /* an implausible flight date is only unset */
  ASSERT_TRUE(ParseIGCDeclarationHeader("C130718065902000000000103x", h));
  EXPECT_FALSE(h.flight_date.IsPlausible());

  /* the name is cut to 255 bytes */
  ASSERT_TRUE(ParseIGCDeclarationHeader("C130718065902130718000103" + std::string(400, 'n'), h));
  EXPECT_EQ(h.task_name.size(), 255u);
}

TEST(IgcDeclaration, HeaderRejects)
{
  struct Case {
    const char *line;
    const char *why;
  };
  static constexpr Case cases[] = {
    {"C13071806590213071800010", "24 characters"},
    {"X130718065902130718000103", "not a C record"},
    {"C000718065902130718000103", "day 0"},
    {"C321318065902130718000103", "month 13"},
    {"C130718245902130718000103", "hour 24"},
    {"C130718066002130718000103", "minute 60"},
    {"C130718065960130718000103", "second 60"},
    {"C1307180659021307180001xx", "no turn point count"},
    {"C1307180659x2130718000103", "letter in the time"},
  };
  for (const auto &c : cases) {
    IGCDeclarationHeader h;
    EXPECT_FALSE(ParseIGCDeclarationHeader(c.line, h)) << c.why;
  }
}

TEST(IgcDeclaration, Location)
{
  const auto a = ParseIGCLocation("5111359N00101899W");
  ASSERT_TRUE(a);
  EXPECT_NEAR(a->latitude.Degrees(), 51 + 11359 / 60000., 1e-9);
  EXPECT_NEAR(a->longitude.Degrees(), -(1 + 1899 / 60000.), 1e-9);

  const auto b = ParseIGCLocation("4745633S17959999E");
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->latitude.Degrees(), -(47 + 45633 / 60000.), 1e-9);
  EXPECT_NEAR(b->longitude.Degrees(), 179 + 59999 / 60000., 1e-9);

  for (const char *bad : {"9000000N00000000E", "0060000N00000000E", "0000000N18000000E",
                          "0000000N00060000E", "0000000X00000000E", "0000000N00000000Q",
                          "0000000N0000000E", "00a0000N00000000E"})
    EXPECT_FALSE(ParseIGCLocation(bad)) << bad;
}

TEST(IgcDeclaration, Turnpoint)
{
  IGCDeclarationTurnpoint tp;
  ASSERT_TRUE(ParseIGCDeclarationTurnpoint("C5209092N00255227W Sarnesfield, TP1", tp));
  EXPECT_EQ(tp.name, " Sarnesfield, TP1");
  EXPECT_NEAR(tp.location.latitude.Degrees(), 52 + 9092 / 60000., 1e-9);

  ASSERT_TRUE(ParseIGCDeclarationTurnpoint("C0000000N00000000E", tp));
  EXPECT_EQ(tp.name, "");
  EXPECT_FALSE(ParseIGCDeclarationTurnpoint("C0000000N00000000", tp));
  EXPECT_FALSE(ParseIGCDeclarationTurnpoint("C9900000N00000000E", tp));
}
