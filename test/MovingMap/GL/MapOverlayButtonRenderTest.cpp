#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/MapOverlayButton.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/ButtonLook.hpp"

#include <gtest/gtest.h>

/* The face over the map is drawn while no override hides the buttons,
   and not at all under a full-screen gauge page. */
TEST_F(GLFixture, MapOverlayButtonDrawsOnlyWhileVisible)
{
  ButtonLook look;
  look.standard.background_color = Color(128, 128, 128);
  look.standard.SetForegroundColor(COLOR_BLACK);
  const auto renderer = MakeShowMapOverlayButtonRenderer(look, "+");
  const PixelRect rc{10, 10, 60, 60};

  auto count_changed = [&](Surface &s) {
    unsigned n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x)
        if (!s(x, y).Near(kWhite))
          ++n;
    return n;
  };

  {
    Surface s(window_size);
    renderer->DrawButton(s.GetCanvas(), rc, ButtonState::ENABLED);
    EXPECT_GT(count_changed(s), 50u * 50u / 2);
  }

  PageLayout gauge;
  gauge.SetDefaults();
  gauge.main = 2;
  const Hook<const PageLayout *()>::Scoped scoped{
    get_page_layout_override, [&] { return &gauge; }};
  {
    Surface s(window_size);
    renderer->DrawButton(s.GetCanvas(), rc, ButtonState::ENABLED);
    EXPECT_EQ(count_changed(s), 0u);
  }

  /* the same override with a map and the custom bottom shows it again */
  gauge.main = 0;
  gauge.bottom = 3;
  {
    Surface s(window_size);
    renderer->DrawButton(s.GetCanvas(), rc, ButtonState::ENABLED);
    EXPECT_GT(count_changed(s), 50u * 50u / 2);
  }
  EXPECT_NO_GL_ERROR();
}
