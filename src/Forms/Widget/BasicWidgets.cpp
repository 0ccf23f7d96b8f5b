#include "BasicWidgets.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/SolidContainerWindow.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

static constexpr PixelRect
ToOrigin(const PixelRect &rc) noexcept
{
  return PixelRect{rc.GetSize()};
}

static WindowStyle
HiddenStyle() noexcept
{
  WindowStyle style;
  style.Hide();
  return style;
}

/* SolidWidget */

SolidWidget::~SolidWidget() noexcept
{
  widget.reset();
  DeleteWindow();
}

PixelSize
SolidWidget::GetMinimumSize() const noexcept
{
  return widget->GetMinimumSize();
}

PixelSize
SolidWidget::GetMaximumSize() const noexcept
{
  return widget->GetMaximumSize();
}

void
SolidWidget::Initialise(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle style = HiddenStyle();
  style.ControlParent();

  auto window = std::make_unique<SolidContainerWindow>();
  window->Create(&parent, rc, style);
  window->SetBackgroundColor(UIGlobals::GetDialogLook().background_color);
  SolidContainerWindow &container = *window;
  SetWindow(std::move(window));

  widget->Initialise(container, ToOrigin(rc));
}

void
SolidWidget::Prepare(ContainerWindow &, const PixelRect &rc)
{
  widget->Prepare(static_cast<ContainerWindow &>(GetWindow()), ToOrigin(rc));
}

void
SolidWidget::Unprepare() noexcept
{
  widget->Unprepare();
}

bool
SolidWidget::Save(bool &changed) noexcept
{
  return widget->Save(changed);
}

bool
SolidWidget::Activate() noexcept
{
  return widget->Activate();
}

void
SolidWidget::Reactivate() noexcept
{
  widget->Reactivate();
}

void
SolidWidget::Show(const PixelRect &rc)
{
  WindowWidget::Show(rc);
  widget->Show(ToOrigin(rc));
}

bool
SolidWidget::CanLeave() noexcept
{
  return widget->CanLeave();
}

void
SolidWidget::Hide() noexcept
{
  WindowWidget::Hide();
  widget->Hide();
}

void
SolidWidget::Move(const PixelRect &rc)
{
  WindowWidget::Move(rc);
  if (GetWindow().IsVisible())
    widget->Move(ToOrigin(rc));
}

bool
SolidWidget::SetFocus() noexcept
{
  return widget->SetFocus();
}

bool
SolidWidget::HasFocus() const noexcept
{
  return widget->HasFocus();
}

bool
SolidWidget::KeyPress(unsigned key_code) noexcept
{
  return widget->KeyPress(key_code);
}

/* TextWidget */

WndFrame &
TextWidget::GetFrame() const noexcept
{
  return static_cast<WndFrame &>(GetWindow());
}

void
TextWidget::SetText(std::string_view text) noexcept
{
  GetFrame().SetText(text);
}

void
TextWidget::SetTextColor(const Color &color) noexcept
{
  GetFrame().SetTextColor(color);
  GetFrame().Invalidate();
}

void
TextWidget::SetBackgroundColor(const Color &color) noexcept
{
  GetFrame().SetBackgroundColor(color);
}

PixelSize
TextWidget::GetMinimumSize() const noexcept
{
  return {0, UIGlobals::GetDialogLook().text_font.GetHeight() +
             2 * Layout::text_padding};
}

PixelSize
TextWidget::GetMaximumSize() const noexcept
{
  const PixelSize min = GetMinimumSize();
  if (!IsDefined())
    return min;

  const unsigned h = GetFrame().GetTextHeight() + 2 * Layout::text_padding;
  return {0, std::max(min.height, h)};
}

void
TextWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  auto frame = std::make_unique<WndFrame>(parent, UIGlobals::GetDialogLook(),
                                          rc, HiddenStyle());
  frame->SetTopRule(top_rule);
  SetWindow(std::move(frame));
}

/* ActionWidget */

bool
ActionWidget::Activate() noexcept
{
  if (callback)
    callback();
  return false;
}

void
ActionWidget::Reactivate() noexcept
{
  if (callback)
    callback();
}

/* PanelWidget, ContainerWidget */

void
PanelWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  WindowStyle style = HiddenStyle();
  style.ControlParent();
  SetWindow(std::make_unique<PanelControl>(parent, rc, style));
}

void
ContainerWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  auto window = std::make_unique<ContainerWindow>();
  window->Create(&parent, rc, HiddenStyle());
  SetWindow(std::move(window));
}

/* CreateWindowWidget */

void
CreateWindowWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  /* an empty function throws std::bad_function_call */
  SetWindow(create(parent, rc, HiddenStyle()));
}

/* FixedWindowWidget */

PixelSize
FixedWindowWidget::GetMinimumSize() const noexcept
{
  return GetWindow().GetSize();
}

/* ButtonWidget */

ButtonWidget::ButtonWidget(const ButtonLook &look, std::string_view caption,
                           std::function<void()> _click)
  :renderer(TextButtonRenderer::Create(look, caption)),
   click(std::move(_click))
{
}

ButtonWidget::ButtonWidget(std::unique_ptr<ButtonRenderer> _renderer,
                           std::function<void()> _click) noexcept
  :renderer(std::move(_renderer)), click(std::move(_click))
{
}

ButtonWidget::~ButtonWidget() noexcept = default;

Button &
ButtonWidget::GetButton() const noexcept
{
  return static_cast<Button &>(GetWindow());
}

ButtonRenderer &
ButtonWidget::GetRenderer() const noexcept
{
  if (IsDefined())
    return GetButton().GetRenderer();

  if (renderer == nullptr) {
    std::fputs("ButtonWidget without a renderer\n", stderr);
    std::abort();
  }

  return *renderer;
}

void
ButtonWidget::Invalidate() noexcept
{
  if (IsDefined())
    GetButton().Invalidate();
}

PixelSize
ButtonWidget::GetMinimumSize() const noexcept
{
  return {GetRenderer().GetMinimumButtonWidth(), Layout::control_height};
}

PixelSize
ButtonWidget::GetMaximumSize() const noexcept
{
  return {GetRenderer().GetMinimumButtonWidth() + Layout::min_control_height,
          Layout::min_control_height};
}

void
ButtonWidget::Initialise(ContainerWindow &parent, const PixelRect &rc)
{
  if (renderer == nullptr) {
    std::fputs("ButtonWidget without a renderer\n", stderr);
    std::abort();
  }

  WindowStyle style = HiddenStyle();
  style.TabStop();
  SetWindow(std::make_unique<Button>(parent, rc, style, std::move(renderer),
                                     click));
}

bool
ButtonWidget::SetFocus() noexcept
{
  GetButton().SetFocus();
  return true;
}
