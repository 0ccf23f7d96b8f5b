#include "Forms/List/ListWidget.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"
#include "Toolkit/Controls/KineticScroll.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

/** Sets the display mode (smooth scrolling or not) for a scope. */
class SmoothScrolling {
  std::uint8_t saved = GetDisplayMode();

public:
  explicit SmoothScrolling(bool on) noexcept {
    SetDisplayMode(on ? 0 : 1);
  }
  ~SmoothScrolling() noexcept { SetDisplayMode(saved); }
};

struct Handler : ListCursorHandler {
  std::vector<unsigned> moved, activated;
  bool can_activate = false;

  void OnCursorMoved(unsigned i) noexcept override { moved.push_back(i); }
  bool CanActivateItem(unsigned) const noexcept override {
    return can_activate;
  }
  void OnActivateItem(unsigned i) noexcept override {
    activated.push_back(i);
  }
};

/** A list of 20-pixel rows in the driver's main window. */
struct ListFixture {
  UiTest::Driver ui;
  LayoutValues layout{20, 30};
  Handler handler;
  std::unique_ptr<ListControl> list;

  explicit ListFixture(unsigned height, unsigned length = 10,
                       bool touch = false)
    :ui(UiTest::Options{{640, 480}, false, touch}) {
    WindowStyle style;
    style.TabStop();
    list = std::make_unique<ListControl>(ui.GetMainWindow(), ui.GetLook(),
                                         PixelRect{0, 0, 200, int(height)},
                                         style, 20);
    list->SetCursorHandler(&handler);
    list->SetTouchMode(touch);
    list->SetLength(length);
  }
};

} // namespace

TEST(ListControl, EnsureVisible)
{
  const struct {
    unsigned height;
    bool smooth;
    unsigned origin;
    int pan;
  } cases[] = {
    {110, true, 4, 10},
    {100, true, 5, 0},
    {110, false, 5, 0},
    {100, false, 5, 0},
  };

  for (const auto &c : cases) {
    SmoothScrolling smooth(c.smooth);
    ListFixture f(c.height);
    f.list->EnsureVisible(9);
    EXPECT_EQ(f.list->GetOrigin(), c.origin) << c.height << c.smooth;
    EXPECT_EQ(f.list->GetPixelPan(), c.pan) << c.height << c.smooth;

    /* back to a row above: whole rows again */
    f.list->EnsureVisible(2);
    EXPECT_EQ(f.list->GetOrigin(), 2u);
    EXPECT_EQ(f.list->GetPixelPan(), 0);
  }
}

TEST(ListControl, LengthAndCursor)
{
  ListFixture f(100);
  EXPECT_TRUE(f.list->SetCursorIndex(7));
  EXPECT_EQ(f.handler.moved, std::vector<unsigned>{7});
  EXPECT_FALSE(f.list->SetCursorIndex(10));

  /* shorter: the cursor is clamped and the handler told */
  f.list->SetLength(5);
  EXPECT_EQ(f.list->GetCursorIndex(), 4u);
  EXPECT_EQ(f.handler.moved.back(), 4u);

  /* empty: cursor and origin 0, nobody told */
  f.handler.moved.clear();
  f.list->SetLength(0);
  EXPECT_EQ(f.list->GetCursorIndex(), 0u);
  EXPECT_EQ(f.list->GetOrigin(), 0u);
  EXPECT_TRUE(f.handler.moved.empty());
  EXPECT_FALSE(f.list->MoveCursor(1));
}

TEST(ListControl, KeysAtTheEnds)
{
  ListFixture f(100);
  ListControl &list = *f.list;

  EXPECT_FALSE(list.OnKeyCheck(SDLK_UP));
  EXPECT_FALSE(list.OnKeyDown(SDLK_UP));
  EXPECT_TRUE(list.OnKeyCheck(SDLK_DOWN));
  EXPECT_TRUE(list.OnKeyDown(SDLK_DOWN));
  EXPECT_EQ(list.GetCursorIndex(), 1u);

  EXPECT_TRUE(list.OnKeyDown(SDLK_END));
  EXPECT_EQ(list.GetCursorIndex(), 9u);
  EXPECT_FALSE(list.OnKeyCheck(SDLK_DOWN));
  EXPECT_FALSE(list.OnKeyDown(SDLK_DOWN));
  EXPECT_EQ(list.GetCursorIndex(), 9u);

  /* page keys move by the visible rows */
  EXPECT_TRUE(list.OnKeyDown(SDLK_PAGEUP));
  EXPECT_EQ(list.GetCursorIndex(), 4u);
  EXPECT_TRUE(list.OnKeyDown(SDLK_HOME));
  EXPECT_EQ(list.GetCursorIndex(), 0u);

  /* Return: claimed only when the cursor can be activated */
  EXPECT_FALSE(list.OnKeyCheck(SDLK_RETURN));
  EXPECT_TRUE(list.OnKeyDown(SDLK_RETURN));
  EXPECT_TRUE(f.handler.activated.empty());
  f.handler.can_activate = true;
  EXPECT_TRUE(list.OnKeyCheck(SDLK_RETURN));
  list.OnKeyDown(SDLK_RETURN);
  EXPECT_EQ(f.handler.activated, std::vector<unsigned>{0});
}

