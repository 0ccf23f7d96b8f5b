#include "QuickGuidePageWidget.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/Widget/RichTextWidget.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

static unsigned
ScaleUnits(unsigned n) noexcept
{
  return unsigned((std::uint64_t(n) * Layout::scale_1024) >> 10);
}

QuickGuidePageWidget::QuickGuidePageWidget(const DialogLook &_look,
                                           const char *_text,
                                           FooterKind _footer)
  :look(_look), text(_text != nullptr ? _text : ""), footer(_footer) {}

QuickGuidePageWidget::~QuickGuidePageWidget() noexcept = default;

std::unique_ptr<QuickGuidePageWidget>
QuickGuidePageWidget::Plain(const DialogLook &look, const char *text)
{
  return std::unique_ptr<QuickGuidePageWidget>(
    new QuickGuidePageWidget(look, text, FooterKind::NONE));
}

std::unique_ptr<QuickGuidePageWidget>
QuickGuidePageWidget::WithCheckBox(const DialogLook &look, const char *text,
                                   const char *label, bool initial,
                                   ChangeFunction on_change)
{
  auto w = std::unique_ptr<QuickGuidePageWidget>(
    new QuickGuidePageWidget(look, text, FooterKind::CHECK_BOX));
  w->check_label = label;
  w->checked = initial;
  w->on_change = std::move(on_change);
  return w;
}

std::unique_ptr<QuickGuidePageWidget>
QuickGuidePageWidget::WithButton(const DialogLook &look, const char *text,
                                 const char *caption, Callback callback)
{
  auto w = std::unique_ptr<QuickGuidePageWidget>(
    new QuickGuidePageWidget(look, text, FooterKind::ONE_BUTTON));
  w->captions[0] = caption;
  w->callbacks[0] = std::move(callback);
  return w;
}

std::unique_ptr<QuickGuidePageWidget>
QuickGuidePageWidget::WithTwoButtons(const DialogLook &look, const char *text,
                                     const char *caption1, Callback callback1,
                                     const char *caption2, Callback callback2)
{
  auto w = std::unique_ptr<QuickGuidePageWidget>(
    new QuickGuidePageWidget(look, text, FooterKind::TWO_BUTTONS));
  w->captions[0] = caption1;
  w->callbacks[0] = std::move(callback1);
  w->captions[1] = caption2;
  w->callbacks[1] = std::move(callback2);
  return w;
}

void
QuickGuidePageWidget::SetChecked(bool value) noexcept
{
  checked = value;
  if (check_box.IsDefined())
    check_box.SetState(value);
}

bool
QuickGuidePageWidget::IsChecked() const noexcept
{
  return check_box.IsDefined() ? check_box.GetState() : checked;
}

void
QuickGuidePageWidget::SetText(const char *_text)
{
  text = _text != nullptr ? _text : "";
  if (rich_text != nullptr)
    rich_text->SetText(text.c_str());
}

PixelRect
QuickGuidePageWidget::ContentRect(PixelRect rc, bool has_footer) noexcept
{
  if (has_footer) {
    rc.bottom -= int(Layout::control_height);
    if (rc.bottom <= rc.top)
      rc.bottom = rc.top + 1;
  }
  return rc;
}

PixelSize
QuickGuidePageWidget::GetMinimumSize() const noexcept
{
  return {ScaleUnits(200), ScaleUnits(200)};
}

PixelSize
QuickGuidePageWidget::GetMaximumSize() const noexcept
{
  PixelSize s = GetMinimumSize();
  if (footer != FooterKind::NONE)
    s.height += Layout::control_height;
  return s;
}

void
QuickGuidePageWidget::Initialise(ContainerWindow &, const PixelRect &)
{
}

void
QuickGuidePageWidget::MoveFooter(const PixelRect &rc) noexcept
{
  PixelRect f = rc;
  f.top = ContentRect(rc, true).bottom;

  switch (footer) {
  case FooterKind::NONE:
    break;

  case FooterKind::CHECK_BOX:
    check_box.Move(f);
    break;

  case FooterKind::ONE_BUTTON:
    buttons[0].Move(f);
    break;

  case FooterKind::TWO_BUTTONS: {
    const int middle = (f.left + f.right) / 2;
    buttons[0].Move({f.left, f.top, middle, f.bottom});
    buttons[1].Move({middle, f.top, f.right, f.bottom});
    break;
  }
  }
}

