#pragma once

#include "Toolkit/Controls/ButtonRenderer.hpp"
#include "PressableWindow.hpp"

#include <functional>
#include <memory>
#include <string_view>

struct ButtonLook;
class ButtonPanel;

/**
 * A push button: its face is drawn by an exchangeable renderer, its
 * click runs a function object.  A press is tracked until release or
 * cancel; leaving the button while pressed shows it released, and a
 * release outside does nothing.
 */
class Button : public PressableWindow {
public:
  using Callback = std::function<void()>;

private:
  std::unique_ptr<ButtonRenderer> renderer;
  Callback click;

  /** drawn as the selected button of a button panel */
  bool selected = false;

  /** the panel that made this button, or null */
  ButtonPanel *panel = nullptr;


public:
  Button() noexcept = default;

  /** A text button (the caption cut at 63 bytes). */
  Button(ContainerWindow &parent, const ButtonLook &look,
         std::string_view caption, const PixelRect &rc, WindowStyle style,
         Callback _click = {});

  Button(ContainerWindow &parent, const PixelRect &rc, WindowStyle style,
         std::unique_ptr<ButtonRenderer> _renderer, Callback _click = {});

  ~Button() noexcept override;

  void Create(ContainerWindow &parent, const PixelRect &rc,
              WindowStyle style, std::unique_ptr<ButtonRenderer> _renderer);

  void Create(ContainerWindow &parent, const ButtonLook &look,
              std::string_view caption, const PixelRect &rc,
              WindowStyle style);

  void SetCallback(Callback _click) noexcept {
    click = std::move(_click);
  }

  ButtonRenderer &GetRenderer() const noexcept {
    return *renderer;
  }

  bool HasRenderer() const noexcept {
    return renderer != nullptr;
  }

  /**
   * A symbol caption (or text, a line feed and one symbol) gets a
   * symbol renderer, any other caption a text renderer; repaints.
   */
  void SetCaption(const ButtonLook &look, std::string_view caption);

  /** Replaces the text of the present text renderer; repaints. */
  void SetCaption(std::string_view caption);

  void SetPanel(ButtonPanel *_panel) noexcept {
    panel = _panel;
  }

  ButtonPanel *GetPanel() const noexcept {
    return panel;
  }

  bool IsSelected() const noexcept {
    return selected;
  }

  void SetSelected(bool value) noexcept;

  /** Releases the face, then OnClicked(). */
  void Click();

  [[gnu::pure]] ButtonState GetState() const noexcept;

  /**
   * Runs the click function: false without one.  An exception thrown
   * by it is logged ("Button callback failed") and swallowed.
   */
  virtual bool OnClicked() noexcept;

  bool OnKeyDown(unsigned key_code) override;
  void OnSetFocus() noexcept override;
  void OnPaint(Canvas &canvas) override;

protected:
  void OnPressReleased() override;
};
