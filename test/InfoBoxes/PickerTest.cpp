#include "InfoBoxes/InfoBoxPicker.hpp"
#include "InfoBoxes/InfoBoxFactory.hpp"
#include "InfoBoxes/InfoBoxGroups.hpp"
#include "InfoBoxes/InfoBoxGroupsDataField.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

bool
Contains(const std::vector<unsigned> &list, unsigned type)
{
  return std::find(list.begin(), list.end(), type) != list.end();
}

constexpr std::uint32_t WIND_AND_WEATHER = 1u << 4;

/** The group mask filter back to "all" after each test. */
struct FilterReset {
  ~FilterReset() { GetInfoBoxGroupMaskFilter() = ALL_INFOBOX_GROUPS; }
};

WidgetDialog &
TopDialog(UiTest::Driver &ui)
{
  return *dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
}

/** The picker's list: the last row of its form. */
ListControl &
PickerList(UiTest::Driver &ui)
{
  auto &form = static_cast<RowFormWidget &>(TopDialog(ui).GetWidget());
  return static_cast<ListControl &>(
    *form.GetRow(form.GetRowCount() - 1).window);
}

} // namespace

TEST(InfoBoxPicker, ListedTypes)
{
  const struct {
    unsigned initial;
    std::uint32_t mask;
    unsigned type;
    bool listed;
  } cases[] = {
    /* "Free RAM" only where the box shows it already */
    {0, ALL_INFOBOX_GROUPS, 77, false},
    {77, ALL_INFOBOX_GROUPS, 77, true},
    /* the extended slots in use, not the empty ones */
    {0, ALL_INFOBOX_GROUPS, 500, false},
    {0, ALL_INFOBOX_GROUPS, 501, true},
    {0, ALL_INFOBOX_GROUPS, 509, true},
    {0, ALL_INFOBOX_GROUPS, 510, false},
    {0, ALL_INFOBOX_GROUPS, 512, false},
    /* the initial type whatever its group */
    {10, 0, 10, true},
    {10, 0, 0, false},
  };

  for (const auto &c : cases)
    EXPECT_EQ(Contains(BuildInfoBoxPickerList(c.initial, c.mask), c.type),
              c.listed) << c.initial << " " << c.mask << " " << c.type;

  /* 0..138 but 77, and 501..509 */
  EXPECT_EQ(BuildInfoBoxPickerList(0, ALL_INFOBOX_GROUPS).size(),
            InfoBoxFactory::NUM_TYPES - 1 + 9);
}

TEST(InfoBoxPicker, OneGroup)
{
  const auto list = BuildInfoBoxPickerList(0, WIND_AND_WEATHER);
  const std::set<unsigned> expected{0, 25, 26, 48, 49, 50, 92, 96, 98,
                                    501, 502, 503, 504};
  EXPECT_EQ(std::set<unsigned>(list.begin(), list.end()), expected);
  EXPECT_EQ(list.size(), expected.size());
}

