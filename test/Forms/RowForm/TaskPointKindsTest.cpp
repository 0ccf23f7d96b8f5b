#include "Forms/RowForm/TaskPointKinds.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/FormsTestUtil.hpp"
#include "Forms/UIGlobals.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

TEST(TaskPointKinds, MaskBecomesChoices)
{
  UiTest::Driver ui;
  LayoutValues layout;
  RowFormWidget form(ui.GetLook());
  form.Initialise(ui.GetMainWindow(), {0, 0, 300, 200});
  form.Prepare(ui.GetMainWindow(), {0, 0, 300, 200});

  const struct {
    std::uint32_t mask;
    unsigned current;
    std::vector<unsigned> ids;
    unsigned selected;
  } cases[] = {
    {0b111, 1, {0, 1, 2}, 1},
    /* the finish kinds; bits past the last kind are ignored */
    {(1u << 12) | (1u << 13) | (1u << 14) | (1u << 25), 14, {12, 13, 14}, 14},
    {(1u << 18) | (1u << 3), 18, {3, 18}, 18},
  };

  for (const auto &c : cases) {
    WndProperty *row = form.AddEnumEmpty("Kind", nullptr);
    ASSERT_NE(row, nullptr);
    unsigned notified = 0;
    row->GetDataField()->SetOnModified([&]{ ++notified; });

    FillTaskPointKinds(*row, c.mask, c.current);

    auto &df = static_cast<DataFieldEnum &>(*row->GetDataField());
    EXPECT_TRUE(df.IsItemHelpEnabled());
    ASSERT_EQ(df.Count(), c.ids.size());
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
      EXPECT_EQ(df[i].id, c.ids[i]);
      EXPECT_EQ(df[i].name, GetTaskPointKindName(c.ids[i]));
      EXPECT_EQ(df[i].help, GetTaskPointKindHelp(c.ids[i]));
    }
    EXPECT_EQ(df.GetValue(), c.selected);
    EXPECT_EQ(notified, 0u);
  }

  auto &first = static_cast<DataFieldEnum &>(*form.GetControl(0).GetDataField());
  EXPECT_EQ(first[0].name, "FAI start quadrant");
  EXPECT_EQ(first[1].name, "Start line");
  EXPECT_EQ(first[2].name, "Start cylinder");
  EXPECT_STREQ(first.GetAsString(), "Start line");
}
