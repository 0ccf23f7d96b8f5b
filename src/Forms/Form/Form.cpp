#include "Form.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/Shadow.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/SingleWindow.hpp"
#include "Toolkit/Window/UTF8Decoder.hpp"

#include <SDL_events.h>
#include <SDL_keycode.h>

#include <algorithm>
#include <cassert>
#include <cstring>

FormLayout
CalculateFormLayout(const PixelRect &rc, bool maximised,
                    unsigned title_height) noexcept
{
  FormLayout l;

  l.title = rc;
  if (!maximised) {
    l.title.left += 1;
    l.title.top += 1;
    l.title.right -= 1;
  }

  l.title.bottom = l.title.top + int(title_height);

  l.client = {rc.left, l.title.bottom, rc.right,
              std::max(l.title.bottom + 1, rc.bottom)};
  if (!maximised) {
    l.client.left += 1;
    l.client.right -= 1;
    l.client.bottom -= 1;
  }

  return l;
}

PixelRect
FitFormIntoArea(const PixelRect &current, PixelSize natural,
                const PixelRect &area) noexcept
{
  const PixelSize area_size = area.GetSize();
  const PixelSize size{std::min(natural.width, area_size.width),
                       std::min(natural.height, area_size.height)};

  const int left = std::clamp(current.left, area.left,
                              std::max(area.left, area.right - int(size.width)));
  const int top = std::clamp(current.top, area.top,
                             std::max(area.top, area.bottom - int(size.height)));
  return {PixelPoint{left, top}, size};
}

/* WindowReference */

WindowReference::WindowReference(const ContainerWindow &top, Window *w,
                                 unsigned max_depth) noexcept
{
  if (w == nullptr)
    return;

  chain.push_back(w);
  for (const Window *i = w; i != &top;) {
    const Window *parent = i->GetParent();
    if (parent == nullptr || chain.size() > max_depth + 1) {
      /* not below @top, or too deep: keep nothing */
      chain.clear();
      return;
    }

    chain.push_back(parent);
    i = parent;
  }
}

Window *
WindowReference::Get() const noexcept
{
  if (chain.empty())
    return nullptr;

  /* from the top downwards, so that only live windows are asked */
  for (std::size_t i = chain.size() - 1; i > 0; --i) {
    const auto *parent = dynamic_cast<const ContainerWindow *>(chain[i]);
    if (parent == nullptr || !parent->HasChild(*chain[i - 1]))
      return nullptr;
  }

  return const_cast<Window *>(chain.front());
}

/* WndForm */

WndForm::WndForm(const DialogLook &_look) noexcept
  :look(_look)
{
}

WndForm::WndForm(UI::SingleWindow &main, const DialogLook &_look,
                 const PixelRect &rc, std::string_view _caption,
                 WindowStyle style)
  :look(_look)
{
  Create(main, rc, _caption, style);
}

WndForm::~WndForm() noexcept
{
  /* here, while the client area and the functions still exist */
  Destroy();
}

void
WndForm::Create(UI::SingleWindow &main, const PixelRect &rc,
                std::string_view _caption, WindowStyle style)
{
  caption.assign(_caption);
  ContainerWindow::Create(&main, rc, style);
}

UI::SingleWindow &
WndForm::GetMainWindow() noexcept
{
  auto *main = dynamic_cast<UI::SingleWindow *>(GetParent());
  assert(main != nullptr);
  return *main;
}

void
WndForm::SetCaption(std::string_view _caption)
{
  if (caption == _caption)
    return;

  caption.assign(_caption);
  UpdateLayout();
  /* a title appearing or going changes where the client area starts */
  if (client_area.IsDefined())
    client_area.Move(client_rect);
  Invalidate();
}

bool
WndForm::ComputeMaximised() noexcept
{
  auto *main = dynamic_cast<UI::SingleWindow *>(GetParent());
  if (main == nullptr)
    return false;

  const PixelRect area = main->GetDialogArea(main->GetClientRect());
  return IsMaximisedSize(GetSize(), area);
}

void
WndForm::UpdateLayout() noexcept
{
  const unsigned title_height = caption.empty()
    ? 0
    : look.caption.font.GetHeight();
  const FormLayout l = CalculateFormLayout(GetClientRect(), maximised,
                                           title_height);
  title_rect = l.title;
  client_rect = l.client;
}

