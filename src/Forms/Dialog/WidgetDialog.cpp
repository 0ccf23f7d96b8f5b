#include "WidgetDialog.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/SingleWindow.hpp"
#include "Foundation/OS/Translation.hpp"

AutoSizeLayout
CalculateAutoSize(const PixelRect &area, PixelSize min, PixelSize max,
                  unsigned c, std::span<const unsigned> widths)
{
  const int H = area.GetHeight(), W = area.GetWidth();
  const int v = int(Layout::min_control_height);
  const int need_h = int(c + max.height) + 2;
  const int need_w = int(max.width) + 2;

  AutoSizeLayout result;
  result.left = v + int(min.height) + 2 + int(c) >= H ||
    (v + need_h >= H && H < W);

  PixelRect rc = area;
  if (result.left) {
    if (need_h < H)
      rc.bottom = area.top + need_h;
    const auto g = ButtonPanelLayout::Left(widths, rc);
    if (g.remaining.GetWidth() > need_w)
      rc.right -= g.remaining.GetWidth() - need_w;
  } else {
    if (need_w < W)
      rc.right = area.left + need_w;
    const auto g = ButtonPanelLayout::Bottom(widths, rc);
    if (g.remaining.GetHeight() > need_h)
      rc.bottom -= g.remaining.GetHeight() - need_h;
  }

  const int width = rc.GetWidth(), height = rc.GetHeight();
  result.form = {PixelPoint{area.left + (W - width) / 2,
                            area.top + (H - height) / 2},
                 rc.GetSize()};
  return result;
}

static PixelRect
GetDialogAreaOf(UI::SingleWindow &main) noexcept
{
  return main.GetDialogArea(main.GetClientRect());
}

WidgetDialog::WidgetDialog(Auto, UI::SingleWindow &parent,
                           const DialogLook &_look, std::string_view caption)
  :WndForm(_look), buttons(client_area, _look.button),
   widget(client_area, PixelRect{}), auto_size(true)
{
  Create(parent, GetDialogAreaOf(parent), caption);
}

WidgetDialog::WidgetDialog(Auto tag, UI::SingleWindow &parent,
                           const DialogLook &_look, std::string_view caption,
                           std::unique_ptr<Widget> w)
  :WidgetDialog(tag, parent, _look, caption)
{
  SetWidget(std::move(w));
}

WidgetDialog::WidgetDialog(Full, UI::SingleWindow &parent,
                           const DialogLook &_look, std::string_view caption)
  :WndForm(_look), buttons(client_area, _look.button),
   widget(client_area, PixelRect{}), full(true)
{
  Create(parent, GetDialogAreaOf(parent), caption);
}

WidgetDialog::WidgetDialog(Full tag, UI::SingleWindow &parent,
                           const DialogLook &_look, std::string_view caption,
                           std::unique_ptr<Widget> w)
  :WidgetDialog(tag, parent, _look, caption)
{
  SetWidget(std::move(w));
}

WidgetDialog::WidgetDialog(UI::SingleWindow &parent, const DialogLook &_look,
                           const PixelRect &rc, std::string_view caption,
                           std::unique_ptr<Widget> w)
  :WndForm(_look), buttons(client_area, _look.button),
   widget(client_area, PixelRect{})
{
  Create(parent, rc, caption);
  SetWidget(std::move(w));
}

WidgetDialog::~WidgetDialog() noexcept
{
  /* while the widget and the buttons still exist */
  Destroy();
}

PixelRect
WidgetDialog::GetDialogArea() noexcept
{
  return GetDialogAreaOf(GetMainWindow());
}

void
WidgetDialog::LayoutWidget()
{
  widget.Move(buttons.UpdateLayout(client_area.GetClientRect()));
}

void
WidgetDialog::SetWidget(std::unique_ptr<Widget> w)
{
  widget.Set(std::move(w));
  LayoutWidget();

  if (auto_size)
    AutoSize(GetDialogArea());
}

void
WidgetDialog::AutoSize(const PixelRect &area)
{
  widget.Prepare();

  PixelSize min{0, 0}, max{0, 0};
  if (widget.IsDefined()) {
    min = widget.Get()->GetMinimumSize();
    max = widget.Get()->GetMaximumSize();
  }

  const AutoSizeLayout l = CalculateAutoSize(area, min, max, GetTitleHeight(),
                                             buttons.GetButtonWidths());

  Resize(l.form.GetSize());

  const PixelRect rc = client_area.GetClientRect();
  widget.Move(l.left ? buttons.LeftLayout(rc) : buttons.BottomLayout(rc));

  Move(l.form.GetTopLeft());
}

int
WidgetDialog::ShowModal()
{
  if (auto_size)
    AutoSize(GetDialogArea());
  else
    LayoutWidget();

  widget.Show();

  if (!auto_size)
    /* a prepared widget may report other sizes */
    LayoutWidget();

  const int result = WndForm::ShowModal();
  widget.Hide();
  return result;
}

void
WidgetDialog::SetModalResult(int result) noexcept
{
  if (result == 2 && !widget.Save(changed))
    /* the input is not acceptable: the dialog stays open */
    return;

  WndForm::SetModalResult(result);
}

void
WidgetDialog::ReinitialiseLayout(const PixelRect &area)
{
  if (full)
    Move(area);
  else if (auto_size)
    AutoSize(area);
  else
    WndForm::ReinitialiseLayout(area);
}

void
WidgetDialog::SetDefaultFocus() noexcept
{
  if (!widget.SetFocus())
    WndForm::SetDefaultFocus();
}

bool
WidgetDialog::OnAnyKeyDown(unsigned key_code)
{
  return widget.KeyPress(key_code) || buttons.KeyPress(key_code) ||
    WndForm::OnAnyKeyDown(key_code);
}

void
WidgetDialog::OnDestroy() noexcept
{
  widget.Unprepare();
  WndForm::OnDestroy();
}

void
WidgetDialog::OnResize(PixelSize new_size)
{
  WndForm::OnResize(new_size);

  if (!auto_size && client_area.IsDefined())
    LayoutWidget();
}

/** Takes the caller's widget back from the dialog on every path. */
class BorrowedWidget {
  WidgetDialog &dialog;

public:
  explicit BorrowedWidget(WidgetDialog &_dialog) noexcept
    :dialog(_dialog) {}

  ~BorrowedWidget() noexcept {
    (void)dialog.StealWidget().release();
  }
};

static bool
RunOkCancel(WidgetDialog &dialog, Widget &widget)
{
  dialog.AddButton(TranslateText("OK"), 2);
  dialog.AddButton(TranslateText("Cancel"), 3);

  /* the caller keeps ownership */
  const BorrowedWidget borrowed(dialog);
  dialog.SetWidget(std::unique_ptr<Widget>(&widget));

  const int result = dialog.ShowModal();
  return result == 2 && dialog.GetChanged();
}

bool
ShowOkCancelWidgetDialog(UI::SingleWindow &parent, const DialogLook &look,
                         std::string_view caption, Widget &widget)
{
  WidgetDialog dialog(WidgetDialog::Auto{}, parent, look, caption);
  return RunOkCancel(dialog, widget);
}

bool
ShowOkCancelWidgetDialog(UI::SingleWindow &parent, const DialogLook &look,
                         const PixelRect &rc, std::string_view caption,
                         Widget &widget)
{
  WidgetDialog dialog(parent, look, rc, caption, nullptr);
  return RunOkCancel(dialog, widget);
}
