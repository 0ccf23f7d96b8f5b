#include "Forms/Form/Form.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

TEST(FormsLayout, TitleAndClientTable)
{
  const struct {
    PixelRect rc;
    bool maximised;
    unsigned title;
    PixelRect expected_title, expected_client;
  } cases[] = {
    /* no caption: the client area starts at the top border */
    {{0, 0, 200, 100}, false, 0, {1, 1, 199, 1}, {1, 1, 199, 99}},
    {{0, 0, 200, 100}, false, 20, {1, 1, 199, 21}, {1, 21, 199, 99}},
    /* maximised: no border */
    {{0, 0, 200, 100}, true, 20, {0, 0, 200, 20}, {0, 20, 200, 100}},
    /* a form too small for its title keeps one client row */
    {{0, 0, 50, 10}, true, 20, {0, 0, 50, 20}, {0, 20, 50, 21}},
  };

  for (const auto &c : cases) {
    const FormLayout l = CalculateFormLayout(c.rc, c.maximised, c.title);
    EXPECT_EQ(l.title, c.expected_title) << c.title << " " << c.maximised;
    EXPECT_EQ(l.client, c.expected_client) << c.title << " " << c.maximised;
  }
}

TEST(FormsLayout, FitIntoAreaTable)
{
  const struct {
    PixelRect current;
    PixelSize natural;
    PixelRect area, expected;
  } cases[] = {
    /* fits: stays where it is */
    {{50, 40, 250, 140}, {200, 100}, {0, 0, 640, 480}, {50, 40, 250, 140}},
    /* larger than a shrunken area: made smaller, moved inside */
    {{50, 40, 450, 340}, {400, 300}, {0, 0, 320, 240}, {0, 0, 320, 240}},
    /* off the right and bottom edges: clamped back */
    {{600, 450, 700, 500}, {100, 50}, {0, 0, 640, 480}, {540, 430, 640, 480}},
    /* left of a shifted area */
    {{0, 0, 100, 50}, {100, 50}, {20, 10, 300, 200}, {20, 10, 120, 60}},
    /* a smaller current size grows back to the natural size */
    {{10, 10, 110, 60}, {200, 100}, {0, 0, 640, 480}, {10, 10, 210, 110}},
  };

  for (const auto &c : cases)
    EXPECT_EQ(FitFormIntoArea(c.current, c.natural, c.area), c.expected);
}

namespace {

/** A form with three buttons in its client area. */
struct ButtonForm {
  WndForm form;
  std::vector<std::unique_ptr<Button>> buttons;

  ButtonForm(UiTest::Driver &ui, const PixelRect &rc,
             const char *caption = "Form")
    :form(ui.GetMainWindow(), ui.GetLook(), rc, caption)
  {
    WindowStyle style;
    style.TabStop();
    for (int i = 0; i < 3; ++i)
      buttons.push_back(std::make_unique<Button>(
        form.GetClientAreaWindow(), ui.GetLook().button, "B",
        PixelRect{10 + 60 * i, 10, 60 + 60 * i, 40}, style,
        form.MakeModalResultCallback(10 + i)));
  }

  int FocusedIndex() const {
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i]->HasFocus())
        return int(i);
    return -1;
  }
};

} // namespace

TEST(FormsModal, EscapeAndButtonResults)
{
  UiTest::Driver ui;
  ButtonForm f(ui, {100, 100, 400, 300});

  ui.Key(SDLK_ESCAPE);
  EXPECT_EQ(ui.RunModal([&]{ return f.form.ShowModal(); }), 3);
  EXPECT_FALSE(ui.GetMainWindow().HasDialog());

  /* the same form again: a click on the third button */
  ui.ClickOn(*f.buttons[2]);
  EXPECT_EQ(ui.RunModal([&]{ return f.form.ShowModal(); }), 12);

  /* Return on the focused (first) button */
  ui.Key(SDLK_RETURN);
  EXPECT_EQ(ui.RunModal([&]{ return f.form.ShowModal(); }), 10);
  EXPECT_FALSE(ui.TimedOut());
}