void
WndForm::OnCreate()
{
  ContainerWindow::OnCreate();

  natural_size = GetSize();
  maximised = ComputeMaximised();
  UpdateLayout();

  WindowStyle style;
  style.ControlParent();
  client_area.Create(this, client_rect, style);
  client_area.SetBackgroundColor(look.background_color);
  Invalidate();
}

void
WndForm::OnDestroy() noexcept
{
  if (modal_result == 0)
    modal_result = UI::ModalForm::RESULT_CANCEL;

  ContainerWindow::OnDestroy();
}

void
WndForm::OnResize(PixelSize new_size)
{
  if (!in_layout) {
    natural_size = new_size;
    maximised = ComputeMaximised();
  }

  ContainerWindow::OnResize(new_size);
  UpdateLayout();

  if (client_area.IsDefined())
    client_area.Move(client_rect);

  if (resize_function)
    resize_function();
}

void
WndForm::ReinitialiseLayout(const PixelRect &parent_rc)
{
  if (full_window)
    return;

  const bool saved = in_layout;
  in_layout = true;

  if (maximised)
    Move(parent_rc);
  else
    Move(FitFormIntoArea(GetPosition(), natural_size, parent_rc));

  in_layout = saved;
}

void
WndForm::SetDefaultFocus() noexcept
{
  SetFocus();
  client_area.FocusFirstControl();
}

bool
WndForm::OnAnyKeyDown(unsigned key_code)
{
  return key_down_function && key_down_function(key_code);
}

void
WndForm::StopDragging() noexcept
{
  if (!dragging)
    return;

  dragging = false;
  Invalidate();
  ReleaseCapture();
}

bool
WndForm::OnMouseDown(PixelPoint p)
{
  if (ContainerWindow::OnMouseDown(p))
    return true;

  if (dragging || maximised)
    return false;

  dragging = true;
  Invalidate();
  last_drag = GetTopLeft() + p;
  SetCapture();
  return true;
}

bool
WndForm::OnMouseMove(PixelPoint p, unsigned keys)
{
  if (!dragging)
    return ContainerWindow::OnMouseMove(p, keys);

  const PixelPoint q = GetTopLeft() + p;
  const PixelPoint d = q - last_drag;
  last_drag = q;

  PixelRect area = GetClientRect();
  if (auto *main = dynamic_cast<UI::SingleWindow *>(GetParent()))
    area = main->GetDialogArea(main->GetClientRect());

  const PixelPoint position = GetTopLeft();
  const int left = std::clamp(position.x + d.x, area.left,
                              std::max(area.left,
                                       area.right - int(GetWidth())));
  const int top = std::clamp(position.y + d.y, area.top,
                             std::max(area.top,
                                      area.bottom - int(GetHeight())));
  Move(PixelPoint{left, top});
  Invalidate();
  return true;
}

bool
WndForm::OnMouseUp(PixelPoint p)
{
  if (!dragging)
    return ContainerWindow::OnMouseUp(p);

  StopDragging();
  return true;
}

void
WndForm::OnCancelMode() noexcept
{
  ContainerWindow::OnCancelMode();
  StopDragging();
}

void
WndForm::OnPaint(Canvas &canvas)
{
  auto *main = dynamic_cast<UI::SingleWindow *>(GetParent());
  const bool is_top = main != nullptr && main->GetTopDialog() == this;

  if (is_top && !maximised)
    canvas.DrawRoundedShadow(GetClientRect(), ShadowLayer{6, 32, 115}, 0);

  ContainerWindow::OnPaint(canvas);

  if (!maximised) {
    const int right = int(GetWidth()), bottom = int(GetHeight());
    canvas.Select(Pen(1, Color(240, 240, 240)));
    canvas.DrawTwoLines({0, bottom - 2}, {0, 0}, {right - 1, 0});
    canvas.Select(Pen(1, Color(128, 128, 128)));
    canvas.DrawTwoLines({0, bottom - 1}, {right - 1, bottom - 1},
                        {right - 1, 1});
  }

  if (!caption.empty()) {
    canvas.Select(look.caption.font);
    canvas.SetTextColor(COLOR_WHITE);
    const PixelPoint text_origin{title_rect.left + int(Layout::text_padding),
                                 title_rect.top};
    if (is_top) {
      if (look.caption.background_bitmap.IsDefined())
        canvas.Stretch(title_rect.GetTopLeft(), title_rect.GetSize(),
                       look.caption.background_bitmap, {0, 0},
                       look.caption.background_bitmap.GetSize());
      else
        canvas.DrawFilledRectangle(title_rect, look.caption.background_color);
      canvas.SetBackgroundTransparent();
    } else {
      canvas.DrawFilledRectangle(title_rect,
                                 look.caption.inactive_background_color);
      canvas.SetBackgroundOpaque();
      canvas.SetBackgroundColor(look.caption.inactive_background_color);
    }

    canvas.DrawText(text_origin, caption);
  }

  if (dragging) {
    OpenGL::EnableAlphaBlend();
    canvas.DrawFilledRectangle(GetClientRect(), Color(255, 255, 0, 80));
    glDisable(GL_BLEND);
  }
}

