#include "InfoBoxes/AccessDialogPlacement.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "Forms/Form/Form.hpp"
#include "Forms/Widget/Widget.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

/** A page of a fixed maximum height. */
class Content final : public NullWidget {
public:
  unsigned height;
  explicit Content(unsigned h) noexcept :height(h) {}
  PixelSize GetMaximumSize() const noexcept override { return {100, height}; }
  void Show(const PixelRect &) override {}
  void Hide() noexcept override {}
};

/**
 * Content with a bar along the top while its dialog is taller than
 * wide and at the left otherwise, as a tab widget with an automatic
 * orientation.
 */
class TabsLikeContent final : public NullWidget {
  const Window &dialog;

public:
  explicit TabsLikeContent(const Window &_dialog) noexcept
    :dialog(_dialog) {}

  PixelSize GetMaximumSize() const noexcept override {
    const bool bar_on_top = dialog.GetHeight() >= dialog.GetWidth();
    return {100, bar_on_top ? 140u : 100u};
  }

  void Show(const PixelRect &) override {}
  void Hide() noexcept override {}
};

struct MapFixture {
  UiTest::Driver ui;
  PixelRect area{0, 0, 300, 400};
  std::optional<InfoBoxHooks::MapView> map =
    InfoBoxHooks::MapView{{0, 0, 300, 400}, {0, 0, 300, 500}, false};
  int margin = -1;

  decltype(InfoBoxHooks::get_map_area)::Scoped area_hook{
    InfoBoxHooks::get_map_area, [this]{ return area; }};
  decltype(InfoBoxHooks::get_map_view)::Scoped view_hook{
    InfoBoxHooks::get_map_view, [this]{ return map; }};
  decltype(InfoBoxHooks::set_map_bottom_margin)::Scoped margin_hook{
    InfoBoxHooks::set_map_bottom_margin, [this](int m){ margin = m; }};
};

} // namespace

TEST(AccessDialogPlacement, MarginTable)
{
  const PixelRect map{0, 50, 300, 350};
  const struct {
    int top, bottom, expected;
  } cases[] = {
    /* covering the whole map: the margin is the map's height */
    {0, 400, 300},
    {200, 400, 150},
    /* below the map: no overlap */
    {350, 400, 0},
    {360, 400, 0},
    /* above the map */
    {0, 50, 0},
  };

  for (const auto &c : cases)
    EXPECT_EQ(CalculateMapBottomMargin(c.top, c.bottom, map), c.expected)
      << c.top << ".." << c.bottom;
}

TEST(AccessDialogPlacement, PlaceAndClose)
{
  MapFixture f;
  WndForm dialog(f.ui.GetMainWindow(), f.ui.GetLook(), {0, 0, 200, 200},
                 "InfoBox");
  const int frame = int(dialog.GetHeight()) -
    int(dialog.GetClientAreaWindow().GetHeight());

  PlaceDialogAtBottom(dialog, Content(100));
  const int h = 100 + frame + 2;
  EXPECT_EQ(dialog.GetTopLeft().y, 400 - h);
  EXPECT_EQ(int(dialog.GetHeight()), h);
  EXPECT_EQ(int(dialog.GetWidth()), 300);
  EXPECT_EQ(f.margin, h);

  /* taller than the area: the dialog fills it */
  PlaceDialogAtBottom(dialog, Content(1000));
  EXPECT_EQ(dialog.GetTopLeft().y, 0);
  EXPECT_EQ(f.margin, 400);

  SetInfoBoxAccessDialog(&dialog, 4);
  EXPECT_FALSE(CloseInfoBoxAccessDialogUnless(4));
  EXPECT_EQ(f.margin, 400);
  EXPECT_TRUE(CloseInfoBoxAccessDialogUnless(5));
  EXPECT_EQ(f.margin, 0);
  EXPECT_EQ(dialog.GetModalResult(), 3);
  EXPECT_FALSE(CloseInfoBoxAccessDialogUnless(5));
}

TEST(AccessDialogPlacement, PanBottomMargin)
{
  MapFixture f;
  const struct {
    bool panning;
    PixelRect parent;
    unsigned n;
    int expected;
  } cases[] = {
    {true, {0, 0, 300, 500}, 2, 250},
    {false, {0, 0, 300, 500}, 2, 0},
    /* landscape */
    {true, {0, 0, 500, 300}, 2, 0},
    {true, {0, 0, 300, 500}, 0, 0},
    /* square counts as portrait */
    {true, {0, 0, 400, 400}, 3, 133},
  };

  for (const auto &c : cases) {
    f.map->panning = c.panning;
    f.map->parent_client = c.parent;
    SetPanBottomMargin(c.n);
    EXPECT_EQ(f.margin, c.expected);
  }
}

TEST(AccessDialogPlacement, ShapeChangeSettlesTheHeight)
{
  /* tall before: 140 asked for; the strip at the bottom is wide, where
     the content needs only 100 */
  MapFixture f;
  WndForm dialog(f.ui.GetMainWindow(), f.ui.GetLook(), {0, 0, 100, 300},
                 "InfoBox");
  const int frame = int(dialog.GetHeight()) -
    int(dialog.GetClientAreaWindow().GetHeight());

  PlaceDialogAtBottom(dialog, TabsLikeContent(dialog));
  EXPECT_EQ(int(dialog.GetHeight()), 100 + frame + 2);
  EXPECT_EQ(dialog.GetTopLeft().y, 400 - (100 + frame + 2));
  EXPECT_EQ(f.margin, 100 + frame + 2);
}
