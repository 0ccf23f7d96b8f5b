#include "WindowControl.hpp"
#include "Forms/DataField/Edit.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/LargeTextWindow.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstring>

void
WindowControl::Create(ContainerWindow &parent, const PixelRect &rc,
                      const char *_caption, int _caption_width,
                      const WindowStyle style)
{
  CopyTruncateString(caption, sizeof(caption),
                     _caption != nullptr ? _caption : "");
  caption_width = _caption_width;
  PaintWindow::Create(&parent, rc, style);
}

void
WindowControl::SetCaption(const char *text) noexcept
{
  if (text == nullptr)
    text = "";

  char buffer[sizeof(caption)];
  CopyTruncateString(buffer, sizeof(buffer), text);
  if (std::strcmp(buffer, caption) == 0)
    return;

  std::strcpy(caption, buffer);
  Invalidate();
}

bool
WindowControl::OnHelp()
{
  if (help_text == nullptr)
    return false;

  DataFieldEditors::show_help(caption, help_text);
  return true;
}

/** One typographic point in pixels. */
static int
PointPixels() noexcept
{
  return std::max(1, int(Layout::pt_scale / 1024));
}

static Color
HalfBrightness(const Color &c) noexcept
{
  return Color(c.RedByte() / 2, c.GreenByte() / 2, c.BlueByte() / 2);
}

static int
Padding() noexcept
{
  return int(Layout::GetTextPadding());
}

WndProperty::WndProperty(const DialogLook &_look) noexcept
  :look(_look), edit_callback(EditDataFieldByType)
{
}

WndProperty::WndProperty(ContainerWindow &parent, const DialogLook &_look,
                         const char *_caption, const PixelRect &rc,
                         int _caption_width, const WindowStyle style)
  :WndProperty(_look)
{
  Create(parent, rc, _caption, _caption_width, style);
}

WndProperty::~WndProperty() noexcept
{
  Destroy();
}

void
WndProperty::UpdateLayout() noexcept
{
  const PixelRect client = GetClientRect();
  const int pt = PointPixels();
  edit_rc = {client.left + pt, client.top + pt, client.right - pt,
             client.bottom - pt};

  if (caption_width >= 0)
    edit_rc.left += caption_width;
  else
    edit_rc.top = pt + int(look.text_font.GetHeight());

  if (edit_rc.right < edit_rc.left)
    edit_rc.right = edit_rc.left;
  if (edit_rc.bottom < edit_rc.top)
    edit_rc.bottom = edit_rc.top;

  Invalidate();
}

void
WndProperty::SetDataField(DataField *df) noexcept
{
  data_field.reset(df);
  UpdateLayout();
  RefreshDisplay();
}

void
WndProperty::RefreshDisplay() noexcept
{
  if (data_field == nullptr)
    return;
  const char *s = data_field->GetAsDisplayString();
  SetText(s != nullptr ? s : "");
}

void
WndProperty::SetText(const char *text) noexcept
{
  if (text == nullptr)
    text = "";
  if (value == text)
    return;
  value = text;
  Invalidate();
}

void
WndProperty::SetValueUserUnit(double system_value, UnitGroup group) noexcept
{
  auto *df = dynamic_cast<DataFieldFloat *>(data_field.get());
  if (df == nullptr)
    return;

  const Unit unit = Units::GetUserUnitByGroup(group);
  df->SetUnits(Units::GetUnitName(unit));
  df->SetValue(Units::ToUserUnit(system_value, unit));
  RefreshDisplay();
}

void
WndProperty::SetWarning(bool value_) noexcept
{
  if (warning == value_)
    return;
  warning = value_;
  Invalidate();
}

void
WndProperty::SetValueColor(std::optional<Color> color) noexcept
{
  if (value_color == color)
    return;
  value_color = color;
  Invalidate();
}

void
WndProperty::SetCaptionWidth(int width) noexcept
{
  if (width == caption_width)
    return;
  caption_width = width;
  UpdateLayout();
}

unsigned
WndProperty::GetRecommendedCaptionWidth() const noexcept
{
  return look.text_font.TextSize(GetCaption()).width + 2 * Padding();
}

bool
WndProperty::TextFits() const noexcept
{
  const int width = int(look.text_font.TextSize(value).width);
  return width <= (edit_rc.right - edit_rc.left) - 4 * Padding();
}

namespace {

/** The whole text of a read-only value. */
class FullTextWidget final : public WindowWidget {
  const DialogLook &look;
  std::string text;

public:
  FullTextWidget(const DialogLook &_look, std::string_view _text)
    :look(_look), text(_text) {}

  PixelSize GetMinimumSize() const noexcept override { return {100, 50}; }
  PixelSize GetMaximumSize() const noexcept override { return {4096, 4096}; }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    auto w = std::make_unique<LargeTextWindow>();
    WindowStyle style;
    style.Hide();
    style.TabStop();
    w->Create(&parent, rc, style);
    w->SetFont(look.text_font);
    w->SetText(text.c_str());
    SetWindow(std::move(w));
  }

  void Unprepare() noexcept override {
    DeleteWindow();
  }
};

} // namespace

void
WndProperty::ShowFullText()
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  WidgetDialog dialog(WidgetDialog::Full{}, *main, look, GetCaption(),
                      std::make_unique<FullTextWidget>(look, value));
  dialog.AddButton(TranslateText("Close"), 2);
  dialog.ShowModal();
}

