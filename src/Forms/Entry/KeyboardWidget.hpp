#pragma once

#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <functional>
#include <memory>
#include <vector>

struct ButtonLook;
class Button;

/** The on-screen keyboard of the text entry: 68 character buttons. */
class KeyboardWidget : public NullWidget {
public:
  using OnCharacter = std::function<void(unsigned ch)>;

  struct Key {
    unsigned ch;
    std::unique_ptr<Button> button;
  };

private:
  const ButtonLook &look;
  OnCharacter on_character;
  ContainerWindow *parent = nullptr;
  PixelSize button_size{0, 0};
  std::vector<Key> keys;
  std::unique_ptr<Button> shift_button;
  const bool show_shift_and_symbols;
  bool shift_state;
  bool symbol_mode = false;
  bool visible = false;

public:
  KeyboardWidget(const ButtonLook &_look, OnCharacter _on_character,
                 bool _show_shift_and_symbols, bool default_shift_state);
  ~KeyboardWidget() noexcept override;

  /** The buttons, in the order they were created. */
  const std::vector<Key> &GetKeys() const noexcept { return keys; }
  Button *GetShiftButton() const noexcept { return shift_button.get(); }

  /** The button that types @p ch now, or null. */
  [[gnu::pure]] Button *FindButton(unsigned ch) const noexcept;

  bool GetShiftState() const noexcept { return shift_state; }
  bool GetSymbolMode() const noexcept { return symbol_mode; }

  /** Enables exactly the buttons of characters in @p allowed (all when
      null). */
  void SetAllowedCharacters(const char *allowed) noexcept;
  void SetSymbolMode(bool value) noexcept;
  void ToggleShift() noexcept;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;

private:
  void AddKey(unsigned ch);
  void SetCharacter(Key &key, unsigned ch);
  void ApplyShift() noexcept;
  void UpdateVisibility() noexcept;
  void Layout(const PixelRect &rc) noexcept;
  void MoveKey(unsigned ch, int x, int y, int w, int h) noexcept;
};
