#include "InfoBoxes/Arrange/ArrangeLogic.hpp"
#include "InfoBoxes/Arrange/InfoBoxArrangeWindow.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "InfoBoxes/InfoBoxAreaStretch.hpp"
#include "InfoBoxes/InfoBoxLayout.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

/** Two columns of four boxes, 100 × 50, at x 0 and 500 (landscape). */
InfoBoxLayout::Layout
TwoColumns()
{
  InfoBoxLayout::Layout layout;
  layout.landscape = true;
  layout.count = 8;
  for (int i = 0; i < 8; ++i) {
    const int x = i < 4 ? 0 : 500, y = (i % 4) * 50;
    layout.positions[i] = {x, y, x + 100, y + 50};
  }
  layout.remaining = {100, 0, 500, 200};
  layout.rect = {0, 0, 600, 200};
  return layout;
}

/** A bottom row of four and a top row of two boxes (portrait). */
InfoBoxLayout::Layout
TwoRows()
{
  InfoBoxLayout::Layout layout;
  layout.count = 6;
  for (int i = 0; i < 4; ++i)
    layout.positions[i] = {i * 100, 400, i * 100 + 100, 450};
  layout.positions[4] = {0, 0, 200, 50};
  layout.positions[5] = {200, 0, 400, 50};
  layout.remaining = {0, 50, 400, 400};
  layout.rect = {0, 0, 400, 450};
  return layout;
}

InfoBoxSettings::Panel
NumberedSet()
{
  InfoBoxSettings::Panel set;
  set.Clear();
  for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i) {
    set.contents[i] = 100 + i;
    set.texts[i].title = std::to_string(i).c_str();
  }
  return set;
}

} // namespace

/* 0 → 3 → 5: the former 3 at 0, the former 5 at 3, box 0 at 5, with
   their fixed texts and labels. */
TEST(InfoBoxArrange, SwapChain)
{
  InfoBoxSettings::Panel set = NumberedSet();
  InfoBoxLabels labels = MakeInfoBoxLabels();
  SwapInfoBoxes(set, labels, 0, 3);
  SwapInfoBoxes(set, labels, 3, 5);

  const struct { unsigned position, type; const char *title; unsigned label; }
  cases[] = {
    {0, 103, "3", 4}, {3, 105, "5", 6}, {5, 100, "0", 1}, {1, 101, "1", 2},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(set.contents[c.position], c.type) << c.position;
    EXPECT_STREQ(set.texts[c.position].title.c_str(), c.title);
    EXPECT_EQ(labels[c.position], c.label);
  }
}

TEST(InfoBoxArrange, KeyboardFraction)
{
  const auto columns = TwoColumns();
  const auto rows = TwoRows();
  const struct {
    const InfoBoxLayout::Layout &layout;
    bool columns;
    unsigned i;
    double fraction;
  } cases[] = {
    {columns, true, 0, 0.125}, {columns, true, 3, 0.875},
    {columns, true, 5, 0.375},
    {rows, false, 0, 0.125}, {rows, false, 2, 0.625},
    {rows, false, 4, 0.25}, {rows, false, 5, 0.75},
  };
  for (const auto &c : cases)
    EXPECT_DOUBLE_EQ(GetKeyboardFraction(c.layout, c.columns, c.i),
                     c.fraction) << c.i;
}

TEST(InfoBoxArrange, CursorMoves)
{
  const auto columns = TwoColumns();
  const auto rows = TwoRows();
  const struct {
    const InfoBoxLayout::Layout &layout;
    bool columns;
    unsigned cursor;
    int dx, dy;
    double fraction;
    bool leave_left;
    int target, leave;
    bool update;
  } cases[] = {
    /* along a column */
    {columns, true, 1, 0, 1, 0.375, false, 2, 0, true},
    /* across: the box at the remembered place of the other column */
    {columns, true, 2, 1, 0, 0.625, false, 6, 0, false},
    {columns, true, 6, -1, 0, 0.625, false, 2, 0, false},
    /* the end of a column: down leaves, unless the form lies left */
    {columns, true, 3, 0, 1, 0.875, false, -1, 1, false},
    {columns, true, 3, 0, 1, 0.875, true, -1, 0, false},
    {columns, true, 0, -1, 0, 0.125, true, -1, -1, false},
    /* rows of different lengths: the nearest fraction, the earlier on
       a tie */
    {rows, false, 4, 0, 1, 0.25, false, 0, 0, false},
    {rows, false, 1, 0, -1, 0.375, false, 4, 0, false},
    {rows, false, 0, 0, -1, 0.5, false, 4, 0, false},
    {rows, false, 2, 1, 0, 0.625, false, 3, 0, true},
    {rows, false, 3, 1, 0, 0.875, false, -1, 0, false},
  };
  for (const auto &c : cases) {
    const ArrangeMove m = MoveArrangeCursor(c.layout, c.columns, c.cursor,
                                            c.dx, c.dy, c.fraction,
                                            c.leave_left);
    SCOPED_TRACE(testing::Message() << c.cursor << " " << c.dx << "," << c.dy);
    EXPECT_EQ(m.target, c.target);
    EXPECT_EQ(m.leave, c.leave);
    EXPECT_EQ(m.update_fraction, c.update);
  }
}

