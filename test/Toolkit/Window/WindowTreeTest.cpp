#include "WindowTestUtil.hpp"
#include "Toolkit/Window/SolidContainerWindow.hpp"
#include "Toolkit/Canvas/Canvas.hpp"

#include <gtest/gtest.h>

namespace {

/** A plain window that counts its teardowns. */
class CountingWindow : public Window {
public:
  unsigned destroys = 0;

  void OnDestroy() noexcept override {
    ++destroys;
    Window::OnDestroy();
  }
};

/** A window whose teardown forgets to leave its parent. */
class StubbornWindow : public Window {
public:
  void OnDestroy() noexcept override {}
};

/** The top window with its invalidation done. */
void
Settle(TestTopWindow &top)
{
  top.RefreshIfInvalidated();
  ASSERT_FALSE(top.IsInvalidated());
}

} // namespace

TEST(WindowTree, TopLevelResizeKeepsTheSmallestScreen)
{
  struct Case { PixelSize request, expected; };
  const Case cases[] = {
    {{100, 100}, {320, 240}},   // landscape (square counts as landscape)
    {{200, 500}, {240, 500}},   // portrait
    {{1000, 100}, {1000, 240}},
    {{240, 320}, {240, 320}},
    {{0, 0}, {320, 240}},
  };

  for (const Case &c : cases) {
    CountingWindow w;
    w.Create(nullptr, {0, 0, 800, 600});
    w.Resize(c.request);
    EXPECT_EQ(w.GetSize(), c.expected)
      << c.request.width << "x" << c.request.height;

    w.Move({5, 5}, c.request);
    EXPECT_EQ(w.GetSize(), c.expected);
    EXPECT_EQ(w.GetTopLeft(), (PixelPoint{5, 5}));
  }

  /* a child takes any size */
  CallLog log;
  TestTopWindow top(log);
  CountingWindow child;
  child.Create(&top, {0, 0, 50, 50});
  child.Resize({10, 0});
  EXPECT_EQ(child.GetSize(), (PixelSize{10, 0}));
}

/* A gauge is placed again on every timer tick: the same size and
   place must not repaint the screen. */
TEST(WindowTree, TheSameSizeAndPlaceDoNothing)
{
  CallLog log;
  TestTopWindow top(log);
  RecordingWindow child("c", log);
  child.Create(&top, {10, 10, 110, 60});
  EXPECT_EQ(child.resizes, 1u);  // at creation
  Settle(top);

  child.Resize({100, 50});
  EXPECT_EQ(child.resizes, 1u);
  EXPECT_FALSE(top.IsInvalidated());

  child.Move({10, 10, 110, 60});
  EXPECT_EQ(child.resizes, 1u);
  EXPECT_FALSE(top.IsInvalidated());

  child.Resize({100, 51});
  EXPECT_EQ(child.resizes, 2u);
  EXPECT_TRUE(top.IsInvalidated());

  Settle(top);
  child.Move({11, 10, 111, 61});
  EXPECT_EQ(child.GetTopLeft(), (PixelPoint{11, 10}));
  EXPECT_TRUE(top.IsInvalidated());
}

TEST(WindowTree, DisablingReleasesTheCaptureFirst)
{
  CallLog log;
  TestTopWindow top(log);
  RecordingWindow child("c", log);
  child.Create(&top, {0, 0, 100, 100});
  child.SetCapture();
  ASSERT_EQ(top.GetCaptureChild(), &child);
  Settle(top);

  child.SetEnabled(false);
  EXPECT_TRUE(child.enabled_at_cancel);
  EXPECT_TRUE(child.captured_at_cancel);
  EXPECT_FALSE(child.HasCapture());
  EXPECT_EQ(top.GetCaptureChild(), nullptr);
  EXPECT_FALSE(child.IsEnabled());
  EXPECT_TRUE(top.IsInvalidated());

  /* the same value again changes nothing */
  Settle(top);
  child.enabled_at_cancel = true;
  child.SetEnabled(false);
  EXPECT_FALSE(top.IsInvalidated());
  EXPECT_TRUE(child.enabled_at_cancel);

  /* a disabled window cannot take the focus */
  child.SetFocus();
  EXPECT_FALSE(child.HasFocus());
  EXPECT_EQ(top.GetFocusedWindow(), nullptr);
}

