#include "ListWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/CheckBox.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

ListControl &
ListWidget::CreateList(ContainerWindow &parent, const DialogLook &look,
                       const PixelRect &rc, unsigned row_height)
{
  WindowStyle style;
  style.Hide();
  style.TabStop();
  style.Border();

  auto list = std::make_unique<ListControl>(parent, look, rc, style,
                                            row_height);
  list->SetItemRenderer(this);
  list->SetCursorHandler(this);
  list->SetTouchMode(UIGlobals::IsTouchInputMode());
  list->UpdateItemHeight();

  ListControl &result = *list;
  SetWindow(std::move(list));
  return result;
}

bool
ListWidget::ActivateCursor() noexcept
{
  if (!IsDefined())
    return false;
  ListControl &list = GetList();
  if (list.GetLength() == 0)
    return false;
  return list.OnKeyDown(SDLK_RETURN);
}

PixelSize
ListWidget::GetMinimumSize() const noexcept
{
  const unsigned h = IsDefined() ? GetList().GetItemHeight() : 0;
  return {Layout::scale_1024 * 200 / 1024, 2 * h};
}

PixelSize
ListWidget::GetMaximumSize() const noexcept
{
  return {4096, 4096};
}

bool
ListWidget::SetFocus() noexcept
{
  GetList().SetFocus();
  return true;
}

bool
ListWidget::KeyPress(unsigned key_code) noexcept
{
  if (key_code != SDLK_UP && key_code != SDLK_DOWN)
    return false;
  if (!IsDefined() || !GetList().HasFocus())
    return false;
  return GetList().OnKeyDown(key_code);
}

void
TextListWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  row_height = row_renderer.CalculateLayout(look.text_font);
  CreateList(parent, look, rc, row_height);
}

void
TextListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                            unsigned index) noexcept
{
  if (const char *text = GetRowText(index))
    row_renderer.DrawTextRow(canvas, rc, text);
}

void
MultiSelectListWidget::Prepare(ContainerWindow &, const PixelRect &)
{
  if (IsDefined())
    GetList().SetActivateOnFirstClick(true);
}

void
MultiSelectListWidget::OnActivateItem(unsigned index) noexcept
{
  if (index >= selected.size())
    return;
  selected[index] = !selected[index];
  if (IsDefined())
    GetList().Invalidate();
  OnSelectionChanged();
}

bool
MultiSelectListWidget::KeyPress(unsigned key_code) noexcept
{
  if (ListWidget::KeyPress(key_code))
    return true;

  if ((key_code == SDLK_RETURN || key_code == SDLK_SPACE) && IsDefined() &&
      GetList().HasFocus())
    return GetList().OnKeyDown(SDLK_RETURN);

  return false;
}

void
MultiSelectListWidget::DrawCheckRow(Canvas &canvas, const PixelRect &rc,
                                    std::string_view text,
                                    bool checked) const noexcept
{
  const ListControl &list = GetList();
  const DialogLook &look = list.GetLook();
  const int padding = int(Layout::GetTextPadding());
  const int side = std::max(rc.GetHeight() - 2 * padding, 0);

  const PixelRect box{rc.left + padding, rc.top + padding,
                      rc.left + padding + side, rc.top + padding + side};
  DrawCheckBox(canvas, look, box, checked, list.HasFocus(), false, true);

  const int x = box.right + 2 * padding;
  if (x >= rc.right)
    return;

  canvas.Select(look.text_font);
  canvas.SetBackgroundTransparent();
  const int y = rc.top + (rc.GetHeight() - int(look.text_font.GetHeight())) / 2;
  canvas.DrawClippedText({x, y}, {unsigned(rc.right - x),
                                  unsigned(rc.GetHeight())}, text);
}

std::pair<PixelRect, PixelRect>
HeaderAboveListWidget::Split(const PixelRect &rc) const noexcept
{
  PixelRect top = rc, bottom = rc;
  top.bottom = std::min(rc.bottom, rc.top + int(header_height));
  bottom.top = top.bottom;
  return {top, bottom};
}

PixelSize
HeaderAboveListWidget::GetMinimumSize() const noexcept
{
  PixelSize s = list->GetMinimumSize();
  s.height += header_height;
  return s;
}

PixelSize
HeaderAboveListWidget::GetMaximumSize() const noexcept
{
  PixelSize s = list->GetMaximumSize();
  s.height += header_height;
  return s;
}

void
HeaderAboveListWidget::Initialise(ContainerWindow &parent, const PixelRect &rc)
{
  last_rc = rc;
  const auto [h, l] = Split(rc);
  header->Initialise(parent, h);
  list->Initialise(parent, l);
}

void
HeaderAboveListWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  last_rc = rc;
  const auto [h, l] = Split(rc);
  header->Prepare(parent, h);
  list->Prepare(parent, l);
}

void
HeaderAboveListWidget::Unprepare() noexcept
{
  header->Unprepare();
  list->Unprepare();
}

bool
HeaderAboveListWidget::Save(bool &changed) noexcept
{
  return header->Save(changed) && list->Save(changed);
}

void
HeaderAboveListWidget::Show(const PixelRect &rc)
{
  last_rc = rc;
  const auto [h, l] = Split(rc);
  header->Show(h);
  list->Show(l);
}

void
HeaderAboveListWidget::Hide() noexcept
{
  header->Hide();
  list->Hide();
}

void
HeaderAboveListWidget::Move(const PixelRect &rc)
{
  last_rc = rc;
  const auto [h, l] = Split(rc);
  header->Move(h);
  list->Move(l);
}

bool
HeaderAboveListWidget::SetFocus() noexcept
{
  return list->SetFocus() || header->SetFocus();
}

bool
HeaderAboveListWidget::HasFocus() const noexcept
{
  return header->HasFocus() || list->HasFocus();
}

bool
HeaderAboveListWidget::KeyPress(unsigned key_code) noexcept
{
  return list->KeyPress(key_code) || header->KeyPress(key_code);
}
