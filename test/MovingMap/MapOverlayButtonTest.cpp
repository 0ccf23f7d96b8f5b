#include "MovingMap/MapOverlayButton.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Toolkit/Look/ButtonLook.hpp"

#include <gtest/gtest.h>

TEST(MapOverlayButton, VisibleUnderTheOverride)
{
  EXPECT_TRUE(AreMapOverlayButtonsVisible(nullptr));

  struct Case {
    std::uint8_t main, bottom;
    bool visible;
  } cases[] = {
    /* a map main kind with the custom bottom widget */
    {0, 3, true}, {4, 3, true}, {5, 3, true},
    /* a map with another bottom: the full-screen map, cross-section */
    {0, 0, false}, {0, 1, false}, {4, 2, false},
    /* full-screen gauges: radar, thermal assistant, horizon, traffic */
    {1, 0, false}, {2, 0, false}, {3, 3, false}, {6, 3, false},
  };
  for (const Case &c : cases) {
    PageLayout layout;
    layout.SetDefaults();
    layout.main = c.main;
    layout.bottom = c.bottom;
    EXPECT_EQ(AreMapOverlayButtonsVisible(&layout), c.visible)
      << unsigned(c.main) << " " << unsigned(c.bottom);
  }

  /* the zero-argument form asks the shell's hook */
  PageLayout gauge;
  gauge.SetDefaults();
  gauge.main = 1;
  {
    const Hook<const PageLayout *()>::Scoped scoped{
      get_page_layout_override, [&] { return &gauge; }};
    EXPECT_FALSE(AreMapOverlayButtonsVisible());
  }
  EXPECT_TRUE(AreMapOverlayButtonsVisible());
}

TEST(MapOverlayButton, KeepsTheSymbol)
{
  const ButtonLook look{};
  for (const char *symbol : {"h", "q", "+", "-"}) {
    const auto r = MakeShowMapOverlayButtonRenderer(look, symbol);
    EXPECT_EQ(r->GetInner().GetCaption(), symbol);
    EXPECT_EQ(r->GetMinimumButtonWidth(),
              r->GetInner().GetMinimumButtonWidth());
  }
}
