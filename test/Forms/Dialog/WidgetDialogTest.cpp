#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

using Log = std::vector<std::string>;
using Widths = std::vector<unsigned>;

TEST(FormsAutoSize, ButtonsLeftOrBottom)
{
  const LayoutValues layout(20, 30);
  const struct {
    PixelRect area;
    PixelSize min, max;
    bool left;
  } cases[] = {
    /* landscape, the widget needs nearly all the height */
    {{0, 0, 480, 272}, {400, 250}, {400, 250}, true},
    {{0, 0, 800, 480}, {300, 460}, {300, 470}, true},
    /* landscape with room for a button row */
    {{0, 0, 800, 480}, {300, 200}, {300, 300}, false},
    /* portrait: left only when even the minimum leaves no row */
    {{0, 0, 272, 480}, {200, 250}, {250, 460}, false},
    {{0, 0, 272, 480}, {200, 450}, {250, 460}, true},
  };

  for (const auto &c : cases) {
    const auto l = CalculateAutoSize(c.area, c.min, c.max, 20,
                                     Widths{60, 60});
    EXPECT_EQ(l.left, c.left) << c.area.GetWidth() << "x"
                              << c.area.GetHeight() << " " << c.min.height;

    /* centred in the area, never larger than it */
    EXPECT_LE(l.form.GetWidth(), c.area.GetWidth());
    EXPECT_LE(l.form.GetHeight(), c.area.GetHeight());
    EXPECT_EQ(l.form.left - c.area.left,
              (c.area.GetWidth() - l.form.GetWidth()) / 2);
    EXPECT_EQ(l.form.top - c.area.top,
              (c.area.GetHeight() - l.form.GetHeight()) / 2);
  }

  /* a small widget at the bottom: as wide as the widget, as high as the
     widget, its title and one row of buttons */
  const auto l = CalculateAutoSize({0, 0, 640, 480}, {100, 40}, {200, 80},
                                   20, Widths{60, 60});
  EXPECT_FALSE(l.left);
  EXPECT_EQ(l.form.GetSize(), (PixelSize{202, 20 + 80 + 2 + 30}));

  /* a tall widget without buttons: the form still fits the widget */
  const auto tall = CalculateAutoSize({0, 0, 480, 272}, {100, 250},
                                      {150, 250}, 20, Widths{});
  EXPECT_TRUE(tall.left);
  EXPECT_EQ(tall.form.GetWidth(), 152);
}

namespace {

struct DialogRun {
  Log log;
  RecordingWidget *widget;
  WidgetDialog dialog;

  DialogRun(UiTest::Driver &ui, PixelSize min, PixelSize max)
    :dialog(WidgetDialog::Auto{}, ui.GetMainWindow(), ui.GetLook(), "Dialog")
  {
    auto w = std::make_unique<RecordingWidget>(log, min, max);
    widget = w.get();
    dialog.AddButton("OK", 2);
    dialog.AddButton("Cancel", 3);
    dialog.SetWidget(std::move(w));
  }

  Button &Ok() { return dialog.GetButtonPanel().GetButton(0); }
  Button &Cancel() { return dialog.GetButtonPanel().GetButton(1); }
};

} // namespace

TEST(FormsWidgetDialog, PortraitAndLandscapeLayout)
{
  const LayoutValues layout(20, 30);
  const struct {
    PixelSize screen, min, max;
    bool left;
  } cases[] = {
    {{480, 272}, {400, 250}, {400, 250}, true},
    {{272, 480}, {200, 150}, {250, 200}, false},
    {{800, 480}, {300, 100}, {400, 200}, false},
  };

  for (const auto &c : cases) {
    UiTest::Options options;
    options.size = c.screen;
    UiTest::Driver ui(options);
    DialogRun run(ui, c.min, c.max);

    ui.Then([&]{
      const PixelRect ok = run.Ok().GetPosition();
      const PixelRect cancel = run.Cancel().GetPosition();
      const PixelRect w = run.widget->shown;
      EXPECT_TRUE(run.widget->visible);
      if (c.left) {
        EXPECT_EQ(ok.left, 0);
        EXPECT_EQ(cancel.top, ok.bottom);
        EXPECT_EQ(w.left, ok.right);
      } else {
        EXPECT_EQ(ok.top, cancel.top);
        EXPECT_EQ(cancel.left, ok.right);
        EXPECT_LE(w.bottom, ok.top);
      }
      /* the form lies inside the screen */
      const PixelRect form = run.dialog.GetPosition();
      EXPECT_GE(form.left, 0);
      EXPECT_GE(form.top, 0);
      EXPECT_LE(form.right, int(c.screen.width));
      EXPECT_LE(form.bottom, int(c.screen.height));
    });
    ui.Key(SDLK_ESCAPE);
    EXPECT_EQ(ui.RunModal([&]{ return run.dialog.ShowModal(); }), 3)
      << c.screen.width << "x" << c.screen.height;
    EXPECT_FALSE(run.widget->visible);
  }
}

