#include "FileMultiSelectWidget.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/Info/HelpDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/CheckBox.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

static bool
Contains(const std::vector<std::string> &v, const std::string &s) noexcept
{
  return std::find(v.begin(), v.end(), s) != v.end();
}

static const char *
BaseName(const std::string &path) noexcept
{
  const Path base = Path(path.c_str()).GetBase();
  return base.IsNull() ? path.c_str() : base.c_str();
}

bool
CompareFileItems(const FileMultiSelectWidget::FileItem &a,
                 const FileMultiSelectWidget::FileItem &b) noexcept
{
  if (a.is_parent != b.is_parent)
    return a.is_parent;
  if (a.is_directory != b.is_directory)
    return a.is_directory;
  return std::strcoll(BaseName(a.path), BaseName(b.path)) < 0;
}

FileMultiSelectWidget::FileMultiSelectWidget(ListFunction list,
                                             TextFunction primary,
                                             std::string _caption)
  :list_function(std::move(list)), primary_text(std::move(primary)),
   caption(std::move(_caption)) {}

FileMultiSelectWidget::FileMultiSelectWidget(MultiFileDataField &df,
                                             TextFunction primary,
                                             std::string _caption,
                                             std::string _help_text)
  :data_field(&df), primary_text(std::move(primary)),
   caption(std::move(_caption)), help_text(std::move(_help_text)) {}

std::string
FileMultiSelectWidget::PrimaryText(const FileItem &item) const
{
  if (primary_text)
    return primary_text(item);
  const Path base = Path(item.path.c_str()).GetBase();
  return base.c_str() != nullptr ? std::string(base.c_str()) : item.path;
}

void
FileMultiSelectWidget::Refresh()
{
  /* 1: what was there */
  std::vector<std::string> old_selected;
  std::vector<FileItem> old_items;
  if (refreshed_once) {
    old_selected = GetSelectedPaths();
    old_items = std::move(items);
  }
  items.clear();
  std::vector<std::string> old_paths;
  old_paths.reserve(old_items.size());
  for (const auto &i : old_items)
    old_paths.push_back(i.path);

  /* 2: the new rows */
  if (data_field == nullptr) {
    if (list_function)
      for (auto &i : list_function()) {
        if (!i.is_directory && filter && !filter(i.path))
          continue;
        items.push_back(std::move(i));
      }
  } else {
    FileDataField &files = data_field->GetFileDataField();
    const unsigned n = files.GetNumFiles();
    for (unsigned i = 0; i < n; ++i) {
      const std::string &path = files.GetItem(i).path;
      if (path.empty() || (filter && !filter(path)))
        continue;
      items.push_back({path, false, false, true});
    }
  }

  auto listed = [this](const std::string &path) {
    return std::any_of(items.begin(), items.end(),
                       [&](const FileItem &i) { return i.path == path; });
  };

  /* 3..5: a data field never loses a file it once showed, nor one it
     has selected */
  std::vector<std::string> field_selection;
  if (data_field != nullptr) {
    field_selection = data_field->GetPathFiles();
    if (refreshed_once)
      for (auto &i : old_items)
        if (!listed(i.path))
          items.push_back(std::move(i));
    for (const auto &p : field_selection)
      if (!p.empty() && !listed(p))
        items.push_back({p, false, false, false});
  }

  /* 6 */
  SetSelectionSize(GetRowCount());
  SetListLength();

  /* 7: the selection back */
  for (unsigned row = 0; row < items.size(); ++row) {
    const FileItem &i = items[row];
    if (i.is_directory)
      continue;
    bool select;
    if (refreshed_once)
      select = Contains(old_selected, i.path) ||
        (data_field != nullptr && Contains(field_selection, i.path) &&
         !Contains(old_paths, i.path));
    else
      select = data_field != nullptr && Contains(field_selection, i.path);
    if (select)
      MultiSelectListWidget::SetSelected(row, true);
  }

  refreshed_once = true;

  if (GetRowCount() > 0) {
    Invalidate();
    OnSelectionChanged();
  }
}

std::vector<std::string>
FileMultiSelectWidget::GetSelectedPaths() const
{
  std::vector<std::string> paths;
  for (unsigned row = 0; row < items.size(); ++row)
    if (!items[row].is_directory && IsSelected(row))
      paths.push_back(items[row].path);
  return paths;
}

unsigned
FileMultiSelectWidget::GetSelectedCount() const noexcept
{
  unsigned n = 0;
  for (unsigned row = 0; row < GetRowCount(); ++row)
    if (IsSelected(row))
      ++n;
  return n;
}

void
FileMultiSelectWidget::SelectAllFiles() noexcept
{
  for (unsigned row = 0; row < items.size(); ++row)
    MultiSelectListWidget::SetSelected(row, !items[row].is_directory);
  Invalidate();
  OnSelectionChanged();
}

void
FileMultiSelectWidget::SetAllSelected(bool value) noexcept
{
  if (GetRowCount() == 0)
    return;
  for (unsigned row = 0; row < GetRowCount(); ++row)
    MultiSelectListWidget::SetSelected(row, value);
  Invalidate();
  OnSelectionChanged();
}

void
FileMultiSelectWidget::SetSelected(unsigned row, bool value) noexcept
{
  if (row >= GetRowCount() || IsSelected(row) == value)
    return;
  MultiSelectListWidget::SetSelected(row, value);
  Invalidate();
  OnSelectionChanged();
}