TEST(WindowTree, InvalidationBehindAnOpaqueSibling)
{
  CallLog log;
  TestTopWindow top(log);
  RecordingWindow front("front", log), back("back", log);
  front.Create(&top, {0, 0, 200, 200});
  back.Create(&top, {10, 10, 200, 200});  // behind: added later

  Settle(top);
  back.Invalidate();
  EXPECT_FALSE(top.IsInvalidated()) << "completely covered";

  front.Invalidate();
  EXPECT_TRUE(top.IsInvalidated());

  /* a partly covered window shows */
  Settle(top);
  back.Move({10, 10, 201, 200});
  EXPECT_TRUE(top.IsInvalidated());
  back.Move({10, 10, 200, 200});

  /* transparent siblings do not cover */
  class Glass : public PaintWindow {
  public:
    Glass() { SetTransparent(); }
    void OnPaint(Canvas &) override {}
  } glass;
  front.Hide();
  glass.Create(&top, {0, 0, 300, 300});
  glass.BringToTop();
  Settle(top);
  back.Invalidate();
  EXPECT_TRUE(top.IsInvalidated());

  /* neither do hidden ones */
  glass.Hide();
  Settle(top);
  back.Invalidate();
  EXPECT_TRUE(top.IsInvalidated());

  /* a hidden window asks for nothing */
  Settle(top);
  front.Invalidate();
  EXPECT_FALSE(top.IsInvalidated());
}

TEST(WindowTree, DestroyTwiceTearsDownOnce)
{
  CallLog log;
  TestTopWindow top(log);
  CountingWindow w;
  w.Create(&top, {0, 0, 10, 10});
  EXPECT_TRUE(w.IsDefined());
  EXPECT_EQ(top.ChildAt({5, 5}), &w);

  w.Destroy();
  w.Destroy();
  EXPECT_EQ(w.destroys, 1u);
  EXPECT_FALSE(w.IsDefined());
  EXPECT_EQ(w.GetSize(), (PixelSize{0, 0}));
  EXPECT_EQ(w.GetParent(), nullptr);
  EXPECT_EQ(top.ChildAt({5, 5}), nullptr);
}

TEST(WindowTree, ContainerWithZeroWidthChildrenIsDestroyed)
{
  CallLog log;
  TestTopWindow top(log);

  RecordingContainer form;
  form.Create(&top, {0, 0, 300, 200});

  CountingWindow empty, shrunk, normal;
  empty.Create(&form, {0, 0, 0, 20});      // created without width
  shrunk.Create(&form, {0, 20, 100, 40});
  shrunk.Resize({0, 20});                  // resized to nothing
  normal.Create(&form, {0, 40, 100, 60});

  StubbornWindow stubborn;
  stubborn.Create(&form, {0, 60, 100, 80});

  form.Destroy();  // must return

  EXPECT_EQ(empty.destroys, 1u);
  EXPECT_EQ(shrunk.destroys, 1u);
  EXPECT_EQ(normal.destroys, 1u);
  for (const Window *w : {(Window *)&empty, (Window *)&shrunk,
                          (Window *)&normal, (Window *)&stubborn})
    EXPECT_EQ(w->GetParent(), nullptr);
  EXPECT_EQ(form.ChildAt({50, 70}), nullptr);
}

TEST(WindowTree, DeletingAChildUnlinksIt)
{
  CallLog log;
  TestTopWindow top(log);
  auto a = std::make_unique<CountingWindow>();
  CountingWindow b;
  a->Create(&top, {0, 0, 50, 50});
  b.Create(&top, {0, 0, 50, 50});
  a->SetFocus();
  a->SetCapture();

  a.reset();
  EXPECT_EQ(top.ChildAt({10, 10}), &b);
  EXPECT_EQ(top.GetFocusedWindow(), nullptr);
  EXPECT_EQ(top.GetCaptureChild(), nullptr);
}

