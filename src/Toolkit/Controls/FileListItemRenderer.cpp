#include "FileListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Foundation/Time/ISO8601.hpp"

std::string
FormatFileListDate(const BrokenDate &date)
{
  if (!date.IsPlausible())
    return {};

  char buffer[16];
  FormatISO8601Date(buffer, date);
  return buffer;
}

AddFileListItemRenderer::AddFileListItemRenderer(
  const std::vector<FileListEntry> &_list, const DialogLook &_look) noexcept
  :list(_list), look(_look)
{
  row_renderer.CalculateLayout(look.text_font, look.small_font);
}

void
AddFileListItemRenderer::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                                     unsigned index) noexcept
{
  if (index >= list.size())
    return;

  const FileListEntry &file = list[index];
  row_renderer.DrawFirstRow(canvas, rc, file.name);
  if (!file.description.empty())
    row_renderer.DrawSecondRow(canvas, rc, file.description);

  try {
    const std::string date = FormatFileListDate(file.date);
    if (!date.empty())
      row_renderer.DrawRightFirstRow(canvas, rc, date);
  } catch (...) {
    /* no room for the date: the row stands without it */
  }
}