TEST(InfoBoxArrange, SlideEasing)
{
  const PixelPoint o{-100, 40};
  const struct { std::chrono::microseconds t; PixelPoint expected; } cases[] = {
    {0us, {-100, 40}},
    {62500us, {-93, 37}},
    {125000us, {-50, 20}},
    {187500us, {-6, 2}},
    {250000us, {0, 0}},
    {1s, {0, 0}},
  };
  for (const auto &c : cases) {
    const PixelPoint p = GetSlideOffset(o, c.t);
    EXPECT_EQ(p.x, c.expected.x) << c.t.count();
    EXPECT_EQ(p.y, c.expected.y) << c.t.count();
  }
}

namespace {

/** An arrange window over a two-column set, with a fake type picker. */
struct ArrangeFixture {
  UiTest::Driver ui{UiTest::Options{{600, 200}}};
  InfoBoxSettings::Panel set = NumberedSet();
  std::vector<unsigned> picked;
  unsigned changes = 0;

  decltype(InfoBoxHooks::pick_type)::Scoped picker{
    InfoBoxHooks::pick_type,
    [this](const char *, unsigned current) -> std::optional<unsigned> {
      picked.push_back(current);
      return 7u;
    }};

  struct Window final : InfoBoxArrangeWindow {
    ArrangeFixture &f;
    Window(ArrangeFixture &_f, const DialogLook &look)
      :InfoBoxArrangeWindow(look, true), f(_f) {}
    void OnSetChanged() noexcept override { ++f.changes; }
  };

  Window window{*this, ui.GetLook()};

  ArrangeFixture() {
    WindowStyle style;
    style.TabStop();
    window.Create(&ui.GetMainWindow(), {0, 0, 600, 200}, style);
    window.SetSet(set);
    window.SetLayout(TwoColumns(), {100, 0, 500, 200});
    window.Select(0, InfoBoxArrangeWindow::SELECTED);
    window.SetFocus();
  }

  static PixelPoint Centre(unsigned i) {
    return GetBoxCentre(TwoColumns().positions[i]);
  }
};

} // namespace

/* A press held 500 ms and released on the same box opens the picker;
   released on another box before the drag distance it selects that. */
TEST(InfoBoxArrangeWindow, LongPressAndRelease)
{
  ArrangeFixture f;
  f.ui.MouseDown(f.Centre(1));
  f.ui.Advance(600ms);
  f.ui.MouseUp(f.Centre(1));
  f.ui.Drain();
  EXPECT_EQ(f.picked, std::vector<unsigned>{101});
  EXPECT_EQ(f.set.contents[1], 7u);

  /* a short press on 4 released over 5, on a display that reports
     presses in coarse steps */
  f.ui.MouseDown(f.Centre(4));
  f.ui.MouseUp(f.Centre(5));
  f.ui.Drain();
  EXPECT_EQ(f.window.GetCursor(), 5);
  EXPECT_EQ(f.picked.size(), 1u);
  EXPECT_EQ(f.set.contents[4], 104u);
}

/* Dragging swaps along the way and the labels follow the boxes. */
TEST(InfoBoxArrangeWindow, DragSwaps)
{
  ArrangeFixture f;
  f.ui.MouseDown(f.Centre(0));
  f.ui.MouseMove(f.Centre(1));
  f.ui.MouseMove(f.Centre(2));
  f.ui.Then([&]{
    EXPECT_EQ(f.window.GetLabels()[2], 1u);
    EXPECT_EQ(f.window.GetLabels()[0], 2u);
  });
  f.ui.MouseUp(f.Centre(2));
  f.ui.Drain();
  EXPECT_EQ(f.set.contents[0], 101u);
  EXPECT_EQ(f.set.contents[1], 102u);
  EXPECT_EQ(f.set.contents[2], 100u);
  EXPECT_EQ(f.window.GetCursor(), 2);
  EXPECT_EQ(f.window.GetLabels()[2], 3u);
  EXPECT_TRUE(f.picked.empty());
  EXPECT_GE(f.changes, 2u);
}

