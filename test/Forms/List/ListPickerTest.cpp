#include "Forms/List/ListPicker.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "support/UiTestDriver.hpp"

#include "Forms/Widget/BasicWidgets.hpp"
#include "Forms/Controls/Frame.hpp"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class ListPickerTest : public ::testing::Test {
protected:
  const LayoutValues layout;
  UiTest::Driver ui;
  FunctionListItemRenderer rows{[](Canvas &, const PixelRect &, unsigned) {},
                                20};

  WidgetDialog &Dialog() {
    auto *d = dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
    EXPECT_NE(d, nullptr);
    return *d;
  }

  ListWidget &List() {
    Widget &w = Dialog().GetWidget();
    if (auto *two = dynamic_cast<TwoWidgets *>(&w))
      return dynamic_cast<ListWidget &>(two->GetFirst());
    return dynamic_cast<ListWidget &>(w);
  }

  std::vector<std::string> Buttons() {
    std::vector<std::string> captions;
    auto &panel = Dialog().GetButtonPanel();
    for (unsigned i = 0; i < panel.GetCount(); ++i) {
      auto *r = dynamic_cast<TextButtonRenderer *>(
        &panel.GetButton(i).GetRenderer());
      captions.push_back(r != nullptr ? std::string(r->GetCaption()) : "?");
    }
    return captions;
  }

  int Run(std::function<int()> show, std::function<void()> steps) {
    ui.Then(std::move(steps));
    const int result = ui.RunModal(show);
    EXPECT_FALSE(ui.TimedOut());
    return result;
  }
};

} // namespace

TEST_F(ListPickerTest, EmptyListWithDownloadRow)
{
  unsigned cursor = 99;
  std::vector<std::string> buttons;
  unsigned rows_shown = 0;
  const int result = Run([&]{
    return ListPicker("Files", 0, 0, 20, rows, false, nullptr, {},
                      "Download", nullptr, &cursor);
  }, [&]{
    buttons = Buttons();
    rows_shown = List().GetList().GetLength();
    List().GetList().SetFocus();
    ui.Key(SDLK_RETURN);                  // the row acts like the button
  });
  EXPECT_EQ(result, -2);
  EXPECT_EQ(rows_shown, 1u);
  EXPECT_EQ(buttons, (std::vector<std::string>{"Download", "Cancel"}));
  EXPECT_EQ(cursor, 0u);

  /* no rows, no extra button: only Cancel */
  cursor = 99;
  EXPECT_EQ(Run([&]{
    return ListPicker("Files", 0, 0, 20, rows, false, nullptr, {}, nullptr,
                      nullptr, &cursor);
  }, [&]{
    buttons = Buttons();
    ui.Key(SDLK_ESCAPE);
  }), -1);
  EXPECT_EQ(buttons, (std::vector<std::string>{"Cancel"}));
  EXPECT_EQ(cursor, 0u);
}

TEST_F(ListPickerTest, CancelStillGivesTheCursor)
{
  unsigned cursor = 0;
  EXPECT_EQ(Run([&]{
    return ListPicker("Pick", 5, 3, 20, rows, false, nullptr, {}, nullptr,
                      nullptr, &cursor);
  }, [&]{ ui.ClickOn(Dialog().GetButtonPanel().GetButton(1)); }), -1);
  EXPECT_EQ(cursor, 3u);

  EXPECT_EQ(Run([&]{
    return ListPicker("Pick", 5, 3, 20, rows);
  }, [&]{ ui.ClickOn(Dialog().GetButtonPanel().GetButton(0)); }), 3);

  /* the extra buttons end with −2, −3, −4 */
  EXPECT_EQ(Run([&]{
    return ListPicker("Pick", 5, 0, 20, rows, false, nullptr, {}, "A", "B",
                      nullptr, "C");
  }, [&]{ ui.ClickOn(Dialog().GetButtonPanel().GetButton(3)); }), -4);
}

TEST_F(ListPickerTest, HelpButtonOnlyWithBothHelps)
{
  const ItemHelpCallback item_help = [](unsigned) { return "item"; };
  struct Case {
    const char *help;
    bool item;
    std::vector<std::string> buttons;
  } const cases[] = {
    {"text", true, {"Select", "Help", "Cancel"}},
    {"text", false, {"Select", "Cancel"}},
    {nullptr, true, {"Select", "Cancel"}},
  };

  for (const auto &c : cases) {
    std::vector<std::string> buttons;
    Run([&]{
      return ListPicker("Pick", 2, 0, 20, rows, false, c.help,
                        c.item ? item_help : ItemHelpCallback{});
    }, [&]{
      buttons = Buttons();
      ui.Key(SDLK_ESCAPE);
    });
    EXPECT_EQ(buttons, c.buttons) << (c.help != nullptr) << c.item;
  }
}