TEST(ListControl, TouchSelectsOnRelease)
{
  SmoothScrolling smooth(true);
  const struct {
    int move;
    bool selected;
  } cases[] = {
    {0, true},
    {4, true},   /* a fifth of a 20-pixel row */
    {5, false},
    {-5, false},
  };

  for (const auto &c : cases) {
    ListFixture f(100, 10, true);
    ListControl &list = *f.list;
    list.SetOrigin(2);
    ASSERT_EQ(list.GetOrigin(), 2u);

    /* row 3 is the second visible one */
    EXPECT_TRUE(list.OnMouseDown({50, 30}));
    EXPECT_EQ(list.GetCursorIndex(), 0u) << "not before the release";
    list.OnMouseMove({50, 30 + c.move}, 0);
    EXPECT_TRUE(list.OnMouseUp({50, 30 + c.move}));
    EXPECT_EQ(list.GetCursorIndex(), c.selected ? 3u : 0u) << c.move;
    if (c.selected) {
      /* the pixel origin of the press comes back */
      EXPECT_EQ(list.GetPixelOrigin(), 40) << c.move;
    }
  }

  /* without touch, the press moves the cursor at once */
  ListFixture f(100);
  f.list->OnMouseDown({50, 50});
  EXPECT_EQ(f.list->GetCursorIndex(), 2u);
  f.list->OnMouseUp({50, 50});

  /* below the last row: not handled */
  f.list->SetLength(2);
  EXPECT_FALSE(f.list->OnMouseDown({50, 60}));
}

TEST(ListControl, PressOnFocusedCursorActivates)
{
  for (const int move : {0, 3, 8}) {
    ListFixture f(100);
    f.handler.can_activate = true;
    ListControl &list = *f.list;
    list.SetFocus();
    list.SetCursorIndex(1);

    list.OnMouseDown({50, 30});
    EXPECT_EQ(list.GetDragMode(), ListControl::DragMode::CURSOR);
    list.OnMouseMove({50, 30 + move}, 0);
    list.OnMouseUp({50, 30 + move});
    EXPECT_EQ(f.handler.activated.size(), move <= 4 ? 1u : 0u) << move;
    EXPECT_EQ(list.GetDragMode(), ListControl::DragMode::NONE);
  }
}

TEST(ListControl, KineticFling)
{
  UiTest::Driver ui;

  /* a fast release glides on, decelerating to rest after 1 s; the
     driver's clock still runs, hence the tolerances */
  KineticScroll k;
  k.Reset(0);
  ui.AdvanceNow(20ms);
  k.MouseMove(100);
  ui.AdvanceNow(10ms);
  k.MouseUp(100);
  EXPECT_FALSE(k.IsSteady());
  EXPECT_NEAR(k.GetEndPosition(), 2600, 30);
  ui.AdvanceNow(490ms);
  EXPECT_NEAR(k.GetPosition(), 1975, 30);
  ui.AdvanceNow(600ms);
  EXPECT_EQ(k.GetPosition(), k.GetEndPosition());
  EXPECT_TRUE(k.IsSteady());

  /* moves closer than 15 ms are not measured */
  KineticScroll quick;
  quick.Reset(0);
  ui.AdvanceNow(10ms);
  quick.MouseMove(500);
  ui.AdvanceNow(20ms);
  quick.MouseMove(520);
  quick.MouseUp(520);
  EXPECT_NEAR(quick.GetEndPosition(), 520 + 520 * 1000 / 30 / 2, 200);

  /* a last move older than 200 ms: stop where released */
  KineticScroll slow;
  slow.Reset(0);
  ui.AdvanceNow(20ms);
  slow.MouseMove(100);
  ui.AdvanceNow(201ms);
  slow.MouseUp(120);
  EXPECT_TRUE(slow.IsSteady());
  EXPECT_EQ(slow.GetPosition(), 120);
}