TEST(FormsModal, TabAndArrowFocus)
{
  UiTest::Driver ui;
  ButtonForm f(ui, {100, 100, 400, 300});
  std::vector<int> focus;
  const auto note = [&]{ focus.push_back(f.FocusedIndex()); };

  ui.Then(note);                      /* first control */
  ui.Key(SDLK_TAB);
  ui.Then(note);                      /* 1 */
  ui.Key(SDLK_TAB);
  ui.Key(SDLK_TAB);
  ui.Then(note);                      /* wrapped to 0 */
  ui.Key(SDLK_TAB, KMOD_LSHIFT);
  ui.Then(note);                      /* back, wrapped to 2 */
  ui.Key(SDLK_TAB, KMOD_RSHIFT);
  ui.Then(note);                      /* 1 */
  ui.Key(SDLK_UP);
  ui.Then(note);                      /* 0 */
  ui.Key(SDLK_DOWN);
  ui.Then(note);                      /* 1 */
  ui.Key(SDLK_ESCAPE);

  EXPECT_EQ(ui.RunModal([&]{ return f.form.ShowModal(); }), 3);
  EXPECT_EQ(focus, (std::vector<int>{0, 1, 0, 2, 1, 0, 1}));
}

TEST(FormsModal, TouchGuard)
{
  UiTest::Options options;
  options.touch = true;
  UiTest::Driver ui(options);
  ButtonForm f(ui, {100, 100, 400, 300});

  /* a tap and a key within 200 ms of the opening are dropped */
  ui.ClickOn(*f.buttons[1], true);
  ui.Key(SDLK_ESCAPE);
  ui.Advance(150ms);
  ui.ClickOn(*f.buttons[1], true);
  ui.Then([&]{ EXPECT_EQ(f.form.GetModalResult(), 0); });
  ui.Advance(60ms);
  ui.ClickOn(*f.buttons[2], true);

  EXPECT_EQ(ui.RunModal([&]{ return f.form.ShowModal(); }), 12);

  /* without touch mode the first tap counts at once */
  ui.SetTouchMode(false);
  ui.ClickOn(*f.buttons[1]);
  EXPECT_EQ(ui.RunModal([&]{ return f.form.ShowModal(); }), 11);
}

TEST(FormsModal, ClickOutsideDoesNothing)
{
  UiTest::Driver ui;
  UI::SingleWindow &main = ui.GetMainWindow();

  /* a button of the main window, outside the form */
  unsigned outside_clicks = 0;
  WindowStyle style;
  style.TabStop();
  Button behind(main, ui.GetLook().button, "behind", {0, 0, 80, 40}, style,
                [&]{ ++outside_clicks; });

  ButtonForm f(ui, {200, 200, 500, 400});
  ui.Click({20, 20});
  ui.Click({600, 450});
  ui.Then([&]{
    EXPECT_EQ(f.form.GetModalResult(), 0);
    EXPECT_TRUE(main.HasDialog());
  });
  ui.Key(SDLK_ESCAPE);

  EXPECT_EQ(ui.RunModal([&]{ return f.form.ShowModal(); }), 3);
  EXPECT_EQ(outside_clicks, 0u);
}

TEST(FormsModal, NestedDialogReturnsToParent)
{
  UiTest::Driver ui;
  ButtonForm parent(ui, {50, 50, 450, 350}, "Parent");
  ButtonForm child(ui, {100, 100, 400, 300}, "Child");
  std::vector<std::string> order;

  parent.buttons[0]->SetCallback([&]{
    order.push_back("open child");
    const int r = child.form.ShowModal();
    order.push_back("child " + std::to_string(r));
  });

  ui.ClickOn(*parent.buttons[0]);
  ui.Then([&]{
    EXPECT_EQ(ui.GetMainWindow().GetTopDialog(), &child.form);
  });
  ui.Key(SDLK_ESCAPE);                /* the child's */
  ui.Then([&]{
    order.push_back("parent loop");
    EXPECT_EQ(ui.GetMainWindow().GetTopDialog(), &parent.form);
  });
  ui.ClickOn(*parent.buttons[1]);

  EXPECT_EQ(ui.RunModal([&]{ return parent.form.ShowModal(); }), 11);
  EXPECT_EQ(order, (std::vector<std::string>{"open child", "child 3",
                                             "parent loop"}));
}

TEST(FormsModal, MaximisedAndShrunkenForms)
{
  UiTest::Driver ui;
  UI::SingleWindow &main = ui.GetMainWindow();

  /* as large as the dialog area: maximised, follows the area */
  WndForm full(main, ui.GetLook(), main.GetClientRect(), "Full");
  EXPECT_TRUE(full.IsMaximised());
  full.ReinitialiseLayout({0, 0, 800, 400});
  EXPECT_EQ(full.GetPosition(), (PixelRect{0, 0, 800, 400}));
  EXPECT_TRUE(full.IsMaximised());

  /* a smaller form shrinks into a smaller area, and does not regrow by
     itself when only its position is fitted */
  WndForm small(main, ui.GetLook(), {100, 100, 500, 400}, "Small");
  EXPECT_FALSE(small.IsMaximised());
  small.ReinitialiseLayout({0, 0, 320, 240});
  EXPECT_EQ(small.GetPosition(), (PixelRect{0, 0, 320, 240}));
  EXPECT_EQ(small.GetNaturalSize(), (PixelSize{400, 300}));

  /* its creator resizes it: that is the new natural size */
  small.Resize({200, 100});
  EXPECT_EQ(small.GetNaturalSize(), (PixelSize{200, 100}));
  small.ReinitialiseLayout({0, 0, 640, 480});
  EXPECT_EQ(small.GetSize(), (PixelSize{200, 100}));
}

