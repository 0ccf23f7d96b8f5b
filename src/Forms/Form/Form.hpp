#pragma once

#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/ModalForm.hpp"
#include "Toolkit/Window/SolidContainerWindow.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;
struct DialogLook;
namespace UI { class SingleWindow; }

/** The title strip and the client area of a form. */
struct FormLayout {
  PixelRect title, client;
};

/**
 * The layout of a form of client rectangle @p rc: a one-pixel border
 * unless maximised, a title strip @p title_height high (0 without a
 * caption), the client area below it.
 */
[[gnu::pure]] FormLayout
CalculateFormLayout(const PixelRect &rc, bool maximised,
                    unsigned title_height) noexcept;

/**
 * Where a form that is not maximised goes in a new dialog area: its size
 * is the smaller of @p natural and the area's in each dimension, its
 * position clamped into the area (kept when it fits).
 */
[[gnu::pure]] PixelRect
FitFormIntoArea(const PixelRect &current, PixelSize natural,
                const PixelRect &area) noexcept;

/** Whether a form of @p size counts as maximised in @p area. */
[[gnu::pure]] constexpr bool
IsMaximisedSize(PixelSize size, const PixelRect &area) noexcept
{
  return size.width != 0 && int(size.width) >= area.GetWidth() &&
    int(size.height) >= area.GetHeight();
}

/**
 * A reference to a window by its chain of parents up to the top window,
 * which resolves only while each recorded window is still a child of the
 * next (a window deleted meanwhile is never touched).
 */
class WindowReference {
  /* the window first, then its parents; the top window last */
  std::vector<const Window *> chain;

public:
  WindowReference() noexcept = default;

  /** At most @p max_depth windows between @p w and @p top. */
  WindowReference(const ContainerWindow &top, Window *w,
                  unsigned max_depth = 6) noexcept;

  bool IsDefined() const noexcept {
    return !chain.empty();
  }

  [[gnu::pure]] Window *Get() const noexcept;
};

/**
 * The window of every dialog: a container with an optional title bar,
 * a client area below it and its own modal event loop.  A child of the
 * top window; ShowModal() pushes it on the top window's dialog stack.
 */
class WndForm : public ContainerWindow, public UI::ModalForm {
public:
  using KeyDownFunction = std::function<bool(unsigned key_code)>;
  using CharacterFunction = std::function<bool(unsigned ch)>;
  using ResizeFunction = std::function<void()>;

  /** The touch guard after a form opens. */
  static constexpr std::chrono::milliseconds TOUCH_GUARD{200};

protected:
  const DialogLook &look;

  int modal_result = 0;

  /** always covers the whole top window (the progress dialog) */
  bool full_window = false;

  bool dragging = false;
  bool maximised = false;

  /** the size the creator gave the form last */
  PixelSize natural_size{0, 0};

  /** guards OnResize() while ReinitialiseLayout() moves the form */
  bool in_layout = false;

  SolidContainerWindow client_area;

  PixelRect client_rect{}, title_rect{};

  KeyDownFunction key_down_function;
  CharacterFunction character_function;
  ResizeFunction resize_function;

  /** in the parent's coordinates */
  PixelPoint last_drag{0, 0};

  std::string caption;

public:
  /** A form that is not created yet (Create()). */
  explicit WndForm(const DialogLook &look) noexcept;

  /** Created in @p main at @p rc; dialogs pass a hidden style. */
  WndForm(UI::SingleWindow &main, const DialogLook &look, const PixelRect &rc,
          std::string_view caption = {}, WindowStyle style = DefaultStyle());

  ~WndForm() noexcept override;

  /** Hidden, enabled, control parent. */
  static constexpr WindowStyle DefaultStyle() noexcept {
    WindowStyle style;
    style.Hide();
    style.ControlParent();
    return style;
  }

  void Create(UI::SingleWindow &main, const PixelRect &rc,
              std::string_view caption = {},
              WindowStyle style = DefaultStyle());

  const DialogLook &GetLook() const noexcept {
    return look;
  }

  /** The top window this form belongs to. */
  [[gnu::pure]] UI::SingleWindow &GetMainWindow() noexcept;

  ContainerWindow &GetClientAreaWindow() noexcept {
    return client_area;
  }

  const PixelRect &GetClientAreaRect() const noexcept {
    return client_rect;
  }

  const PixelRect &GetTitleRect() const noexcept {
    return title_rect;
  }

  [[gnu::pure]] unsigned GetTitleHeight() const noexcept {
    return unsigned(title_rect.GetHeight());
  }

  const std::string &GetCaption() const noexcept {
    return caption;
  }

  void SetCaption(std::string_view _caption);

  int GetModalResult() const noexcept {
    return modal_result;
  }

  bool IsDragging() const noexcept override {
    return dragging || ContainerWindow::IsDragging();
  }

  /** The form always covers the whole top window (progress dialogs). */
  void SetFullWindow(bool value) noexcept {
    full_window = value;
  }

  PixelSize GetNaturalSize() const noexcept {
    return natural_size;
  }

  void SetKeyDownFunction(KeyDownFunction f) noexcept {
    key_down_function = std::move(f);
  }

  void ClearKeyDownFunction() noexcept {
    key_down_function = nullptr;
  }

  void SetCharacterFunction(CharacterFunction f) noexcept {
    character_function = std::move(f);
  }

  void SetResizeFunction(ResizeFunction f) noexcept {
    resize_function = std::move(f);
  }

  /** A function that ends the modal loop with @p result. */
  std::function<void()> MakeModalResultCallback(int result) noexcept {
    return [this, result]{ SetModalResult(result); };
  }

  /**
   * Runs the modal loop until a result is set (or the event loop
   * stops); returns the result.
   */
  int ShowModal();

  /* UI::ModalForm */
  Window &GetFormWindow() noexcept override {
    return *this;
  }

  bool IsMaximised() const noexcept override {
    return maximised;
  }

  /** A non-zero result ends ShowModal(). */
  void SetModalResult(int result) noexcept override {
    modal_result = result;
  }

  void ReinitialiseLayout(const PixelRect &parent_rc) override;

  /** The form takes the focus, then the first control of the client area. */
  virtual void SetDefaultFocus() noexcept;

  /** The key-down function, if set; else false. */
  virtual bool OnAnyKeyDown(unsigned key_code);

  /* Window */
  void OnCreate() override;
  void OnDestroy() noexcept override;
  void OnResize(PixelSize new_size) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override;
  void OnPaint(Canvas &canvas) override;

protected:
  void UpdateLayout() noexcept;

private:
  [[gnu::pure]] bool ComputeMaximised() noexcept;
  void StopDragging() noexcept;

  /** Whether @p event of the loop belongs to this form (1), to the
      bottom window (2) or to neither (0). */
  int ClassifyEvent(const SDL_Event &event) noexcept;

  /** Key-down handling of the modal loop; true = consumed. */
  bool HandleKeyDown(const SDL_Event &event);
};