void
QuickGuidePageWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  auto rt = std::make_unique<RichTextWidget>(&look, text.c_str());
  rt->SetLinkActivated(on_link_activated);
  rich_text = rt.get();
  content = std::make_unique<VScrollWidget>(look, std::move(rt), true);

  const bool has_footer = footer != FooterKind::NONE;
  const PixelRect content_rc = ContentRect(rc, has_footer);
  content->Initialise(parent, content_rc);
  content->Prepare(parent, content_rc);

  WindowStyle style;
  style.Hide();
  style.TabStop();

  switch (footer) {
  case FooterKind::NONE:
    break;

  case FooterKind::CHECK_BOX:
    check_box.Create(parent, look, check_label, rc, style,
                     [this](bool value) {
                       checked = value;
                       if (on_change)
                         on_change(value);
                     });
    check_box.SetState(checked);
    break;

  case FooterKind::TWO_BUTTONS:
    buttons[1].Create(parent, look.button, captions[1], rc, style);
    buttons[1].SetCallback(callbacks[1]);
    [[fallthrough]];

  case FooterKind::ONE_BUTTON:
    buttons[0].Create(parent, look.button, captions[0], rc, style);
    buttons[0].SetCallback(callbacks[0]);
    break;
  }

  MoveFooter(rc);
  prepared = true;
}

void
QuickGuidePageWidget::Unprepare() noexcept
{
  if (!prepared)
    return;

  checked = IsChecked();
  check_box.Destroy();
  buttons[0].Destroy();
  buttons[1].Destroy();
  content->Unprepare();
  content.reset();
  rich_text = nullptr;
  prepared = false;
}

void
QuickGuidePageWidget::Show(const PixelRect &rc)
{
  visible = true;
  content->Show(ContentRect(rc, footer != FooterKind::NONE));
  MoveFooter(rc);
  if (check_box.IsDefined())
    check_box.Show();
  for (auto &b : buttons)
    if (b.IsDefined())
      b.Show();
}

void
QuickGuidePageWidget::Hide() noexcept
{
  visible = false;
  content->Hide();
  if (check_box.IsDefined())
    check_box.Hide();
  for (auto &b : buttons)
    if (b.IsDefined())
      b.Hide();
}

void
QuickGuidePageWidget::Move(const PixelRect &rc)
{
  content->Move(ContentRect(rc, footer != FooterKind::NONE));
  MoveFooter(rc);
}

bool
QuickGuidePageWidget::SetFocus() noexcept
{
  return content->SetFocus();
}

bool
QuickGuidePageWidget::HasFocus() const noexcept
{
  return content->HasFocus() ||
    (check_box.IsDefined() && check_box.HasFocus()) ||
    (buttons[0].IsDefined() && buttons[0].HasFocus()) ||
    (buttons[1].IsDefined() && buttons[1].HasFocus());
}

bool
QuickGuidePageWidget::FocusFooter(bool last) noexcept
{
  switch (footer) {
  case FooterKind::NONE:
    return false;

  case FooterKind::CHECK_BOX:
    check_box.SetFocus();
    return true;

  case FooterKind::ONE_BUTTON:
    buttons[0].SetFocus();
    return true;

  case FooterKind::TWO_BUTTONS:
    buttons[last ? 1 : 0].SetFocus();
    return true;
  }

  return false;
}

bool
QuickGuidePageWidget::KeyPress(unsigned key_code) noexcept
{
  const bool two = footer == FooterKind::TWO_BUTTONS;
  const bool on_first = two && buttons[0].HasFocus();
  const bool on_second = two && buttons[1].HasFocus();
  const bool on_footer = on_first || on_second ||
    (check_box.IsDefined() && check_box.HasFocus()) ||
    (footer == FooterKind::ONE_BUTTON && buttons[0].HasFocus());

  if (!on_footer) {
    if (!content->HasFocus())
      return false;
    if (content->KeyPress(key_code))
      return true;
    return key_code == SDLK_DOWN && FocusFooter(false);
  }

  switch (key_code) {
  case SDLK_DOWN:
    if (on_first) {
      buttons[1].SetFocus();
      return true;
    }
    return false;

  case SDLK_UP:
    if (on_second) {
      buttons[0].SetFocus();
      return true;
    }
    content->SetFocus();
    content->KeyPress(SDLK_UP);
    return true;

  case SDLK_RIGHT:
    if (on_first) {
      buttons[1].SetFocus();
      return true;
    }
    return false;

  case SDLK_LEFT:
    if (on_second) {
      buttons[0].SetFocus();
      return true;
    }
    return false;

  default:
    return false;
  }
}
