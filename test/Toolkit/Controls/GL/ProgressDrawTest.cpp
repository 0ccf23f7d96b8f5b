#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Look/LookTestUtil.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/LogoView.hpp"
#include "Toolkit/Controls/ProgressBar.hpp"
#include "Toolkit/Controls/ProgressWindow.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"

#include <memory>
#include <string>

namespace {

constexpr RGB kFill{63, 118, 168};

/** A container standing in for the main window. */
struct Root {
  ContainerWindow window;

  explicit Root(PixelSize size) {
    window.Create(nullptr, PixelRect{size});
  }
};

} // namespace

TEST_F(GLFixture, ProgressWindowText)
{
  ScopedLayout layout({640, 480}, 96);
  SetUpFonts();
  Root root({640, 480});
  auto progress = std::make_unique<ProgressWindow>(root.window);

  EXPECT_TRUE(progress->IsVisible());
  EXPECT_EQ(progress->GetPosition(), PixelRect(0, 0, 640, 480));
  EXPECT_EQ(progress->GetBar().GetPosition(), progress->GetBarRect());
  EXPECT_EQ(progress->GetBar().GetMax(), 1000u);
  EXPECT_EQ(progress->GetBar().GetStep(), 50u);

  /* before the first value: the message alone */
  progress->SetMessage("Loading waypoints");
  EXPECT_EQ(progress->GetBar().GetText(), "Loading waypoints");

  progress->SetValue(250);
  EXPECT_EQ(progress->GetBar().GetText(), "Loading waypoints \xe2\x80\x93 25%");

  /* one line: line breaks become spaces */
  progress->SetMessage("Loading\nairspaces\r\nnow");
  EXPECT_EQ(progress->GetMessage(), "Loading airspaces  now");
  EXPECT_EQ(progress->GetBar().GetText(),
            "Loading airspaces  now \xe2\x80\x93 25%");

  /* steps of 50 of 1000 */
  progress->Step();
  EXPECT_EQ(progress->GetBar().GetText(),
            "Loading airspaces  now \xe2\x80\x93 30%");

  /* a new range hides the percentage until the next value */
  progress->SetRange(0, 10);
  EXPECT_EQ(progress->GetBar().GetText(), "Loading airspaces  now");
  progress->SetValue(20);
  EXPECT_EQ(progress->GetBar().GetText(),
            "Loading airspaces  now \xe2\x80\x93 100%");
  /* the same range again keeps it */
  progress->SetRange(0, 10);
  EXPECT_EQ(progress->GetBar().GetText(),
            "Loading airspaces  now \xe2\x80\x93 0%");

  progress->SetMessage(nullptr);
  progress->SetValue(5);
  EXPECT_EQ(progress->GetBar().GetText(), "50%");

  /* a long message is cut at a character boundary */
  const std::string long_message = std::string(254, 'x') + "\xc3\xa4";
  progress->SetMessage(long_message);
  EXPECT_EQ(progress->GetMessage(), std::string(254, 'x'));

  /* a resize lays the window out again */
  progress->Move(PixelRect{0, 0, 400, 300});
  EXPECT_EQ(progress->GetBar().GetPosition(), progress->GetBarRect());
  EXPECT_EQ(progress->GetBandRect().bottom, 300);

  /* the painting: white, the band and the bar at the bottom */
  Surface s({400, 300});
  progress->OnPaint(s.GetCanvas());
  EXPECT_NO_GL_ERROR();
  EXPECT_TRUE(s(2, 2).Near(kWhite)) << s(2, 2);
  const PixelRect bar = progress->GetBarRect();
  unsigned fill = 0;
  for (int x = bar.left; x < bar.right; ++x)
    if (s(x, (bar.top + bar.bottom) / 2).Near(kFill, 8))
      ++fill;
  EXPECT_GT(fill, 0u);

  progress.reset();
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, ProgressBarFramed)
{
  /* a small fill is a band of its own height, centred */
  Surface s({200, 45});
  const PixelRect rc{0, 0, 200, 45};
  const int margin = 45 / 9;
  const int x = ProgressBar::DrawFramed(s.GetCanvas(), rc, 10, 0, 1000);
  const int fill = (200 - 2 * margin) * 10 / 1000;
  EXPECT_EQ(x, margin + fill);
  ASSERT_LT(fill, 45 - 2 * margin);
  const int cx = margin + fill / 2;
  EXPECT_TRUE(s(cx, 22).Near(kFill, 8)) << s(cx, 22);
  EXPECT_FALSE(s(cx, 22 - fill / 2 - 2).Near(kFill, 8));
  EXPECT_FALSE(s(cx, 22 + fill / 2 + 2).Near(kFill, 8));

  /* a wide fill covers the inner band */
  s.GetCanvas().Clear(COLOR_WHITE);
  EXPECT_EQ(ProgressBar::DrawFramed(s.GetCanvas(), rc, 500, 0, 1000),
            margin + 95);
  EXPECT_TRUE(s(60, margin + 1).Near(kFill, 8)) << s(60, margin + 1);
  EXPECT_TRUE(s(60, 45 - margin - 2).Near(kFill, 8));
  EXPECT_TRUE(s(150, 22).Near(kWhite));

  /* nothing to fill; a given background */
  s.GetCanvas().Clear(COLOR_BLACK);
  EXPECT_EQ(ProgressBar::DrawFramed(s.GetCanvas(), rc, 0, 0, 1000,
                                    Color(255, 0, 0)),
            margin);
  EXPECT_TRUE(s(100, 22).Near(kRed));
  /* the capsule leaves the corners */
  EXPECT_TRUE(s(0, 0).Near(kBlack));

  /* too narrow for the margins */
  EXPECT_EQ(ProgressBar::DrawFramed(s.GetCanvas(), {10, 0, 18, 45}, 500, 0,
                                    1000),
            10);

  s.GetCanvas().Clear(COLOR_WHITE);
  EXPECT_EQ(ProgressBar::DrawBar(s.GetCanvas(), rc, 3, 0, 4), 150);
  EXPECT_TRUE(s(149, 10).Near(kGreen));
  EXPECT_TRUE(s(150, 10).Near(kWhite));
  EXPECT_NO_GL_ERROR();
}

