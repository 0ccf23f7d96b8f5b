#include "AccessDialogPlacement.hpp"
#include "InfoBoxesHooks.hpp"
#include "Forms/Form/Form.hpp"
#include "Forms/Widget/Widget.hpp"

#include <algorithm>

namespace {

/* at most one access dialog exists */
WndForm *open_dialog = nullptr;
int open_index = -1;

} // namespace

int
CalculateMapBottomMargin(int dialog_top, int dialog_bottom,
                         const PixelRect &map) noexcept
{
  const int map_top = map.top, map_height = map.bottom - map.top;
  if (map_top < dialog_bottom && dialog_top < map_top + map_height)
    return map_top + map_height - std::max(dialog_top, map_top);
  return 0;
}

/** Moves @p dialog to the bottom of @p area for content of @p height;
    the dialog's new top. */
static int
PlaceAtBottom(WndForm &dialog, const PixelRect &area, unsigned height)
{
  const int frame = int(dialog.GetHeight()) -
    int(dialog.GetClientAreaWindow().GetHeight());
  const int h = int(height) + frame + 2;

  const int top = h < area.bottom - area.top ? area.bottom - h : area.top;
  dialog.Move(PixelRect{area.left, top, area.right, area.bottom});
  return top;
}

void
PlaceDialogAtBottom(WndForm &dialog, const Widget &content)
{
  const PixelRect area = InfoBoxHooks::get_map_area();
  const unsigned height = content.GetMaximumSize().height;
  int top = PlaceAtBottom(dialog, area, height);

  /* the new shape may turn a tab bar from a row into a column or back,
     which changes the height asked for; once more settles it, since a
     lower dialog only keeps a column and a higher one a row */
  if (const unsigned settled = content.GetMaximumSize().height;
      settled != height)
    top = PlaceAtBottom(dialog, area, settled);

  if (const auto map = InfoBoxHooks::get_map_view())
    InfoBoxHooks::set_map_bottom_margin(
      CalculateMapBottomMargin(top, area.bottom, map->position));
}

void
SetInfoBoxAccessDialog(WndForm *dialog, int index) noexcept
{
  open_dialog = dialog;
  open_index = dialog != nullptr ? index : -1;
}

void
CloseInfoBoxAccessDialog() noexcept
{
  if (open_dialog == nullptr)
    return;

  WndForm *dialog = open_dialog;
  open_dialog = nullptr;
  open_index = -1;
  dialog->SetModalResult(3);
  /* a dialog opened on top of it keeps it waiting: out of sight now */
  dialog->Hide();

  if (InfoBoxHooks::get_map_view())
    InfoBoxHooks::set_map_bottom_margin(0);
}

bool
CloseInfoBoxAccessDialogUnless(int index) noexcept
{
  if (open_dialog == nullptr || open_index == index)
    return false;

  CloseInfoBoxAccessDialog();
  return true;
}

void
SetPanBottomMargin(unsigned n) noexcept
{
  const auto map = InfoBoxHooks::get_map_view();
  if (!map)
    return;

  const PixelRect &parent = map->parent_client;
  const int height = parent.bottom - parent.top;
  const bool portrait = height >= parent.right - parent.left;
  InfoBoxHooks::set_map_bottom_margin(map->panning && portrait && n != 0
                                      ? height / int(n)
                                      : 0);
}
