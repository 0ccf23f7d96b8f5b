#include "Shell/MainLayout.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

static std::ostream &
operator<<(std::ostream &os, const PixelRect &rc)
{
  return os << '{' << rc.left << ',' << rc.top << ',' << rc.right << ','
            << rc.bottom << '}';
}

using namespace MainLayout;

TEST(MainLayout, StripHeights)
{
  const PixelRect area{0, 0, 800, 600};
  struct Case {
    bool top;
    bool has;
    unsigned min_height;
    PixelRect expected;
  };
  const Case cases[] = {
    {false, true, 0, {0, 400, 800, 600}},     /* a third */
    {true, true, 0, {0, 0, 800, 150}},        /* a quarter */
    {false, true, 500, {0, 300, 800, 600}},   /* at most half */
    {true, true, 500, {0, 0, 800, 300}},
    {false, true, 120, {0, 480, 800, 600}},
    {false, false, 120, {0, 600, 800, 600}},  /* no widget: empty strip */
    {true, false, 0, {0, 0, 800, 0}},
  };

  for (const auto &c : cases) {
    const PixelRect rc = c.top
      ? GetTopWidgetRect(area, c.has, c.min_height)
      : GetBottomWidgetRect(area, c.has, c.min_height);
    EXPECT_EQ(rc, c.expected) << c.top << ' ' << c.min_height;
  }

  /* an empty area gives empty strips */
  EXPECT_TRUE(IsEmpty(GetBottomWidgetRect({0, 0, 0, 0}, true, 0)));
}

TEST(MainLayout, ArrangeSeparators)
{
  const PixelRect area{0, 0, 800, 600};

  /* bottom widget of minimum height 0: 200 px, the map ends 2 above */
  auto a = Arrange(area, area, area, {}, {true, 0}, {}, false);
  EXPECT_EQ(a.bottom, (PixelRect{0, 400, 800, 600}));
  EXPECT_EQ(a.map, (PixelRect{0, 0, 800, 398}));
  EXPECT_EQ(a.main, (PixelRect{0, 0, 800, 398}));

  /* top widget: 150 px, the map starts 2 below */
  a = Arrange(area, area, area, {true, 0}, {}, {}, false);
  EXPECT_EQ(a.top, (PixelRect{0, 0, 800, 150}));
  EXPECT_EQ(a.map, (PixelRect{0, 152, 800, 600}));

  /* all three: the floating strip between map and bottom widget */
  a = Arrange(area, area, area, {true, 0}, {true, 0}, {true, 30}, false);
  EXPECT_EQ(a.bottom, (PixelRect{0, 400, 800, 600}));
  EXPECT_EQ(a.floating, (PixelRect{0, 368, 800, 398}));
  EXPECT_EQ(a.map, (PixelRect{0, 152, 800, 366}));
  EXPECT_EQ(a.main, a.map);
  EXPECT_FALSE(a.floating_under_dialogs);
}

TEST(MainLayout, FloatingUnderDialogs)
{
  const PixelRect client{0, 0, 800, 600};
  const PixelRect area{100, 0, 800, 500};   /* InfoBoxes left and below */

  auto a = Arrange(area, area, client, {}, {true, 0}, {true, 60}, true);
  /* over the whole client area's bottom, not cut from the map */
  EXPECT_TRUE(a.floating_under_dialogs);
  EXPECT_EQ(a.floating, (PixelRect{0, 540, 800, 600}));
  EXPECT_EQ(a.map, (PixelRect{100, 0, 800, 332}));

  /* a hidden floating widget reserves nothing */
  a = Arrange(area, area, client, {}, {}, {true, 60, false}, false);
  EXPECT_EQ(a.map, area);
}

TEST(MainLayout, FullScreenMapKeepsItsRect)
{
  /* full screen: the map is the client area, the strips cut only the
     edges they touch */
  const PixelRect client{0, 0, 640, 480};
  const PixelRect area{0, 0, 560, 480};
  const auto a = Arrange(client, area, client, {}, {true, 0}, {}, false);
  EXPECT_EQ(a.bottom, (PixelRect{0, 320, 560, 480}));
  EXPECT_EQ(a.map, (PixelRect{0, 0, 640, 318}));
  EXPECT_EQ(a.main, (PixelRect{0, 0, 560, 318}));
}

