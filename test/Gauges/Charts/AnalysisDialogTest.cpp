#include "Gauges/Charts/AnalysisDialog.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <vector>

namespace {

/* the dialog without charts (no look): pages, captions, buttons */
class AnalysisDialogTest : public ::testing::Test {
protected:
  UiTest::Driver ui;
  AnalysisSources sources;
  std::vector<AnalysisDetails> opened;
  unsigned reads = 0;
  unsigned saved_page = GetCurrentAnalysisPage();

  void SetUp() override {
    sources.open_details = [this](AnalysisDetails d) { opened.push_back(d); };
    sources.read = [this](AnalysisSnapshot &) { ++reads; };
  }

  void TearDown() override { SetCurrentAnalysisPage(saved_page); }

  /** Runs the dialog at @p page with @p steps queued on its widget. */
  void Run(unsigned page,
           const std::function<void(AnalysisWidget &, WidgetDialog &)> &steps) {
    TWidgetDialog<AnalysisWidget> dialog(WidgetDialog::Full{},
                                         ui.GetMainWindow(), ui.GetLook(),
                                         "Analysis");
    SetCurrentAnalysisPage(page);
    AnalysisWidget &w = dialog.CreateWidget(ui.GetLook(), sources, &dialog);
    /* queued once the dialog is laid out: clicks aim at the centres
       the windows have then */
    ui.Then([&]{
      steps(w, dialog);
      ui.ClickOn(w.GetCloseButton());
    });
    EXPECT_NE(ui.RunModal([&]{ return dialog.ShowModal(); }),
              UiTest::Driver::TIMEOUT_RESULT);
  }
};

} // namespace

TEST_F(AnalysisDialogTest, PagesWrapWithButtonsAndKeys)
{
  Run(2, [&](AnalysisWidget &w, WidgetDialog &dialog) {
    ui.Then([&]{
      EXPECT_EQ(w.GetPage(), 2u);
      EXPECT_EQ(dialog.GetCaption(), "Analysis: Thermal Band");
      EXPECT_FALSE(w.GetDetailsButton().IsVisible());
      EXPECT_GE(reads, 1u);
    });
    ui.Key(SDLK_RIGHT);
    ui.Then([&]{
      EXPECT_EQ(w.GetPage(), 3u);
      EXPECT_TRUE(w.GetNextButton().HasFocus());
    });
    for (unsigned i = 0; i < 8; ++i)
      ui.ClickOn(w.GetNextButton());
    ui.Then([&]{
      EXPECT_EQ(w.GetPage(), 11u);
      EXPECT_EQ(dialog.GetCaption(), "Analysis: Airspace");
      EXPECT_TRUE(w.GetDetailsButton().IsVisible());
    });
    ui.ClickOn(w.GetNextButton());
    ui.Then([&]{ EXPECT_EQ(w.GetPage(), 0u); });
    ui.Key(SDLK_LEFT);
    ui.Then([&]{
      EXPECT_EQ(w.GetPage(), 11u);
      EXPECT_TRUE(w.GetPreviousButton().HasFocus());
    });
    ui.Then([&]{
      w.OnGesture("L");
      EXPECT_EQ(w.GetPage(), 0u);
      w.OnGesture("R");
      EXPECT_EQ(w.GetPage(), 11u);
      w.OnGesture("U");
      EXPECT_EQ(w.GetPage(), 11u);
    });
  });
  /* the page outlives the dialog */
  EXPECT_EQ(GetCurrentAnalysisPage(), 11u);
}

TEST_F(AnalysisDialogTest, DetailsOpenThePagesDialogs)
{
  Run(4, [&](AnalysisWidget &w, WidgetDialog &) {
    ui.Then([&]{ EXPECT_TRUE(w.GetDetailsButton().IsVisible()); });
    ui.ClickOn(w.GetDetailsButton());
    ui.ClickOn(w.GetNextButton());
    ui.ClickOn(w.GetDetailsButton());
    ui.Then([&]{ EXPECT_EQ(w.GetPage(), 5u); });
  });
  EXPECT_EQ(opened, (std::vector<AnalysisDetails>{
    AnalysisDetails::TASK_STATUS, AnalysisDetails::WIND_SETTINGS}));

  /* the marker keeps the page last shown */
  Run(ANALYSIS_PAGE_COUNT, [&](AnalysisWidget &w, WidgetDialog &dialog) {
    ui.Then([&]{
      EXPECT_EQ(w.GetPage(), 5u);
      EXPECT_EQ(dialog.GetCaption(), "Analysis: Wind at Altitude");
    });
  });
}

TEST(AnalysisChartSwipe, StrokesAndThreshold)
{
  EXPECT_EQ(ChartSwipe({100, 100}, {160, 110}, 20), "R");
  EXPECT_EQ(ChartSwipe({100, 100}, {40, 90}, 20), "L");
  EXPECT_EQ(ChartSwipe({100, 100}, {110, 40}, 20), "U");
  EXPECT_EQ(ChartSwipe({100, 100}, {115, 110}, 20), "");
}

TEST_F(AnalysisDialogTest, SwipesOnTheChartTurnThePages)
{
  Run(5, [&](AnalysisWidget &w, WidgetDialog &) {
    /* a swipe to the right goes back, one to the left forward */
    const PixelPoint c = ui.CentreOf(w.GetChart());
    ui.MouseDown(c);
    ui.MouseMove({c.x + 30, c.y});
    ui.MouseUp({c.x + 60, c.y});
    ui.Then([&]{ EXPECT_EQ(w.GetPage(), 4u); });
    ui.MouseDown(c);
    ui.MouseUp({c.x - 60, c.y + 5});
    ui.MouseDown(c);
    ui.MouseUp({c.x - 60, c.y});
    ui.Then([&]{ EXPECT_EQ(w.GetPage(), 6u); });
    /* a tap turns nothing */
    ui.ClickOn(w.GetChart());
    ui.Then([&]{ EXPECT_EQ(w.GetPage(), 6u); });
  });
}