TEST(ListControl, ScrollBarAndOrigin)
{
  SmoothScrolling smooth(true);

  /* all items fit: no scroll bar, SetOrigin ignored */
  ListFixture f(200, 10);
  ListControl &list = *f.list;
  EXPECT_FALSE(list.IsScrollable());
  EXPECT_EQ(list.GetItemAreaRight(), 200);
  list.SetOrigin(3);
  EXPECT_EQ(list.GetOrigin(), 0u);

  /* more than fit: a bar at the right edge, origin clamped */
  list.Move(PixelRect{0, 0, 200, 100});
  ASSERT_TRUE(list.IsScrollable());
  EXPECT_EQ(list.GetScrollBar().GetRect(), (PixelRect{180, 0, 200, 100}));
  list.SetOrigin(99);
  EXPECT_EQ(list.GetOrigin(), 5u);
  list.SetPixelOrigin(-10);
  EXPECT_EQ(list.GetPixelOrigin(), 0);
  list.SetPixelOrigin(47);
  EXPECT_EQ(list.GetOrigin(), 2u);
  EXPECT_EQ(list.GetPixelPan(), 7);
  list.MoveOrigin(1);
  EXPECT_EQ(list.GetPixelOrigin(), 67);
  list.SetPixelOrigin(1000);
  EXPECT_EQ(list.GetPixelOrigin(), 100);

  /* wheel: one row per notch */
  list.SetPixelOrigin(40);
  list.OnMouseWheel({10, 10}, 1);
  EXPECT_EQ(list.GetPixelOrigin(), 20);

  /* slider geometry: 100 of 200 pixels, at the top */
  ScrollBar &bar = const_cast<ScrollBar &>(list.GetScrollBar());
  bar.SetSlider(200, 100, 0);
  const int track = 100 - 2 * 20 - 1;
  EXPECT_EQ(bar.GetSliderRect().top, 20);
  EXPECT_EQ(bar.GetSliderRect().bottom, 20 + track / 2);
  bar.SetSlider(200, 100, 100);
  EXPECT_EQ(bar.GetSliderRect().bottom, 20 + track);

  /* without smooth scrolling whole rows only */
  SmoothScrolling rows(false);
  list.SetPixelOrigin(47);
  EXPECT_EQ(list.GetPixelPan(), 0);
  EXPECT_EQ(list.GetOrigin(), 2u);
}

TEST(ListControl, PaintsOnlyVisibleRows)
{
  SmoothScrolling smooth(true);
  ListFixture f(110, 10000);
  ListControl &list = *f.list;
  list.SetPixelOrigin(5000 * 20 + 7);

  auto [first, last] = list.GetPaintRange();
  EXPECT_EQ(first, 5000u);
  EXPECT_EQ(last, 5000u + 5 + 2);

  /* a region: only the rows that meet it */
  std::tie(first, last) = list.GetPaintRange(PixelRect{0, 20, 200, 30});
  EXPECT_EQ(first, 5001u);
  EXPECT_EQ(last, 5002u);

  /* near the end the range stops at the length */
  list.SetPixelOrigin(10000 * 20);
  std::tie(first, last) = list.GetPaintRange();
  EXPECT_EQ(last, 10000u);
}

TEST(ListControl, FlingThroughTheEventLoop)
{
  SmoothScrolling smooth(true);

  for (const bool pause : {false, true}) {
    ListFixture f(100, 100);
    UiTest::Driver &ui = f.ui;

    /* a quick upward drag of 50 pixels in 20 ms */
    ui.MouseDown({50, 90});
    ui.Advance(20ms);
    ui.MouseMove({50, 40});
    if (pause)
      ui.Advance(300ms);
    else
      ui.Advance(10ms);
    ui.MouseUp({50, 40});
    ui.Then([&] { EXPECT_EQ(f.list->GetPixelOrigin(), 50); });
    ui.Advance(2s);
    ui.Drain();
    ui.Advance(100ms);
    ui.Drain();

    if (pause) {
      /* the last move was too old: it stays where it was released */
      EXPECT_EQ(f.list->GetPixelOrigin(), 50);
    } else {
      /* 2500 pixels per second glide on for half of that */
      EXPECT_NEAR(f.list->GetPixelOrigin(), 50 + 1250, 60);
    }
    /* a drag never moved the cursor from the pressed row */
    EXPECT_EQ(f.list->GetCursorIndex(), 4u);
  }
}
