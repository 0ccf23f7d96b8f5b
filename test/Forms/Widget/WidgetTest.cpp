#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Widget/ManagedWidget.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Toolkit/Controls/ButtonRenderer.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Log = std::vector<std::string>;

TEST(WidgetTwoWidgets, SplitTable)
{
  const struct {
    int a, b;
    unsigned m1, m2, max2;
    int expected;
  } cases[] = {
    /* a zero minimum splits in the middle */
    {0, 100, 0, 20, 40, 50},
    {0, 100, 30, 0, 40, 50},
    {10, 111, 0, 0, 0, 60},
    /* room for the first's minimum and the second's maximum */
    {0, 100, 30, 20, 40, 60},
    {10, 110, 30, 20, 40, 70},
    /* not even both minima: half, but no more than the first's minimum */
    {0, 45, 30, 20, 40, 22},
    {0, 40, 10, 35, 40, 10},
    /* both minima fit, not the second's maximum */
    {0, 55, 30, 20, 40, 35},
  };

  for (const auto &c : cases)
    EXPECT_EQ(CalculateTwoWidgetsSplit(c.a, c.b, c.m1, c.m2, c.max2),
              c.expected)
      << c.a << ".." << c.b << " m1=" << c.m1 << " m2=" << c.m2
      << " M2=" << c.max2;
}

TEST(WidgetTwoWidgets, ShowAndSizes)
{
  Log log1, log2;
  auto first = std::make_unique<RecordingWidget>(log1, PixelSize{50, 30},
                                                 PixelSize{300, 90});
  auto second = std::make_unique<RecordingWidget>(log2, PixelSize{80, 20},
                                                  PixelSize{200, 40});
  RecordingWidget &a = *first, &b = *second;

  {
    TwoWidgets vertical(std::move(first), std::move(second), true);
    EXPECT_EQ(vertical.GetMinimumSize(), (PixelSize{80, 50}));
    EXPECT_EQ(vertical.GetMaximumSize(), (PixelSize{300, 130}));

    vertical.Show({0, 0, 200, 100});
    EXPECT_EQ(a.shown, (PixelRect{0, 0, 200, 60}));
    EXPECT_EQ(b.shown, (PixelRect{0, 60, 200, 100}));

    vertical.Move({0, 10, 200, 55});
    EXPECT_EQ(a.shown, (PixelRect{0, 10, 200, 32}));
    EXPECT_EQ(b.shown, (PixelRect{0, 32, 200, 55}));

    /* Save stops at the first refusal */
    a.save_result = false;
    bool changed = false;
    EXPECT_FALSE(vertical.Save(changed));
    EXPECT_EQ(log2.end(), std::find(log2.begin(), log2.end(), "save"));
  }

  Log log3, log4;
  TwoWidgets horizontal(
    std::make_unique<RecordingWidget>(log3, PixelSize{50, 30},
                                      PixelSize{300, 90}),
    std::make_unique<RecordingWidget>(log4, PixelSize{80, 20},
                                      PixelSize{200, 40}),
    false);
  EXPECT_EQ(horizontal.GetMinimumSize(), (PixelSize{130, 30}));
  EXPECT_EQ(horizontal.GetMaximumSize(), (PixelSize{500, 90}));
  const auto [l, r] = horizontal.CalculateLayout({0, 0, 400, 50});
  EXPECT_EQ(l, (PixelRect{0, 0, 200, 50}));
  EXPECT_EQ(r, (PixelRect{200, 0, 400, 50}));
}

