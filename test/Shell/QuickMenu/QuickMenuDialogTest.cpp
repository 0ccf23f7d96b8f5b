#include "Shell/QuickMenu/QuickMenu.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Shell/Input/InputConfig.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/SingleWindow.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr unsigned FIRST_EVENT = 100;

/** @p n items at locations 0..n-1; those in @p unavailable carry a
    macro that disables them (no task). */
Menu
MakeMenu(unsigned n, const std::set<unsigned> &unavailable = {})
{
  Menu menu;
  for (unsigned i = 0; i < n; ++i) {
    std::string label = "Item " + std::to_string(i);
    if (unavailable.contains(i))
      label += "$(CheckTask)";
    menu.Add(i, label, FIRST_EVENT + i);
  }
  return menu;
}

WidgetDialog &
Top(UiTest::Driver &ui)
{
  return dynamic_cast<WidgetDialog &>(*ui.GetMainWindow().GetTopDialog());
}

QuickMenuView &
View(UiTest::Driver &ui)
{
  return dynamic_cast<QuickMenuView &>(Top(ui).GetWidget());
}

unsigned
CountVisible(UiTest::Driver &ui)
{
  unsigned n = 0;
  for (const auto &b : View(ui).GetButtons())
    if (b->IsVisible())
      ++n;
  return n;
}

/** The number of buttons one page of the classic form shows. */
unsigned
ClassicPageSize()
{
  UiTest::Driver ui;
  const Menu menu = MakeMenu(Menu::MAX_ITEMS);
  unsigned n = 0;
  ui.Then([&] { n = CountVisible(ui); });
  ui.Key(SDLK_ESCAPE);
  ui.RunModal([&] { return ShowClassicQuickMenu(ui.GetMainWindow(), menu); });
  return n;
}

} // namespace

TEST(ClassicQuickMenu, PagesShowInTheCaptionAndEnableThePageButtons)
{
  const unsigned s = ClassicPageSize();
  ASSERT_GE(s, 6u);
  ASSERT_EQ(s % 3, 0u);

  /* one item more than a page: two pages */
  {
    UiTest::Driver ui;
    const Menu menu = MakeMenu(s + 1);
    ui.Then([&] {
      EXPECT_EQ(Top(ui).GetCaption(), "Quick Menu  1/2");
      EXPECT_TRUE(Top(ui).GetButtonPanel().GetButton(0).IsEnabled());
      EXPECT_TRUE(Top(ui).GetButtonPanel().GetButton(1).IsEnabled());
      Top(ui).GetButtonPanel().GetButton(1).Click();
    });
    ui.Then([&] {
      EXPECT_EQ(Top(ui).GetCaption(), "Quick Menu  2/2");
      /* the only item of page 2 */
      EXPECT_EQ(View(ui).GetFocusedIndex(), int(s));
      EXPECT_EQ(CountVisible(ui), 1u);
    });
    ui.Key(SDLK_ESCAPE);
    EXPECT_EQ(ui.RunModal([&] {
      return ShowClassicQuickMenu(ui.GetMainWindow(), menu);
    }), -1);
    EXPECT_FALSE(ui.TimedOut());
  }

  /* exactly one page: no numbers, no page buttons */
  {
    UiTest::Driver ui;
    const Menu menu = MakeMenu(s);
    ui.Then([&] {
      EXPECT_EQ(Top(ui).GetCaption(), "Quick Menu");
      EXPECT_FALSE(Top(ui).GetButtonPanel().GetButton(0).IsEnabled());
      EXPECT_FALSE(Top(ui).GetButtonPanel().GetButton(1).IsEnabled());
      EXPECT_EQ(View(ui).GetFocusedIndex(), 0);
    });
    /* "Close" */
    ui.Then([&] { Top(ui).GetButtonPanel().GetButton(2).Click(); });
    EXPECT_EQ(ui.RunModal([&] {
      return ShowClassicQuickMenu(ui.GetMainWindow(), menu);
    }), -1);
  }
}

