#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/QuickMenu/QuickMenu.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using E2E::TopDialog;

struct Shown {
  bool open = false;
  std::string caption;
  unsigned buttons = 0, disabled = 0;
  int focused = -1;
  bool focused_enabled = false;
  unsigned panel_buttons = 0;
};

Shown
ReadQuickMenu(E2E::Program &program)
{
  Shown s;
  program.OnUI([&] {
    auto *d = TopDialog();
    if (d == nullptr)
      return;
    auto *view = dynamic_cast<QuickMenuView *>(&d->GetWidget());
    if (view == nullptr)
      return;
    s.open = true;
    s.caption = d->GetCaption();
    for (const auto &b : view->GetButtons()) {
      ++s.buttons;
      if (!b->IsEnabled())
        ++s.disabled;
    }
    s.focused = view->GetFocusedIndex();
    s.focused_enabled = s.focused >= 0 &&
      view->GetButtons()[s.focused]->IsEnabled();
    s.panel_buttons = d->GetButtonPanel().GetButtonWidths().size();
  });
  return s;
}

bool
WaitForQuickMenu(E2E::Program &program, Shown &s)
{
  return E2E::Program::WaitFor([&] {
    s = ReadQuickMenu(program);
    return s.open && s.focused >= 0;
  });
}

bool
WaitClosed(E2E::Program &program)
{
  return E2E::Program::WaitFor([&] {
    bool closed = false;
    program.OnUI([&] { closed = TopDialog() == nullptr; });
    return closed;
  });
}

} // namespace

TEST(ProgramQuickMenu, F1ShowsTheClassicFormWithUnavailableItemsDisabled)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start());

  program.Key(SDLK_F1);
  Shown s;
  ASSERT_TRUE(WaitForQuickMenu(program, s));
  EXPECT_TRUE(s.caption.starts_with("Quick Menu")) << s.caption;
  EXPECT_GT(s.buttons, 6u);
  /* without a task, the task items cannot be used */
  EXPECT_GT(s.disabled, 0u);
  EXPECT_TRUE(s.focused_enabled);
  /* "<", ">" and "Close" */
  EXPECT_EQ(s.panel_buttons, 3u);

  const int first = s.focused;
  program.Key(SDLK_RIGHT);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    s = ReadQuickMenu(program);
    return s.focused != first;
  }));
  EXPECT_TRUE(s.focused_enabled);

  program.Key(SDLK_ESCAPE);
  EXPECT_TRUE(WaitClosed(program));
  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramQuickMenu, StyleOneShowsTheDynamicForm)
{
  E2E::Program program;
  program.Profile("QuickMenuStyle", "1");
  ASSERT_TRUE(program.Start());

  program.Key(SDLK_F1);
  Shown s;
  ASSERT_TRUE(WaitForQuickMenu(program, s));
  /* the default menus have all three phase menus; a program starts on
     the ground */
  EXPECT_TRUE(s.caption.starts_with("Quick Menu - Ground")) << s.caption;
  EXPECT_GT(s.buttons, 3u);
  /* "Ground", "Flight", "After", "All" and "Close" */
  EXPECT_EQ(s.panel_buttons, 5u);

  /* "All" opens the dialog again on the whole quick menu */
  PixelPoint all;
  program.OnUI([&] {
    all = E2E::CentreOf(TopDialog()->GetButtonPanel().GetButton(3));
  });
  program.Click(all);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    s = ReadQuickMenu(program);
    return s.open && s.focused >= 0 &&
      s.caption.starts_with("Quick Menu - All");
  })) << s.caption;
  EXPECT_GT(s.buttons, 6u);
  /* greyed items stay enabled windows: they take the focus */
  EXPECT_EQ(s.disabled, 0u);

  program.Key(SDLK_ESCAPE);
  EXPECT_TRUE(WaitClosed(program));
  EXPECT_EQ(program.Stop(), 0);
}