TEST(MainLayout, InfoBoxAreaStretch)
{
  const PixelRect client{0, 0, 800, 600};
  const PixelRect safe{10, 20, 790, 580};
  struct Case {
    unsigned stretch, status_bar;
    bool full_screen;
    PixelRect expected;
  };
  const Case cases[] = {
    {0, 0, false, safe},
    {0xf, 0, false, {0, 20, 800, 600}},      /* top bit not honoured */
    {0xf, 2, false, client},
    {0xf, 0, true, client},
    {0xf, 1, true, {0, 20, 800, 600}},
    {0x12, 0, false, {10, 20, 800, 580}},    /* masked to 4 bits */
    {4, 0, false, {10, 20, 790, 600}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GetInfoBoxAreaRect(client, safe, c.stretch, c.status_bar,
                                 c.full_screen), c.expected)
      << c.stretch << ' ' << c.status_bar;

  /* on the desktop the safe area is the client */
  EXPECT_EQ(GetInfoBoxAreaRect(client, client, 0, 0, false), client);
}

TEST(MainLayout, Gauges)
{
  EXPECT_EQ(GetGaugeSize({0, 0, 1000, 400}, 80, 60), 120u);
  EXPECT_EQ(GetGaugeSize({0, 0, 1000, 400}, 200, 150), 200u);

  const PixelRect area{0, 0, 1000, 800};
  const PixelRect main{100, 50, 900, 700};

  /* thermal assistant "Center top" */
  EXPECT_EQ(GetThermalAssistantRect(7, area, main, 200).left, 399);
  struct TaCase {
    unsigned position;
    PixelRect expected;
  };
  const TaCase ta[] = {
    {0, {}},
    {1, {0, 600, 200, 800}},
    {2, {100, 500, 300, 700}},
    {3, {800, 600, 1000, 800}},
    {4, {700, 500, 900, 700}},
    {6, {800, 0, 1000, 200}},
    {10, {399, 50, 599, 250}},
  };
  for (const auto &c : ta)
    EXPECT_EQ(GetThermalAssistantRect(c.position, area, main, 200), c.expected)
      << c.position;

  /* FLARM radar "Auto": geometry 2 or 11 follows the orientation */
  struct FlarmCase {
    unsigned position, geometry;
    bool landscape;
    unsigned resolved;
  };
  const FlarmCase flarm[] = {
    {0, 2, false, 2}, {0, 2, true, 3}, {0, 11, false, 2},
    {0, 1, false, 4}, {0, 1, true, 4}, {7, 2, false, 7},
  };
  for (const auto &c : flarm)
    EXPECT_EQ(ResolveFlarmPosition(c.position, c.geometry, c.landscape),
              c.resolved) << c.geometry << ' ' << c.landscape;

  /* top right in portrait with geometry 2, moved one pixel */
  EXPECT_EQ(GetFlarmRect(0, 2, false, area, main, 200),
            (PixelRect{801, 1, 1001, 201}));
  EXPECT_EQ(GetFlarmRect(0, 1, false, area, main, 200),
            (PixelRect{801, 601, 1001, 801}));
  EXPECT_EQ(GetFlarmRect(12, 1, false, area, main, 200),
            (PixelRect{400, 501, 600, 701}));
}

TEST(MainLayout, MapInset)
{
  const auto inset = GetMapInset({0, 0, 800, 600}, {0, 152, 800, 398});
  EXPECT_EQ(inset.left, 0);
  EXPECT_EQ(inset.top, 152);
  EXPECT_EQ(inset.right, 0);
  EXPECT_EQ(inset.bottom, 202);

  /* a main rect wider than the map gives no negative margins */
  const auto none = GetMapInset({100, 0, 800, 600}, {0, 0, 900, 600});
  EXPECT_EQ(none.left, 0);
  EXPECT_EQ(none.right, 0);
}

TEST(MainLayout, TrafficGaugeVisibility)
{
  using G = GaugeChange;
  auto base = [] {
    TrafficGaugeState s;
    s.enabled = true;
    s.have_traffic = true;
    s.flarm_available = true;
    s.near_target = true;
    return s;
  };

  struct Case {
    const char *name;
    TrafficGaugeState state;
    bool suppress_before;
    G expected;
    bool suppress_after;
  };
  std::vector<Case> cases;
  cases.push_back({"near target", base(), false, G::SHOW, false});
  { auto s = base(); s.near_target = false;
    cases.push_back({"only far targets", s, false, G::HIDE, false}); }
  { auto s = base(); s.enabled = false;
    cases.push_back({"disabled", s, false, G::HIDE, false}); }
  { auto s = base(); s.enabled = false; s.have_traffic = false; s.force = true;
    s.near_target = false;
    cases.push_back({"forced without traffic", s, false, G::HIDE, false}); }
  { auto s = base(); s.blanked = true;
    cases.push_back({"blanked", s, false, G::HIDE, false}); }
  { auto s = base(); s.traffic_page = true;
    cases.push_back({"radar page shown", s, false, G::HIDE, false}); }
  cases.push_back({"suppressed without alarm", base(), true, G::HIDE, true});
  { auto s = base(); s.alarm_level = 2;
    cases.push_back({"an alarm ends the suppression", s, true, G::SHOW, false}); }
  { auto s = base(); s.dialog_open = true;
    cases.push_back({"dialog open", s, false, G::KEEP, false}); }

  for (const auto &c : cases) {
    bool suppress = c.suppress_before;
    EXPECT_EQ(UpdateTrafficGauge(c.state, suppress), c.expected) << c.name;
    EXPECT_EQ(suppress, c.suppress_after) << c.name;
  }

  EXPECT_TRUE(IsThermalAssistantVisible(true, false));
  EXPECT_FALSE(IsThermalAssistantVisible(true, true));
  EXPECT_FALSE(IsThermalAssistantVisible(false, false));
}