TEST(FormsWidgetDialog, SaveFailureKeepsTheDialogOpen)
{
  UiTest::Driver ui;
  DialogRun run(ui, {100, 50}, {200, 100});
  run.widget->save_result = false;

  ui.ClickOn(run.Ok());
  ui.Then([&]{
    EXPECT_EQ(run.dialog.GetModalResult(), 0);
    EXPECT_TRUE(ui.GetMainWindow().HasDialog());
  });
  ui.ClickOn(run.Cancel());
  EXPECT_EQ(ui.RunModal([&]{ return run.dialog.ShowModal(); }), 3);
  EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "save"), 1);

  /* accepted now: OK saves and ends with 2 */
  run.widget->save_result = true;
  run.widget->save_changes = true;
  ui.ClickOn(run.Ok());
  EXPECT_EQ(ui.RunModal([&]{ return run.dialog.ShowModal(); }), 2);
  EXPECT_TRUE(run.dialog.GetChanged());
}

TEST(FormsWidgetDialog, KeysReachTheWidgetFirst)
{
  UiTest::Driver ui;
  DialogRun run(ui, {100, 50}, {200, 100});
  run.dialog.AddButtonKey('c');

  /* the widget takes Escape: the dialog stays; the shortcut cancels */
  run.widget->handled_key = SDLK_ESCAPE;
  ui.Key(SDLK_ESCAPE);
  ui.Then([&]{ EXPECT_EQ(run.dialog.GetModalResult(), 0); });
  ui.Key('c');
  EXPECT_EQ(ui.RunModal([&]{ return run.dialog.ShowModal(); }), 3);
}

TEST(FormsWidgetDialog, OkCancelHelperKeepsTheWidget)
{
  UiTest::Driver ui;
  const struct {
    bool ok, changes, expected;
  } cases[] = {
    {true, true, true},
    {true, false, false},
    {false, true, false},
  };

  for (const auto &c : cases) {
    Log log;
    RecordingWidget widget(log, {100, 50}, {200, 100});
    widget.save_changes = c.changes;

    ui.Then([&]{
      auto *form = dynamic_cast<WidgetDialog *>(
        ui.GetMainWindow().GetTopDialog());
      ASSERT_NE(form, nullptr);
      ui.ClickOn(form->GetButtonPanel().GetButton(c.ok ? 0 : 1));
    });

    EXPECT_EQ(ui.RunModal([&]{
      return ShowOkCancelWidgetDialog(ui.GetMainWindow(), ui.GetLook(),
                                      "Settings", widget) ? 1 : 0;
    }), c.expected ? 1 : 0);

    /* the widget is still ours, unprepared */
    EXPECT_EQ(log.back(), "unprepare");
    EXPECT_FALSE(widget.visible);
  }
}

TEST(FormsWidgetDialog, FullDialogFillsTheArea)
{
  UiTest::Driver ui;
  UI::SingleWindow &main = ui.GetMainWindow();
  Log log;
  WidgetDialog dialog(WidgetDialog::Full{}, main, ui.GetLook(), "Full",
                      std::make_unique<RecordingWidget>(log));
  dialog.AddButton("Close", 2);

  ui.Then([&]{
    EXPECT_EQ(dialog.GetPosition(), main.GetClientRect());
    EXPECT_TRUE(dialog.IsMaximised());
    /* a reserved strip at the bottom shrinks the area: the dialog follows */
    main.SetBottomWindow(nullptr, 0);
    dialog.ReinitialiseLayout({0, 0, 640, 400});
    EXPECT_EQ(dialog.GetPosition(), (PixelRect{0, 0, 640, 400}));
  });
  ui.Key(SDLK_RETURN);
  EXPECT_EQ(ui.RunModal([&]{ return dialog.ShowModal(); }), 2);
}

TEST(FormsWidgetDialog, TypedDialogAndExplicitRectangle)
{
  UiTest::Driver ui;
  Log log;
  TWidgetDialog<RecordingWidget> dialog(ui.GetMainWindow(), ui.GetLook(),
                                        PixelRect{40, 30, 440, 330}, "Typed",
                                        nullptr);
  RecordingWidget &w = dialog.CreateWidget(log, PixelSize{10, 10},
                                           PixelSize{20, 20});
  EXPECT_EQ(&dialog.GetWidget(), &w);
  dialog.AddButton("OK", 2);

  ui.Then([&]{
    /* the explicit rectangle is kept; the widget gets the rest of the
       client area beside the button column */
    EXPECT_EQ(dialog.GetPosition(), (PixelRect{40, 30, 440, 330}));
    EXPECT_TRUE(w.visible);
    EXPECT_GT(w.shown.GetWidth(), 300);
  });
  w.save_changes = true;
  ui.Key(SDLK_RETURN);
  EXPECT_EQ(ui.RunModal([&]{ return dialog.ShowModal(); }), 2);
  EXPECT_TRUE(dialog.GetChanged());
}