TEST(ClassicQuickMenu, FirstFocusIsTheSameAtEverySize)
{
  struct Case {
    PixelSize size;
    std::set<unsigned> disabled;
    int focus;
  };
  const Case cases[] = {
    {{1280, 800}, {}, 0}, {{480, 800}, {}, 0}, {{800, 480}, {}, 0},
    {{640, 480}, {}, 0}, {{800, 480}, {0, 1}, 2},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height
                 << " " << c.disabled.size() << " disabled");
    UiTest::Driver ui({.size = c.size});
    const Menu menu = MakeMenu(Menu::MAX_ITEMS, c.disabled);
    ui.Then([&] { EXPECT_EQ(View(ui).GetFocusedIndex(), c.focus); });
    ui.Key(SDLK_ESCAPE);
    ui.RunModal([&] { return ShowClassicQuickMenu(ui.GetMainWindow(), menu); });
  }
}

TEST(ClassicQuickMenu, UnavailableItemsCannotBeChosen)
{
  /* 3 columns, 2 rows: the middle (4) and its right neighbour are out */
  UiTest::Driver ui;
  const Menu menu = MakeMenu(6, {4, 5});
  ui.Then([&] {
    const auto buttons = View(ui).GetButtons();
    ASSERT_EQ(buttons.size(), 6u);
    EXPECT_FALSE(buttons[4]->IsEnabled());
    EXPECT_FALSE(buttons[5]->IsEnabled());
    const int f = View(ui).GetFocusedIndex();
    ASSERT_GE(f, 0);
    EXPECT_TRUE(buttons[f]->IsEnabled());
    /* a press on a disabled item does nothing */
    ui.ClickOn(*buttons[4]);
  });
  ui.Then([&] {
    /* still open; the keys skip the disabled items */
    View(ui).GetButtons()[3]->SetFocus();
  });
  ui.Key(SDLK_RIGHT);
  ui.Then([&] { EXPECT_EQ(View(ui).GetFocusedIndex(), 3); });
  ui.Key(SDLK_UP);
  ui.Then([&] { EXPECT_EQ(View(ui).GetFocusedIndex(), 0); });
  ui.Key(SDLK_RETURN);
  EXPECT_EQ(ui.RunModal([&] {
    return ShowClassicQuickMenu(ui.GetMainWindow(), menu);
  }), int(FIRST_EVENT));
}

TEST(DynamicQuickMenu, GreyedItemsTakeTheFocusAndOnlyPlayTheDrip)
{
  std::vector<std::string> played;
  decltype(play_resource)::Scoped sound{play_resource, [&](const char *name) {
    played.emplace_back(name);
  }};

  /* no phase menus: the given menu is shown */
  InputEvents::GetConfig().Clear();
  UiTest::Driver ui;
  Menu menu;
  menu.Add(0, "Available", FIRST_EVENT);
  menu.Add(1, "Greyed$(CheckTask)", FIRST_EVENT + 1, {}, {}, true);
  ui.Then([&] {
    const auto buttons = View(ui).GetButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[1]->IsEnabled());
    /* the centre item has the focus */
    EXPECT_EQ(View(ui).GetFocusedIndex(), 1);
  });
  ui.Key(SDLK_RETURN);
  ui.Then([&] {
    /* still open */
    EXPECT_EQ(played, std::vector<std::string>{"IDR_WAV_DRIP"});
    EXPECT_EQ(View(ui).GetFocusedIndex(), 1);
  });
  ui.Key(SDLK_LEFT);
  ui.Key(SDLK_RETURN);
  EXPECT_EQ(ui.RunModal([&] {
    return ShowDynamicQuickMenu(ui.GetMainWindow(), menu);
  }), int(FIRST_EVENT));
  EXPECT_EQ(played.size(), 1u);
}