TEST(WindowTree, FocusAndCapturePaths)
{
  CallLog log;
  TestTopWindow top(log);
  RecordingContainer panel;
  panel.Create(&top, {0, 0, 200, 200});
  RecordingWindow a("a", log), b("b", log);
  a.Create(&panel, {0, 0, 100, 100});
  b.Create(&top, {200, 0, 300, 100});

  a.SetFocus();
  EXPECT_TRUE(a.HasFocus());
  EXPECT_EQ(top.GetFocusedWindow(), &a);
  EXPECT_EQ(top.GetActiveChild(), &panel);

  b.SetFocus();
  EXPECT_FALSE(a.HasFocus());
  EXPECT_EQ(top.GetFocusedWindow(), &b);
  EXPECT_EQ(panel.GetActiveChild(), nullptr);

  a.SetCapture();
  EXPECT_EQ(panel.GetCaptureChild(), &a);
  EXPECT_EQ(top.GetCaptureChild(), &panel);

  /* capture by another branch releases the first */
  b.SetCapture();
  EXPECT_FALSE(a.HasCapture());
  EXPECT_EQ(panel.GetCaptureChild(), nullptr);
  EXPECT_EQ(top.GetCaptureChild(), &b);

  b.ReleaseCapture();
  EXPECT_EQ(top.GetCaptureChild(), nullptr);

  /* hiding drops the capture, not the focus */
  a.SetCapture();
  a.SetFocus();
  a.Hide();
  EXPECT_FALSE(a.HasCapture());
  EXPECT_EQ(top.GetCaptureChild(), nullptr);
  EXPECT_TRUE(a.HasFocus());

  /* the modal loops cancel every capture in the tree */
  a.Show();
  a.SetCapture();
  top.CancelMode();
  EXPECT_FALSE(a.HasCapture());
  EXPECT_EQ(top.GetCaptureChild(), nullptr);
}

TEST(ContainerWindow, DisabledChildSwallowsPointerEvents)
{
  CallLog log;
  TestTopWindow top(log);
  RecordingWindow child("c", log);
  child.Create(&top, {10, 10, 110, 110});
  child.SetEnabled(false);
  log.clear();

  EXPECT_TRUE(top.OnMouseDown({50, 50}));
  EXPECT_TRUE(top.OnMouseUp({50, 50}));
  EXPECT_TRUE(top.OnMouseDouble({50, 50}));
  EXPECT_TRUE(top.OnMouseWheel({50, 50}, 1));
  EXPECT_TRUE(log.empty());

  /* outside every child nothing handles it */
  EXPECT_FALSE(top.OnMouseDown({300, 300}));

  child.SetEnabled(true);
  EXPECT_TRUE(top.OnMouseDown({50, 50}));
  EXPECT_EQ(log, (CallLog{"c down 40,40"}));
}

TEST(ContainerWindow, CaptureChildGetsEventsFromOutside)
{
  CallLog log;
  TestTopWindow top(log);
  RecordingContainer panel;
  panel.Create(&top, {100, 100, 300, 300});
  RecordingWindow child("c", log), other("o", log);
  child.Create(&panel, {50, 50, 100, 100});
  other.Create(&top, {0, 0, 50, 50});

  child.SetCapture();
  log.clear();
  top.OnMouseDown({10, 20});   // over the other window
  top.OnMouseMove({400, 400}, 0);
  top.OnMouseUp({0, 0});
  EXPECT_EQ(log, (CallLog{"c down -140,-130", "c move 250,250",
                          "c up -150,-150"}));

  /* multi-touch goes to the capture child only, translated */
  log.clear();
  EXPECT_TRUE(top.OnMultiTouchDown());
  EXPECT_TRUE(top.OnMultiTouchMove({150, 150}, {160, 170}));
  EXPECT_TRUE(top.OnMultiTouchUp());
  EXPECT_EQ(log, (CallLog{"c touchdown", "c touchmove 0,0 10,20",
                          "c touchup"}));

  child.ReleaseCapture();
  log.clear();
  EXPECT_FALSE(top.OnMultiTouchDown());
  top.OnMouseDown({10, 20});
  EXPECT_EQ(log, (CallLog{"o down 10,20"}));

  /* a container holding the capture itself keeps the events */
  log.clear();
  panel.SetCapture();
  EXPECT_FALSE(panel.OnMouseDown({60, 60}));
  EXPECT_TRUE(log.empty());
}