TEST(FormsModal, ACaptionMovesTheClientAreaBelowTheTitle)
{
  UiTest::Driver ui;
  ButtonForm f(ui, {100, 100, 400, 300}, "");
  const Window &client = f.form.GetClientAreaWindow();
  EXPECT_EQ(client.GetPosition().top, 1);

  /* a caption given after the form exists: the title pushes the
     controls down instead of covering them */
  f.form.SetCaption("Later");
  const int title_bottom = f.form.GetTitleRect().bottom;
  EXPECT_GT(title_bottom, 1);
  EXPECT_EQ(client.GetPosition(), f.form.GetClientAreaRect());
  EXPECT_EQ(client.GetPosition().top, title_bottom);

  f.form.SetCaption("");
  EXPECT_EQ(client.GetPosition(), f.form.GetClientAreaRect());
  EXPECT_EQ(client.GetPosition().top, 1);
}

TEST(FormsModal, DragByTitleStaysInArea)
{
  UiTest::Driver ui;
  ButtonForm f(ui, {100, 100, 300, 200});
  const PixelPoint title{150, 103};

  ui.MouseDown(title);
  ui.Then([&]{ EXPECT_TRUE(f.form.IsDragging()); });
  ui.MouseMove({160, 108});
  ui.MouseUp({160, 108});
  ui.Then([&]{
    EXPECT_FALSE(f.form.IsDragging());
    EXPECT_EQ(f.form.GetTopLeft(), (PixelPoint{110, 105}));
  });

  /* dragged far off: clamped to the area */
  ui.MouseDown({160, 108});
  ui.MouseMove({-500, -500});
  ui.MouseUp({-500, -500});
  ui.Then([&]{ EXPECT_EQ(f.form.GetTopLeft(), (PixelPoint{0, 0})); });
  ui.Key(SDLK_ESCAPE);

  EXPECT_EQ(ui.RunModal([&]{ return f.form.ShowModal(); }), 3);
}

TEST(FormsModal, CharactersAndCloseRequest)
{
  UiTest::Driver ui;
  ButtonForm f(ui, {100, 100, 300, 200});
  std::vector<unsigned> chars;
  f.form.SetCharacterFunction([&](unsigned ch) {
    chars.push_back(ch);
    return true;
  });

  ui.Text("a\xc3\xa9");
  ui.Then([&]{ ui.GetMainWindow().OnClose(); });
  EXPECT_EQ(ui.RunModal([&]{ return f.form.ShowModal(); }), 3);
  EXPECT_EQ(chars, (std::vector<unsigned>{'a', 0xe9}));

  /* a form destroyed without a result counts as cancelled */
  WndForm gone(ui.GetMainWindow(), ui.GetLook(), {0, 0, 100, 100});
  gone.Destroy();
  EXPECT_EQ(gone.GetModalResult(), 3);
}

TEST(FormsModal, BottomWindowStaysUsable)
{
  UiTest::Driver ui;
  UI::SingleWindow &main = ui.GetMainWindow();

  unsigned bottom_clicks = 0;
  WindowStyle style;
  style.TabStop();
  Button bottom(main, ui.GetLook().button, "Menu", {0, 440, 640, 480}, style,
                [&]{ ++bottom_clicks; });
  main.SetBottomWindow(&bottom, 40);
  EXPECT_EQ(main.GetDialogArea(main.GetClientRect()),
            (PixelRect{0, 0, 640, 440}));

  ButtonForm f(ui, {100, 100, 400, 300});
  ui.Key(SDLK_TAB);
  ui.ClickOn(bottom);
  ui.Then([&]{
    EXPECT_EQ(bottom_clicks, 1u);
    EXPECT_EQ(f.form.GetModalResult(), 0);
    /* the form's focus came back */
    EXPECT_EQ(f.FocusedIndex(), 1);
  });
  ui.Key(SDLK_RETURN);

  EXPECT_EQ(ui.RunModal([&]{ return f.form.ShowModal(); }), 11);
  main.SetBottomWindow(nullptr, 0);
}