TEST(DynamicQuickMenu, MenuKeyScrollsThroughTheRows)
{
  /* one item per row: 3-wide grid, positions 2, 5, 8, ... */
  InputEvents::GetConfig().Clear();
  UiTest::Driver ui;
  Menu menu;
  constexpr unsigned ROWS = 21;
  for (unsigned i = 0; i < ROWS; ++i)
    menu.Add(i, "Row " + std::to_string(i), FIRST_EVENT + i, {},
             {3, std::uint8_t(3 * i + 2)});

  auto range = [&] {
    unsigned a = 0, b = 0, n = 0;
    const std::string caption = Top(ui).GetCaption();
    const auto blanks = caption.rfind("  ");
    if (blanks == caption.npos ||
        std::sscanf(caption.c_str() + blanks, " %u-%u/%u", &a, &b, &n) != 3)
      ADD_FAILURE() << caption;
    return std::array<unsigned, 3>{a, b, n};
  };

  unsigned visible = 0;
  ui.Then([&] {
    const auto r = range();
    EXPECT_EQ(r[0], 1u);
    EXPECT_EQ(r[2], ROWS);
    visible = r[1];
    ASSERT_LT(visible, ROWS);
    ASSERT_GE(visible, 3u);
  });
  ui.Key(SDLK_MENU);
  ui.Then([&] {
    /* the next rows, but never past the last */
    const unsigned first = std::min(visible, ROWS - visible);
    const auto r = range();
    EXPECT_EQ(r[0], first + 1);
    EXPECT_EQ(r[1], first + visible);
    /* the focus moved along to a visible row */
    const int f = View(ui).GetFocusedIndex();
    EXPECT_GE(f, int(first));
    EXPECT_LT(f, int(first + visible));
  });
  ui.Key(SDLK_ESCAPE);
  EXPECT_EQ(ui.RunModal([&] {
    return ShowDynamicQuickMenu(ui.GetMainWindow(), menu);
  }), -1);
}

TEST(ClassicQuickMenu, TheGridLeavesRoomForACaptionLine)
{
  UiTest::Driver ui;
  const Menu menu = MakeMenu(6);
  ui.Then([&] {
    const auto buttons = View(ui).GetButtons();
    ASSERT_FALSE(buttons.empty());
    const Window &grid = *buttons[0]->GetParent();
    const Window &client = *grid.GetParent();
    const Font &caption = ui.GetLook().caption.font;
    const unsigned caption_height = caption.IsDefined() ? caption.GetHeight() : 0;
    ASSERT_GT(caption_height, 0u);
    const unsigned row_height = buttons[0]->GetSize().height;
    /* the widget has the whole height; the buttons sit at the left */
    EXPECT_EQ(unsigned(grid.GetSize().height),
              client.GetSize().height - caption_height - row_height / 2);
  });
  ui.Key(SDLK_ESCAPE);
  ui.RunModal([&] { return ShowClassicQuickMenu(ui.GetMainWindow(), menu); });
}

namespace {

/** @p w's rectangle in the main window's coordinates. */
PixelRect
InMain(UiTest::Driver &ui, const Window &w)
{
  PixelRect r{PixelPoint{0, 0}, w.GetSize()};
  for (const Window *i = &w; i != nullptr && i != &ui.GetMainWindow();
       i = i->GetParent())
    r.Offset(i->GetTopLeft());
  return r;
}

bool
Contains(const PixelRect &outer, const PixelRect &inner) noexcept
{
  return inner.left >= outer.left && inner.top >= outer.top &&
    inner.right <= outer.right && inner.bottom <= outer.bottom;
}

} // namespace

TEST(QuickMenu, NoButtonHidesUnderTheTitle)
{
  /* the caption is set only after the dialog exists: the client area
     must move down below the title that appears then */
  struct Case {
    const char *name;
    bool dynamic;
    PixelSize size;
  };
  constexpr Case cases[] = {
    {"classic landscape", false, {1024, 700}},
    {"classic portrait", false, {480, 800}},
    {"dynamic landscape", true, {1024, 700}},
    {"dynamic portrait", true, {480, 800}},
  };

  InputEvents::GetConfig().Clear();
  const Menu menu = MakeMenu(Menu::MAX_ITEMS);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    UiTest::Driver ui({.size = c.size});
    unsigned checked = 0;
    ui.Then([&] {
      WidgetDialog &form = Top(ui);
      ASSERT_FALSE(form.GetCaption().empty());
      const PixelRect form_rc = InMain(ui, form);
      PixelRect title = form.GetTitleRect();
      title.Offset(form_rc.GetTopLeft());
      ASSERT_GT(title.GetHeight(), 0);
      const Window &client = form.GetClientAreaWindow();
      const PixelRect client_rc = InMain(ui, client);
      EXPECT_GE(client_rc.top, title.bottom);

      auto check = [&](const Window &b) {
        const PixelRect r = InMain(ui, b);
        EXPECT_GE(r.top, title.bottom)
          << r.left << "," << r.top << " under the title ending at "
          << title.bottom;
        EXPECT_TRUE(Contains(client_rc, r))
          << r.left << "," << r.top << ".." << r.right << "," << r.bottom;
        ++checked;
      };

      /* the whole first page, its top row among them */
      for (const auto &b : View(ui).GetButtons())
        if (b->IsVisible())
          check(*b);
      const ButtonPanel &panel = form.GetButtonPanel();
      for (unsigned i = 0; i < panel.GetCount(); ++i)
        check(panel.GetButton(i));
    });
    ui.Key(SDLK_ESCAPE);
    ui.RunModal([&] {
      return c.dynamic ? ShowDynamicQuickMenu(ui.GetMainWindow(), menu)
                       : ShowClassicQuickMenu(ui.GetMainWindow(), menu);
    });
    EXPECT_GE(checked, 4u);
  }
}