bool
WndProperty::BeginEditing()
{
  if (read_only) {
    if (!TextFits()) {
      ShowFullText();
      return true;
    }
    return false;
  }

  if (data_field != nullptr && edit_callback) {
    if (edit_callback(GetCaption(), *data_field, help_text)) {
      RefreshDisplay();
      return true;
    }
    return false;
  }

  return OnHelp();
}

void
WndProperty::OnResize(PixelSize new_size)
{
  WindowControl::OnResize(new_size);
  UpdateLayout();
}

bool
WndProperty::OnMouseDown(PixelPoint)
{
  if (read_only && TextFits())
    return false;

  dragging = true;
  pressed = true;
  Invalidate();
  SetCapture();
  return true;
}

bool
WndProperty::OnMouseMove(PixelPoint p, unsigned)
{
  if (!dragging)
    return false;

  const bool inside = GetClientRect().Contains(p);
  if (inside != pressed) {
    pressed = inside;
    Invalidate();
  }
  return true;
}

bool
WndProperty::OnMouseUp(PixelPoint)
{
  if (!dragging)
    return false;

  dragging = false;
  ReleaseCapture();

  if (pressed) {
    pressed = false;
    Invalidate();
    BeginEditing();
  }
  return true;
}

void
WndProperty::OnCancelMode() noexcept
{
  dragging = pressed = false;
  Invalidate();
  WindowControl::OnCancelMode();
}

bool
WndProperty::OnKeyCheck(unsigned key_code) const
{
  switch (key_code) {
  case SDLK_RETURN:
    return true;
  case SDLK_LEFT:
  case SDLK_RIGHT:
    return !read_only;
  default:
    return WindowControl::OnKeyCheck(key_code);
  }
}

bool
WndProperty::OnKeyDown(unsigned key_code)
{
  switch (key_code) {
  case SDLK_RETURN:
    BeginEditing();
    return true;

  case SDLK_RIGHT:
  case SDLK_LEFT:
    if (read_only)
      return false;
    if (data_field != nullptr) {
      if (key_code == SDLK_RIGHT)
        data_field->Inc();
      else
        data_field->Dec();
      RefreshDisplay();
    }
    return true;

  default:
    return WindowControl::OnKeyDown(key_code);
  }
}

void
WndProperty::OnSetFocus() noexcept
{
  WindowControl::OnSetFocus();
  Invalidate();
  ScrollParentTo();
}

void
WndProperty::OnKillFocus() noexcept
{
  WindowControl::OnKillFocus();
  Invalidate();
}

void
WndProperty::OnPaint(Canvas &canvas)
{
  const bool focused = HasFocus();
  const bool dark = look.dark_mode;
  const int padding = Padding();

  if (pressed)
    canvas.Clear(look.list.pressed.background_color);
  else if (focused)
    canvas.Clear(look.focused.background_color);

  canvas.Select(look.text_font);
  canvas.SetBackgroundTransparent();

  if (*GetCaption() != 0) {
    canvas.SetTextColor(focused && !pressed ? look.focused.text_color
                                            : look.text_color);
    if (caption_width < 0) {
      canvas.DrawText({edit_rc.left, PointPixels()}, GetCaption());
    } else {
      const int x = std::max(padding, 1);
      const int y = (int(GetHeight()) - int(look.text_font.GetHeight())) / 2;
      canvas.DrawClippedText({x, y},
                             {unsigned(std::max(caption_width - x, 0)),
                              GetHeight()},
                             GetCaption());
    }
  }

  Color background, text;
  if (pressed) {
    background = look.list.pressed.background_color;
    text = look.list.pressed.text_color;
  } else if (focused) {
    background = look.list.focused.background_color;
    text = look.list.focused.text_color;
  } else if (IsEnabled()) {
    text = look.list.text_color;
    background = read_only
      ? (dark ? HalfBrightness(look.list.background_color) : Color(240, 240, 240))
      : look.list.background_color;
  } else {
    background = dark ? HalfBrightness(look.list.background_color)
                      : Color(192, 192, 192);
    text = dark ? Color(128, 128, 128) : Color(64, 64, 64);
  }

  if (warning)
    text = dark ? Color(255, 112, 112) : Color(255, 0, 0);
  else if (value_color && !pressed && !focused)
    text = *value_color;

  canvas.Select(Brush(background));
  const unsigned pen_width =
    std::max(1u, Layout::scale_1024 / 1024);
  canvas.Select(Pen(uint8_t(pen_width),
                    dark ? Color(128, 128, 128) : COLOR_BLACK));
  canvas.DrawRectangle(edit_rc);

  if (value.empty())
    return;

  int x = edit_rc.left + 2 * padding;
  if (alignment == 1 || alignment == 2) {
    const int width = int(look.text_font.TextSize(value).width);
    const int overflow = width - (edit_rc.right - x - padding);
    if (overflow > 0)
      x -= overflow;
  }

  const int y = (edit_rc.top + edit_rc.bottom -
                 int(look.text_font.GetHeight())) / 2;
  canvas.SetTextColor(text);
  canvas.DrawClippedText({x, y},
                         {unsigned(std::max(int(GetWidth()) - x, 0)),
                          unsigned(std::max(int(GetHeight()) - y, 0))},
                         value);
}