TEST_F(ListPickerTest, MoreItemsRebuildsWithoutSettingTheField)
{
  DataFieldFloat df("%.0f", "%.0f", 0, 5000, 5, 1, false);
  ASSERT_TRUE(df.SupportsCombolist());
  const ComboList first = df.CreateComboList(nullptr);
  ASSERT_EQ(first.items.back().int_value, ComboList::Item::NEXT_PAGE);

  unsigned shown = 0;
  std::string second_first;
  std::function<void()> step = [&]{
    ++shown;
    if (shown == 1) {
      /* the trailing "<<More Items>>" */
      List().GetList().SetCursorIndex(List().GetList().GetLength() - 1);
      ui.ClickOn(Dialog().GetButtonPanel().GetButton(0));
      ui.Then(step);
    } else {
      /* rebuilt around the last value before the paging entry */
      EXPECT_EQ(List().GetList().GetLength(), first.size() + 1);
      ui.Key(SDLK_ESCAPE);
    }
  };

  const bool set = Run([&]{
    return ComboPickerForDataField("Value", df, nullptr) ? 1 : 0;
  }, step) == 1;
  EXPECT_EQ(shown, 2u);
  EXPECT_FALSE(set);
  EXPECT_EQ(df.GetValue(), 5.);
}

TEST_F(ListPickerTest, ColorOutsideTheTableStartsOnRed)
{
  EXPECT_EQ(FindColorListIndex({1, 2, 3}), 0u);
  EXPECT_EQ(FindColorListIndex({0, 0, 0}), 17u);
  EXPECT_EQ(FindColorListIndex({255, 0, 0}), 0u);

  RGB8Color color{1, 2, 3};
  unsigned start = 99;
  EXPECT_EQ(Run([&]{ return ShowColorListDialog(color) ? 1 : 0; }, [&]{
    start = List().GetList().GetCursorIndex();
    List().GetList().SetCursorIndex(2);
    ui.ClickOn(Dialog().GetButtonPanel().GetButton(0));
  }), 1);
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(color, (RGB8Color{0, 0, 255}));
}

/* the help texts below the list: set once the dialog is up, the item help
   following the cursor */
TEST_F(ListPickerTest, HelpTextsBelowTheList)
{
  auto help_text = [this] {
    auto &two = dynamic_cast<TwoWidgets &>(Dialog().GetWidget());
    return dynamic_cast<TextWidget &>(two.GetSecond()).GetFrame().GetText();
  };

  ComboList list;
  list.Append(0, "a", "A", "help a");
  list.Append(1, "b", "B", "help b");
  std::vector<std::string> shown;
  Run([&]{ return ComboPicker("Items", list, nullptr, true); }, [&]{
    ui.Then([&]{
      shown.push_back(help_text());
      List().GetList().SetFocus();
    });
    ui.Key(SDLK_DOWN);
    ui.Then([&]{ shown.push_back(help_text()); });
    ui.Key(SDLK_ESCAPE);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"help a", "help b"}));

  shown.clear();
  Run([&]{
    return ListPicker("Fixed", 2, 0, 20, rows, false, "fixed help");
  }, [&]{
    ui.Then([&]{ shown.push_back(help_text()); });
    ui.Key(SDLK_ESCAPE);
  });
  EXPECT_EQ(shown, std::vector<std::string>{"fixed help"});
}

/* a combo picker opened from a combo picker: each keeps its own list */
TEST_F(ListPickerTest, PickerInsidePicker)
{
  ComboList outer;
  outer.Append(0, "a", "A", "help a");
  outer.Append(1, "b", "B", "help b");

  int inner_result = 0;
  const int result = Run([&]{
    return ComboPicker("Outer", outer, nullptr, true);
  }, [&]{
    {
      ComboList inner;
      inner.Append(0, "x", "X", "help x");
      ui.Key(SDLK_ESCAPE);
      inner_result = ComboPicker("Inner", inner, nullptr, true);
    }
    /* the outer picker's help follows its cursor, never the dead list */
    List().GetList().SetFocus();
    ui.Key(SDLK_DOWN);
    ui.Then([this]{ ui.ClickOn(Dialog().GetButtonPanel().GetButton(0)); });
  });
  EXPECT_EQ(inner_result, -1);
  EXPECT_EQ(result, 1);
}
