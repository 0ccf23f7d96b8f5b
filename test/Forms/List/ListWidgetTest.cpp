#include "Forms/List/ListWidget.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Names final : public TextListWidget {
  std::vector<std::string> names;

public:
  explicit Names(std::vector<std::string> _names) : names(std::move(_names)) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    TextListWidget::Prepare(parent, rc);
    GetList().SetLength(unsigned(names.size()));
  }

protected:
  const char *GetRowText(unsigned i) const noexcept override {
    return i < names.size() ? names[i].c_str() : nullptr;
  }
};

class Choices final : public MultiSelectListWidget {
public:
  unsigned changes = 0;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    CreateList(parent, UIGlobals::GetDialogLook(), rc, 20);
    SetSelectionSize(4);
    GetList().SetLength(5);
    MultiSelectListWidget::Prepare(parent, rc);
  }

  void OnPaintItem(Canvas &, const PixelRect &, unsigned) noexcept override {}

protected:
  void OnSelectionChanged() noexcept override { ++changes; }
};

} // namespace

TEST(ListWidget, TextListAndKeys)
{
  UiTest::Driver ui;
  LayoutValues layout{20, 30};
  Names names({"alpha", "bravo", "charlie"});
  names.Prepare(ui.GetMainWindow(), {0, 0, 200, 100});
  names.Show({0, 0, 200, 100});

  ListControl &list = names.GetList();
  EXPECT_TRUE(list.IsVisible());
  EXPECT_TRUE(list.HasBorder());
  const unsigned h = list.GetItemHeight();
  EXPECT_GE(h, 30u);
  EXPECT_EQ(names.GetMinimumSize(), (PixelSize{200, 2 * h}));
  EXPECT_EQ(list.GetLength(), 3u);

  /* Up and Down only while the list has the focus */
  EXPECT_FALSE(names.KeyPress(SDLK_DOWN));
  EXPECT_TRUE(names.SetFocus());
  EXPECT_TRUE(names.KeyPress(SDLK_DOWN));
  EXPECT_EQ(list.GetCursorIndex(), 1u);
  EXPECT_FALSE(names.KeyPress(SDLK_RETURN));
  EXPECT_TRUE(names.KeyPress(SDLK_DOWN));
  /* at the end Down is left to the dialog */
  EXPECT_FALSE(names.KeyPress(SDLK_DOWN));
  EXPECT_TRUE(names.HasFocus());
}

TEST(ListWidget, MultiSelect)
{
  UiTest::Driver ui;
  LayoutValues layout{20, 30};
  Choices choices;
  choices.Prepare(ui.GetMainWindow(), {0, 0, 200, 100});
  choices.Show({0, 0, 200, 100});
  ListControl &list = choices.GetList();

  /* the first press moves the cursor and activates on release */
  EXPECT_TRUE(list.OnMouseDown({50, 45}));
  EXPECT_EQ(list.GetCursorIndex(), 2u);
  EXPECT_EQ(list.GetDragMode(), ListControl::DragMode::CURSOR);
  list.OnMouseUp({50, 45});
  EXPECT_TRUE(choices.IsSelected(2));
  EXPECT_EQ(choices.changes, 1u);

  /* Space on the focused list toggles the cursor row */
  EXPECT_TRUE(choices.KeyPress(SDLK_SPACE));
  EXPECT_FALSE(choices.IsSelected(2));
  EXPECT_TRUE(choices.KeyPress(SDLK_RETURN));
  EXPECT_TRUE(choices.IsSelected(2));
  EXPECT_TRUE(choices.ActivateCursor());
  EXPECT_FALSE(choices.IsSelected(2));
  EXPECT_EQ(choices.changes, 4u);

  /* a row beyond the selection array cannot be activated */
  list.SetCursorIndex(4);
  EXPECT_FALSE(list.CanActivateItem());
  EXPECT_FALSE(choices.IsSelected(4));
}

TEST(ListWidget, HeaderAboveList)
{
  UiTest::Driver ui;
  LayoutValues layout{20, 30};
  std::vector<std::string> log;
  auto header = std::make_unique<RecordingWidget>(log, PixelSize{10, 10},
                                                  PixelSize{10, 10});
  RecordingWidget &h = *header;
  HeaderAboveListWidget w(std::move(header),
                          std::make_unique<Names>(std::vector<std::string>{
                              "a", "b"}),
                          25);

  w.Initialise(ui.GetMainWindow(), {0, 0, 200, 200});
  w.Prepare(ui.GetMainWindow(), {0, 0, 200, 200});
  w.Show({0, 10, 200, 200});
  EXPECT_EQ(h.shown, (PixelRect{0, 10, 200, 35}));
  EXPECT_EQ(w.GetListWidget().GetList().GetPosition(),
            (PixelRect{0, 35, 200, 200}));

  const unsigned item = w.GetListWidget().GetList().GetItemHeight();
  EXPECT_EQ(w.GetMinimumSize().height, 2 * item + 25);

  /* a rectangle lower than the header: the list gets nothing */
  const auto [top, bottom] = w.Split({0, 0, 100, 20});
  EXPECT_EQ(top, (PixelRect{0, 0, 100, 20}));
  EXPECT_EQ(bottom.GetHeight(), 0);

  /* keys try the list first; it is not focused, so the header's turn */
  h.handled_key = SDLK_DOWN;
  EXPECT_TRUE(w.KeyPress(SDLK_DOWN));
  EXPECT_EQ(w.GetListWidget().GetList().GetCursorIndex(), 0u);
  EXPECT_TRUE(w.SetFocus());
  EXPECT_TRUE(w.KeyPress(SDLK_DOWN));
  EXPECT_EQ(w.GetListWidget().GetList().GetCursorIndex(), 1u);
}
