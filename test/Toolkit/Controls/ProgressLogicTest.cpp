#include "Toolkit/Controls/LogoView.hpp"
#include "Toolkit/Controls/ProgressBar.hpp"
#include "Toolkit/Controls/ProgressWindow.hpp"

#include <gtest/gtest.h>

#include <cstdint>

TEST(ProgressBar, ScaleValue)
{
  const struct {
    std::uint32_t value, min, max;
    unsigned length, expected;
  } cases[] = {
    {250, 0, 1000, 400, 100},
    /* an empty or reversed range */
    {5, 7, 7, 100, 0},
    {5, 9, 3, 100, 0},
    /* clamped into the range */
    {2000, 0, 1000, 400, 400},
    {0, 100, 200, 400, 0},
    {150, 100, 200, 400, 200},
    /* byte counts times pixels do not overflow */
    {3000000000u, 0, 4000000000u, 1000, 750},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ProgressBar::ScaleValue(c.value, c.min, c.max, c.length),
              c.expected)
      << c.value << " in " << c.min << ".." << c.max;
}

TEST(ProgressWindow, Layout)
{
  PixelRect logo, band, bar;

  /* a twentieth of the height */
  ProgressWindow::CalcLayout({0, 0, 640, 480}, 12, logo, band, bar);
  EXPECT_EQ(logo, PixelRect(0, 0, 640, 432));
  EXPECT_EQ(band, PixelRect(0, 432, 640, 480));
  EXPECT_EQ(bar, PixelRect(12, 444, 628, 468));

  /* at least 4 / 3 of the message font */
  ProgressWindow::CalcLayout({0, 0, 320, 240}, 30, logo, band, bar);
  EXPECT_EQ(band, PixelRect(0, 160, 320, 240));
  EXPECT_EQ(bar, PixelRect(20, 180, 300, 220));
}

TEST(LogoView, SizeClass)
{
  using enum LogoView::SizeClass;
  const struct {
    PixelSize size;
    LogoView::SizeClass expected;
  } cases[] = {
    {{1024, 340}, LARGE}, {{1023, 340}, MEDIUM}, {{1024, 339}, MEDIUM},
    {{510, 170}, MEDIUM}, {{509, 170}, SMALL}, {{510, 169}, SMALL},
    {{660, 661}, LARGE}, {{659, 800}, MEDIUM}, {{660, 499}, MEDIUM},
    {{330, 331}, MEDIUM}, {{329, 400}, SMALL},
    {{420, 420}, LARGE}, {{419, 419}, MEDIUM}, {{210, 210}, MEDIUM},
    {{209, 209}, SMALL},
  };
  for (const auto &c : cases)
    EXPECT_EQ(LogoView::GetSizeClass(c.size), c.expected)
      << c.size.width << "x" << c.size.height;
}

TEST(LogoView, Place)
{
  const PixelSize logo{80, 80}, title{110, 32};

  /* landscape: logo left of the title, gap 16, factor 3 */
  auto p = LogoView::Place({0, 0, 640, 300}, logo, title);
  EXPECT_EQ(p.logo.GetSize(), PixelSize(240, 240));
  EXPECT_EQ(p.title.GetSize(), PixelSize(330, 96));
  const int margin = (640 - 330 - 48 - 240) / 2;
  EXPECT_EQ(p.logo.left, margin);
  EXPECT_EQ(p.logo.top, 30);
  EXPECT_EQ(p.title.left, margin + 240 + 48);
  EXPECT_EQ(p.title.top, (300 - 96) / 2);

  /* portrait: logo above the title */
  p = LogoView::Place({10, 20, 250, 420}, logo, title);
  EXPECT_EQ(p.logo.GetSize(), PixelSize(160, 160));
  EXPECT_EQ(p.logo.left, 10 + (240 - 160) / 2);
  EXPECT_EQ(p.title.top, p.logo.bottom + 32);
  EXPECT_EQ(p.title.left, 10 + (240 - 220) / 2);

  /* square: the logo alone, centred */
  p = LogoView::Place({0, 0, 100, 100}, logo, title);
  EXPECT_EQ(p.logo, PixelRect(10, 10, 90, 90));
  EXPECT_TRUE(p.title.IsEmpty());

  /* too small to enlarge: the own size, never shrunk */
  p = LogoView::Place({0, 0, 150, 60}, logo, title);
  EXPECT_EQ(p.logo.GetSize(), logo);
  EXPECT_EQ(p.title.GetSize(), title);

  /* no bitmaps: nothing divides by zero */
  p = LogoView::Place({0, 0, 100, 50}, {0, 0}, {0, 0});
  EXPECT_TRUE(p.logo.IsEmpty());
}