namespace {

/** A "QuickGround" menu of two items in the process-wide input events,
    the ground phase current; both gone again afterwards. */
struct GroundPhaseMenu {
  GroundPhaseMenu() {
    auto &config = InputEvents::GetConfig();
    config.Clear();
    const int mode = config.AppendMode("QuickGround");
    config.menus[unsigned(mode)].Add(0, "Ground 0", FIRST_EVENT + 50);
    config.menus[unsigned(mode)].Add(1, "Ground 1", FIRST_EVENT + 51);
    InputEvents::SetQuickMenuPhase(InputEvents::QuickMenuPhase::GROUND);
  }

  ~GroundPhaseMenu() {
    InputEvents::GetConfig().Clear();
    InputEvents::Reset();
  }
};

} // namespace

TEST(DynamicQuickMenu, PhaseButtonsChooseThePhaseMenu)
{
  const GroundPhaseMenu phases;
  const Menu menu = MakeMenu(4);

  /* portrait: "Ground" and "All" in a row of their own above "Close" */
  {
    UiTest::Driver ui({.size = {480, 800}});
    ui.Then([&] {
      EXPECT_EQ(Top(ui).GetCaption(), "Quick Menu - Ground");
      EXPECT_EQ(View(ui).GetButtons().size(), 2u);
      const ButtonPanel &panel = Top(ui).GetButtonPanel();
      ASSERT_EQ(panel.GetCount(), 3u);
      const PixelRect ground = panel.GetButton(0).GetPosition();
      const PixelRect all = panel.GetButton(1).GetPosition();
      const PixelRect close = panel.GetButton(2).GetPosition();
      EXPECT_EQ(ground.top, all.top);
      EXPECT_LE(ground.bottom, close.top);
      /* the grid stays above both rows */
      const Window &field = *View(ui).GetButtons()[0]->GetParent();
      EXPECT_LE(field.GetPosition().bottom, ground.top);
      Top(ui).GetButtonPanel().GetButton(1).Click();
    });
    /* "All" is the last phase row: 998 - 1003 */
    EXPECT_EQ(ui.RunModal([&] {
      return ShowDynamicQuickMenu(ui.GetMainWindow(), menu);
    }), -5);
  }

  /* landscape: one column of buttons at the left */
  {
    UiTest::Driver ui;
    ui.Then([&] {
      const ButtonPanel &panel = Top(ui).GetButtonPanel();
      ASSERT_EQ(panel.GetCount(), 3u);
      EXPECT_EQ(panel.GetButton(0).GetPosition().left,
                panel.GetButton(2).GetPosition().left);
      EXPECT_LT(panel.GetButton(0).GetPosition().top,
                panel.GetButton(1).GetPosition().top);
      Top(ui).GetButtonPanel().GetButton(0).Click();
    });
    EXPECT_EQ(ui.RunModal([&] {
      return ShowDynamicQuickMenu(ui.GetMainWindow(), menu);
    }), -2);
  }
}

TEST(DynamicQuickMenu, NoPhaseMenuNoPhaseButtons)
{
  InputEvents::GetConfig().Clear();
  InputEvents::SetQuickMenuPhase(InputEvents::QuickMenuPhase::GROUND);
  UiTest::Driver ui;
  const Menu menu = MakeMenu(4);
  ui.Then([&] {
    EXPECT_EQ(Top(ui).GetCaption(), "Quick Menu");
    EXPECT_EQ(Top(ui).GetButtonPanel().GetCount(), 1u);
    EXPECT_EQ(View(ui).GetButtons().size(), 4u);
  });
  ui.Key(SDLK_ESCAPE);
  EXPECT_EQ(ui.RunModal([&] {
    return ShowDynamicQuickMenu(ui.GetMainWindow(), menu);
  }), -1);
  InputEvents::Reset();
}