/* Enter, Right, Enter carries the box one place to the right; Enter,
   Enter on the same box opens the picker. */
TEST(InfoBoxArrangeWindow, KeyboardCarry)
{
  ArrangeFixture f;
  f.window.Select(1, InfoBoxArrangeWindow::SELECTED);
  f.ui.Key(SDLK_RETURN);
  f.ui.Key(SDLK_RIGHT);
  f.ui.Key(SDLK_RETURN);
  f.ui.Drain();
  EXPECT_EQ(f.set.contents[5], 101u);
  EXPECT_EQ(f.set.contents[1], 105u);
  EXPECT_EQ(f.window.GetCursor(), 5);
  EXPECT_EQ(f.window.GetKeyMode(), InfoBoxArrangeWindow::SELECTED);
  EXPECT_TRUE(f.picked.empty());

  f.ui.Key(SDLK_RETURN);
  f.ui.Key(SDLK_RETURN);
  f.ui.Drain();
  EXPECT_EQ(f.picked, std::vector<unsigned>{101});
  EXPECT_EQ(f.set.contents[5], 7u);
}

/* No slides on e-paper; elsewhere a swap slides for 250 ms. */
TEST(InfoBoxArrangeWindow, NoAnimationOnEPaper)
{
  for (const std::uint8_t mode : {0, 1}) {
    SetDisplayMode(mode);
    ArrangeFixture f;
    f.window.Select(1, InfoBoxArrangeWindow::SELECTED);
    f.ui.Key(SDLK_RETURN);
    f.ui.Key(SDLK_DOWN);
    PixelPoint offset{};
    f.ui.Then([&]{ offset = f.window.GetSlideOffset(1); });
    f.ui.Drain();
    EXPECT_EQ(f.set.contents[2], 101u);
    if (IsEPaperMode(mode))
      EXPECT_EQ(offset.y, 0);
    else {
      /* starting from the old place 50 pixels below */
      EXPECT_GT(offset.y, 40);
      EXPECT_LE(offset.y, 50);
    }
  }
  SetDisplayMode(0);
}

TEST(InfoBoxAreaStretch, Geometry)
{
  /* 200 × 300 with padding 5: f = min(180, 186) = 180, height 270 */
  const StretchGeometry g = CalculateStretchGeometry({0, 0, 200, 300}, 5);
  EXPECT_EQ(g.picture.left, 10);
  EXPECT_EQ(g.picture.top, 15);
  EXPECT_EQ(g.picture.GetWidth(), 180);
  EXPECT_EQ(g.picture.GetHeight(), 270);
  EXPECT_EQ(g.d, 25);
  EXPECT_EQ(g.handles[1].left, 190 - 25);
  EXPECT_EQ(g.handles[1].right, 190);

  /* only the right bit: the usable area reaches the right edge */
  const PixelRect usable = GetStretchUsableArea(g, 2);
  EXPECT_EQ(usable.right, g.picture.right);
  EXPECT_EQ(usable.left, g.picture.left + g.d);
  EXPECT_EQ(usable.top, g.picture.top + g.d);
  EXPECT_EQ(usable.bottom, g.picture.bottom - g.d);

  EXPECT_EQ(GetStretchHandleForKey(SDLK_RIGHT), 1);
  EXPECT_EQ(GetStretchHandleForKey(SDLK_UP), 0);
  EXPECT_EQ(GetStretchHandleForKey(SDLK_RETURN), -1);
}

/* A click on a handle toggles its bit; Enter toggles the focused one,
   an arrow toward the focused side is left to the form. */
TEST(InfoBoxAreaStretch, Editing)
{
  UiTest::Driver ui{UiTest::Options{{200, 300}}};
  std::uint8_t mask = 0;
  InfoBoxAreaStretchWidget widget(ui.GetLook(), mask);
  widget.Prepare(ui.GetMainWindow(), {0, 0, 200, 300});
  widget.Show({0, 0, 200, 300});

  const StretchGeometry g = CalculateStretchGeometry(
    {0, 0, 200, 300}, int(Layout::GetTextPadding()));
  ui.Click(GetBoxCentre(g.handles[1]));
  ui.Drain();
  EXPECT_EQ(mask, 2);

  ui.Key(SDLK_RETURN);
  ui.Key(SDLK_DOWN);
  ui.Key(SDLK_RETURN);
  ui.Drain();
  EXPECT_EQ(mask, 4);
  widget.Unprepare();
}