/* the modal loop */

static bool
IsPointerEvent(Uint32 type) noexcept
{
  return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN ||
    type == SDL_MOUSEBUTTONUP;
}

static PixelPoint
GetPointerPosition(const UI::TopWindow &top, const SDL_Event &event) noexcept
{
  if (event.type == SDL_MOUSEMOTION)
    return top.ToPixels(float(event.motion.x), float(event.motion.y));
  return top.ToPixels(float(event.button.x), float(event.button.y));
}

int
WndForm::ClassifyEvent(const SDL_Event &event) noexcept
{
  if (!IsPointerEvent(event.type))
    return 1;

  UI::SingleWindow &main = GetMainWindow();
  Window *child = main.EventChildAt(GetPointerPosition(main, event));
  if (child == this)
    return 1;

  if (Window *bottom = main.GetBottomWindow();
      bottom != nullptr && child == bottom)
    return 2;

  return 0;
}

bool
WndForm::HandleKeyDown(const SDL_Event &event)
{
  unsigned key = unsigned(event.key.keysym.sym);
  if (OnAnyKeyDown(key))
    return true;

  Window *focused = GetFocusedWindow();

  if (key == SDLK_TAB) {
    if (focused != nullptr && focused->OnKeyCheck(key))
      return false;
    key = (event.key.keysym.mod & KMOD_SHIFT) != 0 ? SDLK_UP : SDLK_DOWN;
  }

  switch (key) {
  case SDLK_DOWN:
  case SDLK_UP:
    if (focused != nullptr && focused->OnKeyCheck(key))
      return false;

    if (key == SDLK_DOWN)
      FocusNextControl();
    else
      FocusPreviousControl();
    return true;

  case SDLK_ESCAPE:
    SetModalResult(UI::ModalForm::RESULT_CANCEL);
    return true;

  default:
    return false;
  }
}

int
WndForm::ShowModal()
{
  UI::SingleWindow &main = GetMainWindow();
  EventQueue *queue = EventQueue::GetInstance();
  assert(queue != nullptr);

  const WindowReference old_focus(main, main.GetFocusedWindow());

  const bool touch_guard = UIGlobals::IsTouchInputMode();
  const UI::TimePoint start_time = queue != nullptr
    ? (queue->FlushClockCaches(), queue->GetNow())
    : UI::TimePoint{};
  bool guard_open = !touch_guard;

  BringToTop();
  Show();
  modal_result = 0;
  main.CancelMode();
  SetDefaultFocus();
  main.AddDialog(*this);
  main.RefreshIfInvalidated();

  if (queue != nullptr) {
    UI::EventLoop loop(*queue, &main);
    SDL_Event event;
    while (modal_result == 0 && loop.Get(event)) {
      const int owner = ClassifyEvent(event);
      if (owner == 0)
        continue;

      if (!guard_open &&
          (IsPointerEvent(event.type) || event.type == SDL_KEYDOWN ||
           event.type == SDL_KEYUP)) {
        if (queue->GetNow() - start_time < TOUCH_GUARD)
          continue;
        guard_open = true;
      }

      if (owner == 2) {
        const WindowReference form_focus(main, GetFocusedWindow());
        loop.Dispatch(event);
        if (Window *w = form_focus.Get())
          w->SetFocus();
        else
          SetDefaultFocus();
        continue;
      }

      if (event.type == SDL_KEYDOWN && HandleKeyDown(event))
        continue;

      if (event.type == SDL_TEXTINPUT && character_function) {
        std::string_view text(event.text.text,
                              strnlen(event.text.text,
                                      sizeof(event.text.text)));
        bool consumed = false;
        while (const auto ch = NextUTF8Character(text))
          consumed = character_function(unsigned(*ch)) || consumed;
        if (consumed)
          continue;
      }

      loop.Dispatch(event);
    }
  }

  main.RemoveDialog();

  if (Window *w = old_focus.Get())
    w->SetFocus();

  return modal_result;
}