void
FileMultiSelectWidget::SetCursor(unsigned row) noexcept
{
  if (IsDefined())
    GetList().SetCursorIndex(row);
}

int
FileMultiSelectWidget::FindRow(const std::string &path) const noexcept
{
  for (unsigned row = 0; row < items.size(); ++row)
    if (items[row].path == path)
      return int(row);
  return -1;
}

void
FileMultiSelectWidget::Invalidate() noexcept
{
  if (IsDefined())
    GetList().Invalidate();
}

void
FileMultiSelectWidget::UpdateRowHeight() noexcept
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  if (!look.text_font.IsDefined()) {
    row_height = 20;
    return;
  }

  one_row.CalculateLayout(look.text_font);
  if (two_rows && look.small_font.IsDefined()) {
    row_height = two_rows_renderer.CalculateLayout(look.text_font,
                                                   look.small_font);
    return;
  }

  unsigned hp, vp;
  row_height = Layout::GetMinimumControlHeight(look.text_font, hp, vp);
}

void
FileMultiSelectWidget::SetListLength() noexcept
{
  if (!IsDefined())
    return;
  UpdateRowHeight();
  ListControl &list = GetList();
  list.SetItemHeight(row_height);
  list.SetLength(GetRowCount());
}

void
FileMultiSelectWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  two_rows = bool(second_text) || bool(second_right_text);
  UpdateRowHeight();
  CreateList(parent, UIGlobals::GetDialogLook(), rc, row_height);
  MultiSelectListWidget::Prepare(parent, rc);
  SetListLength();
}

void
FileMultiSelectWidget::Show(const PixelRect &rc)
{
  /* re-entered dialogs show the directory as it is now */
  Refresh();
  MultiSelectListWidget::Show(rc);
}

bool
FileMultiSelectWidget::KeyPress(unsigned key_code) noexcept
{
  return MultiSelectListWidget::KeyPress(key_code);
}

void
FileMultiSelectWidget::OnActivateItem(unsigned index) noexcept
{
  if (IsEmptyMode()) {
    if (empty_action)
      empty_action();
    return;
  }

  if (index >= items.size())
    return;

  const FileItem &item = items[index];
  if (item.is_directory) {
    if (on_directory_activated) {
      const std::string path = item.path;
      on_directory_activated(path);
    }
    return;
  }

  if (on_file_activated) {
    const std::string path = item.path;
    on_file_activated(path);
    return;
  }

  MultiSelectListWidget::OnActivateItem(index);
}

void
FileMultiSelectWidget::OnSelectionChanged() noexcept
{
  if (on_selection_changed)
    on_selection_changed();
}

bool
FileMultiSelectWidget::ShowHelp() const
{
  if (help_text.empty())
    return false;

  char title[128];
  std::snprintf(title, sizeof(title), TranslateText("%s: %s"),
                TranslateText("Help"), caption.c_str());
  HelpDialog(title, help_text.c_str());
  return true;
}

void
FileMultiSelectWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                                   unsigned index) noexcept
{
  const DialogLook &look = GetList().GetLook();
  const int padding = int(Layout::GetTextPadding());

  if (IsEmptyMode()) {
    if (index != 0)
      return;
    const char *text = TranslateText("Press here to download");
    if (two_rows) {
      two_rows_renderer.DrawFirstRow(canvas, rc, TranslateText("None"));
      two_rows_renderer.DrawSecondRow(canvas, rc, text);
    } else
      one_row.DrawTextRow(canvas, rc, text);
    return;
  }

  if (index >= items.size())
    return;

  const FileItem &item = items[index];
  canvas.SetBackgroundTransparent();

  if (item.is_directory) {
    /* no folder bitmap: the name alone says it */
    const std::string text = item.is_parent ? std::string("...")
      : PrimaryText(item);
    if (two_rows)
      two_rows_renderer.DrawFirstRow(canvas, rc, text);
    else
      one_row.DrawTextRow(canvas, rc, text);
    return;
  }

  PixelRect text_rc = rc;
  if (check_boxes) {
    const int side = std::max(rc.GetHeight() - 2 * padding, 0);
    const PixelRect box{rc.left + padding, rc.top + padding,
                        rc.left + padding + side, rc.top + padding + side};
    DrawCheckBox(canvas, look, box, IsSelected(index), GetList().HasFocus(),
                 false, true);
    text_rc.left = box.right + padding;
    if (text_rc.left >= rc.right)
      return;
  }

  const std::string primary = PrimaryText(item);
  if (two_rows) {
    two_rows_renderer.DrawFirstRow(canvas, text_rc, primary);
    if (second_text)
      two_rows_renderer.DrawSecondRow(canvas, text_rc, second_text(item));
    if (first_right_text)
      if (const auto t = first_right_text(item); !t.empty())
        two_rows_renderer.DrawRightFirstRow(canvas, text_rc, t);
    if (second_right_text)
      if (const auto t = second_right_text(item); !t.empty())
        two_rows_renderer.DrawRightSecondRow(canvas, text_rc, t);
  } else {
    const int left_end = one_row.NextColumn(canvas, text_rc, primary);
    one_row.DrawTextRow(canvas, text_rc, primary);
    if (first_right_text)
      if (const auto t = first_right_text(item); !t.empty() &&
          left_end + padding < one_row.PreviousRightColumn(canvas, text_rc, t))
        one_row.DrawRightColumn(canvas, text_rc, t);
  }
}
