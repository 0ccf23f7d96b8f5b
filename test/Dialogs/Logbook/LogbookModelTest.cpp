#include "Dialogs/Logbook/LogbookModel.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace {

/* every column 60 px, the place 150 px */
unsigned
Width(LogbookColumn kind) noexcept
{
  return kind == LogbookColumn::PLACE ? 150 : 60;
}

std::vector<LogbookColumn>
Kinds(const std::vector<LogbookColumnLayout> &columns)
{
  std::vector<LogbookColumn> kinds;
  for (const auto &c : columns)
    kinds.push_back(c.kind);
  return kinds;
}

} // namespace

TEST(LogbookDialogModel, ColumnsByWidth)
{
  using C = LogbookColumn;

  /* narrow: the first three of the priority, even when they do not fit */
  for (unsigned width : {100u, 200u, 239u}) {
    const auto columns = LayoutLogbookColumns(width, Width);
    EXPECT_EQ(Kinds(columns), (std::vector<C>{C::DATE, C::TAKEOFF, C::TIME}));
  }

  /* Date, Takeoff, Time, Free and Place fit; Place takes the rest */
  auto columns = LayoutLogbookColumns(400, Width);
  EXPECT_EQ(Kinds(columns),
            (std::vector<C>{C::DATE, C::TAKEOFF, C::TIME, C::PLACE, C::FREE}));
  EXPECT_EQ(columns[3].width, 400u - 4 * 60);
  EXPECT_EQ(columns[4].x, 400 - 60);
  EXPECT_TRUE(columns[4].right_aligned);
  EXPECT_FALSE(columns[0].right_aligned);

  /* wide: all eleven side by side in kind order */
  columns = LayoutLogbookColumns(2000, Width);
  ASSERT_EQ(columns.size(), N_LOGBOOK_COLUMNS);
  int x = 0;
  for (unsigned i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(unsigned(columns[i].kind), i);
    EXPECT_EQ(columns[i].x, x);
    x += int(columns[i].width);
  }
  EXPECT_EQ(x, 2000);
}

TEST(LogbookDialogModel, CellTexts)
{
  LogbookEntry e;
  e.takeoff = {2024, 7, 14, 23, 50, 0};
  e.launch = LaunchType::WINCH;
  e.dmst_distance = 312400;
  e.dmst_shape = DmstShape::TRIANGLE;
  e.dmst_points = 411.6;
  const auto km = [](double m) { return fmt::format("{:.0f} km", m / 1000); };

  /* a missing landing: "--:--" and no time */
  EXPECT_EQ(LogbookCellText(e, LogbookColumn::LANDING, 0, km), "--:--");
  EXPECT_EQ(LogbookCellText(e, LogbookColumn::TIME, 0, km), "");
  EXPECT_EQ(LogbookCellText(e, LogbookColumn::FREE, 0, km), "");

  /* local times: two hours east of UTC is the next day */
  EXPECT_EQ(LogbookCellText(e, LogbookColumn::DATE, 120, km), "2024-07-15");
  EXPECT_EQ(LogbookCellText(e, LogbookColumn::TAKEOFF, 120, km), "01:50");

  e.landing = {2024, 7, 15, 2, 5, 0};
  EXPECT_EQ(LogbookCellText(e, LogbookColumn::TIME, 0, km), "2:15");
  EXPECT_EQ(LogbookCellText(e, LogbookColumn::LAUNCH, 0, km), "W");
  EXPECT_EQ(LogbookCellText(e, LogbookColumn::DMST, 0, km), "312 km T");
  EXPECT_EQ(LogbookCellText(e, LogbookColumn::POINTS, 0, km), "412");
}

TEST(LogbookDialogModel, EditReportsChanges)
{
  LogbookEntry e;
  e.pilot = "A";
  EXPECT_FALSE(ApplyLogbookEdit(e, {LaunchType::UNKNOWN, "A", "", ""}));
  EXPECT_TRUE(ApplyLogbookEdit(e, {LaunchType::WINCH, "A", "", ""}));
  EXPECT_EQ(e.launch, LaunchType::WINCH);
}