TEST(ContainerWindow, ChildAtPrefersTheEarlierChild)
{
  CallLog log;
  TestTopWindow top(log);
  RecordingWindow first("1", log), second("2", log), hidden("h", log);
  WindowStyle hidden_style;
  hidden_style.Hide();
  hidden.Create(&top, {0, 0, 300, 300}, hidden_style);
  first.Create(&top, {0, 0, 100, 100});
  second.Create(&top, {50, 50, 150, 150});

  EXPECT_EQ(top.ChildAt({75, 75}), &first);
  EXPECT_EQ(top.ChildAt({120, 120}), &second);
  EXPECT_EQ(top.ChildAt({100, 100}), &second);  // right/bottom exclusive
  EXPECT_EQ(top.ChildAt({200, 200}), nullptr);

  second.BringToTop();
  EXPECT_EQ(top.ChildAt({75, 75}), &second);
  second.BringToBottom();
  EXPECT_EQ(top.ChildAt({75, 75}), &first);
}

TEST(ContainerWindow, OpaqueFullSizeChildHidesWhatIsBehind)
{
  CallLog log;
  TestTopWindow top(log);
  RecordingContainer root;
  root.Create(&top, {0, 0, 200, 100});
  RecordingWindow bottom("bottom", log), cover("cover", log),
    small("small", log), hidden("hidden", log);
  cover.Create(&root, {-5, 0, 200, 100});  // larger than the canvas
  small.Create(&root, {10, 10, 20, 20});
  bottom.Create(&root, {0, 0, 50, 50});
  WindowStyle hidden_style;
  hidden_style.Hide();
  hidden.Create(&root, {0, 0, 200, 100}, hidden_style);
  small.BringToTop();

  Canvas canvas(PixelSize{200, 100});
  log.clear();
  root.OnPaint(canvas);
  /* bottom to top, from the covering child on */
  EXPECT_EQ(log, (CallLog{"cover paint", "small paint"}));

  /* a transparent cover hides nothing */
  class GlassCover : public RecordingWindow {
  public:
    GlassCover(std::string n, CallLog &l) :RecordingWindow(std::move(n), l) {
      SetTransparent();
    }
  } glass("glass", log);
  cover.Hide();
  glass.Create(&root, {0, 0, 200, 100});
  glass.BringToTop();
  log.clear();
  root.OnPaint(canvas);
  EXPECT_EQ(log, (CallLog{"bottom paint", "small paint", "glass paint"}));
}