TEST(InfoBoxPicker, SortedByNameInByteOrderUnderTheCLocale)
{
  const char *old = std::getenv("LC_ALL");
  const std::string saved = old != nullptr ? old : "";
  setenv("LC_ALL", "C", 1);

  const auto list = BuildInfoBoxPickerList(0, ALL_INFOBOX_GROUPS);
  for (std::size_t i = 1; i < list.size(); ++i)
    EXPECT_LE(std::strcmp(InfoBoxFactory::GetName(list[i - 1]),
                          InfoBoxFactory::GetName(list[i])), 0)
      << list[i - 1] << " " << list[i];

  if (old != nullptr)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

TEST(InfoBoxPicker, PickedType)
{
  const std::vector<unsigned> list{10, 4};
  EXPECT_EQ(GetPickedType(list, 1, 10), 4u);
  /* outside the list, an empty one included: the initial type */
  EXPECT_EQ(GetPickedType(list, 2, 10), 10u);
  EXPECT_EQ(GetPickedType({}, 0, 33), 33u);
}

/* The dialog starts on the box's type; Select takes the row under the
   cursor, Cancel leaves the type alone. */
TEST(InfoBoxPicker, SelectAndCancel)
{
  FilterReset reset;
  UiTest::Driver ui;
  unsigned type = 10;
  unsigned cursor_type = 0;

  ui.Then([&]{
    ListControl &list = PickerList(ui);
    const auto types = BuildInfoBoxPickerList(10, ALL_INFOBOX_GROUPS);
    cursor_type = types[list.GetCursorIndex()];
    list.SetCursorIndex(0);
    TopDialog(ui).SetModalResult(2);
  });
  EXPECT_EQ(ui.RunModal([&]{
    return InfoBoxPicker("InfoBox 1 (Circling)", type) ? 1 : 0;
  }), 1);
  EXPECT_EQ(cursor_type, 10u);
  EXPECT_EQ(type, BuildInfoBoxPickerList(10, ALL_INFOBOX_GROUPS)[0]);

  const unsigned before = type;
  ui.Then([&]{
    PickerList(ui).SetCursorIndex(5);
    TopDialog(ui).SetModalResult(3);
  });
  EXPECT_EQ(ui.RunModal([&]{ return InfoBoxPicker("x", type) ? 1 : 0; }), 0);
  EXPECT_EQ(type, before);
  EXPECT_FALSE(ui.TimedOut());
}

/* The "Groups" row opens the group picker; "Select none" and OK leave
   the list with the box's own type only, which Select returns. */
TEST(InfoBoxPicker, GroupPickerFiltersTheList)
{
  FilterReset reset;
  UiTest::Driver ui;
  unsigned type = 33;
  std::string text_before, text_after;
  unsigned length = 0;

  ui.Then([&]{
    auto &form = static_cast<RowFormWidget &>(TopDialog(ui).GetWidget());
    text_before = form.GetDataField(0).GetAsDisplayString();
    form.GetControl(0).BeginEditing();
  });
  ui.Then([&]{
    /* the group picker: "OK", "Select all", "Select none", "Cancel" */
    ButtonPanel &buttons = TopDialog(ui).GetButtonPanel();
    ui.ClickOn(buttons.GetButton(2));
    ui.Then([&]{
      ui.ClickOn(TopDialog(ui).GetButtonPanel().GetButton(0));
      /* back in the type picker */
      ui.Then([&]{
        auto &form = static_cast<RowFormWidget &>(TopDialog(ui).GetWidget());
        text_after = form.GetDataField(0).GetAsDisplayString();
        length = PickerList(ui).GetLength();
        ui.ClickOn(TopDialog(ui).GetButtonPanel().GetButton(0));
      });
    });
  });

  type = 33;
  EXPECT_EQ(ui.RunModal([&]{ return InfoBoxPicker("x", type) ? 1 : 0; }), 1);
  EXPECT_FALSE(ui.TimedOut());
  EXPECT_EQ(text_before, "All");
  EXPECT_EQ(text_after, "None");
  EXPECT_EQ(GetInfoBoxGroupMaskFilter(), 0u);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(type, 33u);
}

/* OK rebuilds the mask from the rows; Cancel keeps it. */
TEST(InfoBoxPicker, GroupPickerResult)
{
  UiTest::Driver ui;
  std::uint32_t mask = 0b101;

  ui.Then([&]{
    auto &list = static_cast<MultiSelectListWidget &>(TopDialog(ui).GetWidget());
    EXPECT_TRUE(list.IsSelected(0));
    EXPECT_FALSE(list.IsSelected(1));
    list.OnActivateItem(1);
    list.OnActivateItem(2);
    TopDialog(ui).SetModalResult(2);
  });
  EXPECT_EQ(ui.RunModal([&]{ return InfoBoxGroupPicker(mask) ? 1 : 0; }), 1);
  EXPECT_EQ(mask, 0b011u);

  ui.Then([&]{
    ui.ClickOn(TopDialog(ui).GetButtonPanel().GetButton(1));
    ui.Then([&]{ TopDialog(ui).SetModalResult(3); });
  });
  EXPECT_EQ(ui.RunModal([&]{ return InfoBoxGroupPicker(mask) ? 1 : 0; }), 0);
  EXPECT_EQ(mask, 0b011u);
  EXPECT_FALSE(ui.TimedOut());
}
