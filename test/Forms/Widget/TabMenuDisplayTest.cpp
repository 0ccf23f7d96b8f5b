#include "Forms/Widget/TabMenuDisplay.hpp"
#include "Forms/Widget/PagerWidget.hpp"
#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<Widget>
LoadPage()
{
  return std::make_unique<ActionWidget>([]{});
}

bool
Hidden()
{
  return false;
}

bool
Shown()
{
  return true;
}

constexpr TabMenuPage glide_pages[] = {
  {"Polar", LoadPage, nullptr},
  {"Safety", LoadPage, Shown},
  {"Hidden", LoadPage, Hidden},
  {nullptr, nullptr, nullptr},
};

constexpr TabMenuPage hidden_pages[] = {
  {"Secret", LoadPage, Hidden},
  {nullptr, nullptr, nullptr},
};

constexpr TabMenuPage map_pages[] = {
  {"Terrain", LoadPage, nullptr},
  {nullptr, nullptr, nullptr},
};

constexpr TabMenuGroup groups[] = {
  {"Glide", glide_pages},
  {"Nothing", hidden_pages},
  {"Map", map_pages},
};

struct Fixture {
  LayoutValues layout;
  UiTest::Driver ui;
  PagerWidget pager;
  TabMenuDisplay *menu = nullptr;

  Fixture() {
    auto w = std::make_unique<CreateWindowWidget>(
      [this](ContainerWindow &parent, const PixelRect &rc,
             WindowStyle style) -> std::unique_ptr<Window> {
        auto m = std::make_unique<TabMenuDisplay>(pager, ui.GetLook());
        menu = m.get();
        m->Create(&parent, rc, style);
        return m;
      });
    pager.Add(std::move(w));
    const PixelRect rc{0, 0, 300, 200};
    pager.Initialise(ui.GetMainWindow(), rc);
    pager.Prepare(ui.GetMainWindow(), rc);
    menu->InitMenu(groups, std::size(groups));
    pager.Show(rc);
  }
};

bool
KeyCheck(const Window &w, unsigned key)
{
  return w.OnKeyCheck(key);
}

} // namespace

TEST(TabMenuDisplay, HiddenPagesAndGroups)
{
  Fixture f;
  /* the all-hidden group gets no item */
  EXPECT_EQ(f.menu->GetGroupCount(), 2u);
  EXPECT_EQ(f.menu->GetPageCount(), 3u);
  EXPECT_EQ(f.pager.GetSize(), 4u);

  EXPECT_FALSE(f.menu->GetCaption().has_value());
  EXPECT_TRUE(f.pager.SetCurrent(3));
  EXPECT_EQ(f.menu->GetCaption(), "Map > Terrain");
  EXPECT_TRUE(f.pager.SetCurrent(2));
  EXPECT_EQ(f.menu->GetCaption(), "Glide > Safety");
}

TEST(TabMenuDisplay, CursorKeysAndTaps)
{
  Fixture f;
  TabMenuDisplay &m = *f.menu;

  EXPECT_FALSE(KeyCheck(m, SDLK_UP));
  EXPECT_TRUE(KeyCheck(m, SDLK_DOWN));
  EXPECT_TRUE(m.OnKeyDown(SDLK_UP));
  EXPECT_EQ(m.GetCursor(), 0u);
  EXPECT_TRUE(m.OnKeyDown(SDLK_RIGHT));
  EXPECT_TRUE(m.OnKeyDown(SDLK_DOWN));
  EXPECT_TRUE(m.OnKeyDown(SDLK_DOWN));
  EXPECT_EQ(m.GetCursor(), 2u);
  EXPECT_FALSE(KeyCheck(m, SDLK_DOWN));

  m.SetCursor(99);
  EXPECT_EQ(m.GetCursor(), 2u);

  /* a tap on a group moves the cursor to its first page */
  const PixelRect &glide = m.GetGroupRect(0);
  f.ui.Click({(glide.left + glide.right) / 2, (glide.top + glide.bottom) / 2});
  f.ui.Drain();
  EXPECT_EQ(m.GetCursor(), 0u);

  /* layout: groups on the left, their pages on the right */
  EXPECT_LT(m.GetGroupRect(0).right, m.GetPageRect(0).left + 2);
  EXPECT_EQ(m.GetPageRect(1).top - m.GetPageRect(0).top,
            m.GetGroupRect(1).top - m.GetGroupRect(0).top);

  /* the pages are action pages here: opening runs and stays on the menu */
  EXPECT_TRUE(m.OnKeyDown(SDLK_RETURN));
  EXPECT_EQ(f.pager.GetCurrentIndex(), 0u);
}