TEST(ContainerWindow, FocusNavigation)
{
  CallLog log;
  TestTopWindow top(log);
  RecordingContainer form;
  WindowStyle parent_style;
  parent_style.ControlParent();
  form.Create(&top, {0, 0, 300, 300}, parent_style);

  WindowStyle tab;
  tab.TabStop();
  RecordingWindow a("a", log), label("label", log), b("b", log),
    disabled("disabled", log), hidden("hidden", log), c("c", log),
    d("d", log);
  RecordingContainer group, hidden_group;

  a.Create(&form, {0, 0, 10, 10}, tab);
  label.Create(&form, {0, 10, 10, 20});  // no tab stop
  group.Create(&form, {0, 20, 100, 100}, parent_style);
  b.Create(&group, {0, 0, 10, 10}, tab);
  WindowStyle disabled_style = tab;
  disabled_style.Disable();
  disabled.Create(&group, {0, 10, 10, 20}, disabled_style);
  WindowStyle hidden_style = tab;
  hidden_style.Hide();
  hidden.Create(&group, {0, 20, 10, 30}, hidden_style);
  WindowStyle hidden_parent = parent_style;
  hidden_parent.Hide();
  hidden_group.Create(&form, {0, 100, 100, 200}, hidden_parent);
  d.Create(&hidden_group, {0, 0, 10, 10}, tab);
  c.Create(&form, {0, 200, 10, 210}, tab);

  /* nothing focused: the first */
  ASSERT_TRUE(form.FocusNextControl());
  EXPECT_TRUE(a.HasFocus());

  const Window *forward[] = {&b, &c, &a, &b};
  for (const Window *expected : forward) {
    ASSERT_TRUE(form.FocusNextControl());
    EXPECT_EQ(top.GetFocusedWindow(), expected);
  }

  const Window *backward[] = {&a, &c, &b};
  for (const Window *expected : backward) {
    ASSERT_TRUE(form.FocusPreviousControl());
    EXPECT_EQ(top.GetFocusedWindow(), expected);
  }

  EXPECT_TRUE(form.FocusLastControl());
  EXPECT_EQ(top.GetFocusedWindow(), &c);
  EXPECT_TRUE(form.FocusFirstControl());
  EXPECT_EQ(top.GetFocusedWindow(), &a);

  /* nothing to focus: false, and the focus stays where it was */
  RecordingContainer empty;
  empty.Create(&top, {0, 0, 10, 10});
  RecordingWindow plain("plain", log);
  plain.Create(&empty, {0, 0, 5, 5});
  EXPECT_FALSE(empty.FocusNextControl());
  EXPECT_FALSE(empty.FocusPreviousControl());
  EXPECT_EQ(top.GetFocusedWindow(), &a);
}

TEST(SolidContainerWindow, GradientBands)
{
  const Color top(0, 255, 0), bottom(63, 126, 255);
  const PixelRect rc{0, 10, 40, 138};  // 128 rows

  const GradientBand first = GetGradientBand(rc, top, bottom, 0);
  EXPECT_EQ(first.rect, (PixelRect{0, 10, 40, 12}));
  EXPECT_EQ(first.color, top);

  const GradientBand middle = GetGradientBand(rc, top, bottom, 32);
  EXPECT_EQ(middle.rect, (PixelRect{0, 74, 40, 76}));
  /* integer steps: 63·32/63, 255 − 129·32/63 (toward zero), 255·32/63 */
  EXPECT_EQ(middle.color, Color(32, 255 - 65, 129));

  const GradientBand last = GetGradientBand(rc, top, bottom, 63);
  EXPECT_EQ(last.rect, (PixelRect{0, 136, 40, 138}));
  EXPECT_EQ(last.color, bottom);

  /* fewer rows than bands: some bands are empty, none overlap */
  const PixelRect thin{0, 0, 10, 10};
  int next_top = 0;
  for (unsigned n = 0; n < GRADIENT_BANDS; ++n) {
    const GradientBand band = GetGradientBand(thin, top, bottom, n);
    EXPECT_EQ(band.rect.top, next_top);
    next_top = band.rect.bottom;
  }
  EXPECT_EQ(next_top, 10);
}

TEST(SolidContainerWindow, EmptyGradientStillPaintsChildren)
{
  CallLog log;
  TestTopWindow top(log);
  SolidContainerWindow panel;
  panel.Create(&top, {0, 0, 100, 0});
  panel.SetBackgroundGradient(COLOR_BLACK, COLOR_WHITE);
  RecordingWindow child("c", log);
  child.Create(&panel, {0, 0, 10, 10});

  Canvas canvas(PixelSize{100, 0});
  panel.OnPaint(canvas);  // no GL here: nothing may be drawn
  EXPECT_EQ(log, (CallLog{"c resize 10x10", "c paint"}));
}