TEST_F(GLFixture, ProgressBarTextOverTheFill)
{
  ScopedLayout layout({640, 480}, 144);
  SetUpFonts();

  ProgressBar bar;
  bar.Create(nullptr, {0, 0, 300, 40});
  bar.SetRange(0, 100);
  bar.SetValue(50);
  bar.SetText("MMMMMMMMMMMMMMMM");

  Surface s({300, 40});
  bar.OnPaint(s.GetCanvas());
  EXPECT_NO_GL_ERROR();

  /* the fill ends in the middle of the text */
  const int margin = 40 / 9;
  const int fill_right = margin + (300 - 2 * margin) / 2;

  unsigned left_white = 0, left_black = 0, right_black = 0;
  for (int y = margin + 2; y < 40 - margin - 2; ++y)
    for (int x = margin + 20; x < 300 - margin - 20; ++x) {
      if (std::abs(x - fill_right) < 3)
        continue;
      const RGB c = s(x, y);
      const bool white = c.Near(kWhite, 40), black = c.Near(kBlack, 40);
      if (x < fill_right) {
        left_white += white;
        left_black += black;
      } else
        right_black += black;
    }

  /* white text on the blue fill, black text on the white rest */
  EXPECT_GT(left_white, 30u);
  EXPECT_EQ(left_black, 0u);
  EXPECT_GT(right_black, 30u);
  EXPECT_EQ(bar.GetText(), "MMMMMMMMMMMMMMMM");
}

TEST_F(GLFixture, LogoViewDraws)
{
  ScopedLayout layout({640, 480}, 96);
  SetUpFonts();
  LogoView logo;

  EXPECT_EQ(logo.GetUsedSizeClass({1024, 340}), LogoView::SizeClass::LARGE);
  EXPECT_EQ(logo.GetUsedSizeClass({1023, 340}), LogoView::SizeClass::MEDIUM);

  /* ink in the logo's place; a version text from the shell */
  std::string version = "Zeplor v1.0";
  decltype(logo_version_text)::Scoped fake{logo_version_text,
                                           [&version] { return version; }};

  Surface s({200, 200});
  logo.Draw(s.GetCanvas(), {0, 0, 200, 200}, false);
  EXPECT_NO_GL_ERROR();
  const auto p = LogoView::Place({0, 0, 200, 200}, {80, 80}, {110, 32});
  unsigned inside = 0, outside = 0;
  for (int y = 0; y < 200; y += 2)
    for (int x = 0; x < 200; x += 2) {
      const bool ink = !s(x, y).Near(kWhite, 8);
      (p.logo.Contains({x, y}) ? inside : outside) += ink;
    }
  EXPECT_GT(inside, 100u);
  /* the version text in the corner */
  unsigned corner = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 60; ++x)
      corner += s(x, y).Near(kBlack, 60);
  EXPECT_GT(corner, 5u);
}