TEST(WidgetManaged, LifecycleOrder)
{
  UiTest::Driver ui;
  Log log;
  ManagedWidget managed(ui.GetMainWindow(), {0, 0, 100, 50});
  auto w = std::make_unique<RecordingWidget>(log);
  RecordingWidget &widget = *w;
  managed.Set(std::move(w));

  /* Save and keys before the widget is prepared */
  bool changed = false;
  EXPECT_TRUE(managed.Save(changed));
  widget.handled_key = 42;
  EXPECT_FALSE(managed.KeyPress(42));
  EXPECT_TRUE(log.empty());

  /* Show from NONE does all three; again, nothing */
  managed.Show();
  EXPECT_EQ(log, (Log{"initialise", "prepare", "show"}));
  EXPECT_TRUE(managed.IsVisible());
  EXPECT_TRUE(managed.KeyPress(42));
  managed.Show();
  EXPECT_EQ(log.size(), 3u);

  managed.Move({0, 0, 80, 40});
  EXPECT_EQ(widget.shown, (PixelRect{0, 0, 80, 40}));

  managed.Hide();
  managed.Hide();
  EXPECT_EQ(log, (Log{"initialise", "prepare", "show", "canleave", "hide"}));
  EXPECT_EQ(managed.GetState(), ManagedWidget::State::PREPARED);

  /* shown again without a second initialisation */
  managed.Show();
  log.clear();

  /* unprepare of a visible widget hides it first */
  managed.Unprepare();
  EXPECT_EQ(log, (Log{"canleave", "hide", "unprepare"}));
  EXPECT_EQ(managed.GetState(), ManagedWidget::State::INITIALISED);

  log.clear();
  managed.Show();
  EXPECT_EQ(log, (Log{"prepare", "show"}));

  /* Steal hands the widget back unprepared */
  log.clear();
  auto back = managed.Steal();
  EXPECT_EQ(back.get(), &widget);
  EXPECT_EQ(log, (Log{"canleave", "hide", "unprepare"}));
  EXPECT_FALSE(managed.IsDefined());
}

TEST(WidgetAction, RunsAndRefusesTheSelection)
{
  unsigned runs = 0;
  ActionWidget action([&runs]{ ++runs; });
  Widget &w = action;
  EXPECT_FALSE(w.Activate());
  EXPECT_EQ(runs, 1u);
  w.Reactivate();
  EXPECT_EQ(runs, 2u);
}

TEST(WidgetWindow, SolidTextAndCreate)
{
  UiTest::Driver ui;
  ContainerWindow &parent = ui.GetMainWindow();

  /* a solid widget moved while hidden leaves its inner widget alone */
  Log log;
  auto inner = std::make_unique<RecordingWidget>(log);
  RecordingWidget &recorded = *inner;
  SolidWidget solid(std::move(inner));
  solid.Initialise(parent, {10, 10, 110, 60});
  solid.Prepare(parent, {10, 10, 110, 60});
  solid.Show({10, 10, 110, 60});
  EXPECT_EQ(recorded.shown, (PixelRect{0, 0, 100, 50}));
  EXPECT_EQ(solid.GetWindow().GetPosition(), (PixelRect{10, 10, 110, 60}));
  solid.Hide();
  solid.Move({0, 0, 300, 200});
  EXPECT_EQ(recorded.shown, (PixelRect{0, 0, 100, 50}));
  EXPECT_EQ(solid.GetWindow().GetPosition(), (PixelRect{0, 0, 300, 200}));
  solid.Show({0, 0, 300, 200});
  EXPECT_EQ(recorded.shown, (PixelRect{0, 0, 300, 200}));
  solid.Hide();
  solid.Unprepare();

  /* a text widget grows with its wrapped text */
  TextWidget text;
  text.Initialise(parent, {0, 0, 120, 40});
  text.Prepare(parent, {0, 0, 120, 40});
  const unsigned line = ui.GetLook().text_font.GetHeight();
  EXPECT_EQ(text.GetMinimumSize().height, line + 2 * Layout::text_padding);
  text.SetText("short");
  EXPECT_EQ(text.GetMaximumSize(), text.GetMinimumSize());
  text.SetText("a long text that has to wrap over several lines in a narrow "
               "frame of one hundred and twenty pixels");
  EXPECT_GE(text.GetMaximumSize().height, 3 * line);

  /* an empty creation function is an error of the caller */
  CreateWindowWidget empty({});
  EXPECT_THROW(empty.Prepare(parent, {0, 0, 10, 10}), std::bad_function_call);

  CreateWindowWidget made([](ContainerWindow &p, const PixelRect &rc,
                             WindowStyle style) {
    EXPECT_FALSE(style.visible);
    auto frame = std::make_unique<PanelControl>(p, rc, style);
    return frame;
  });
  made.Prepare(parent, {0, 0, 20, 20});
  EXPECT_FALSE(made.GetWindow().IsVisible());
  made.Show({5, 5, 25, 25});
  EXPECT_TRUE(made.GetWindow().IsVisible());
}

TEST(WidgetLimits, MissingWindowOrRendererStops)
{
  EXPECT_DEATH({
    WindowWidget w;
    w.Show({0, 0, 10, 10});
  }, "without a window");

  EXPECT_DEATH({
    ButtonWidget b(std::unique_ptr<ButtonRenderer>{}, {});
    (void)b.GetMinimumSize();
  }, "without a renderer");
}
