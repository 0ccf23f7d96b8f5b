#pragma once

#include "TextEntryState.hpp"
#include "Forms/Form/Form.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/RowForm/WindowControl.hpp"

#include <cstddef>
#include <memory>
#include <optional>

class KeyboardWidget;

/**
 * Edits the NUL-terminated @p text (buffer of @p size bytes) in the entry
 * the user's text input style asks for: 0 the touch entry with the
 * system's keyboard where there is one, 1 the touch entry with the
 * built-in keyboard, 2 the knob entry; any other style shows nothing and
 * gives false.  True when the user confirmed.
 */
bool
TextEntryDialog(char *text, std::size_t size, const char *caption,
                AllowedCharactersFunction allowed = {},
                bool default_shift_state = true);

bool
TouchTextEntry(char *text, std::size_t size, const char *caption,
               AllowedCharactersFunction allowed, bool default_shift_state,
               bool use_system_keyboard);

/** A size of 0 means 40; true when ended with "Close". */
bool
KnobTextEntry(char *text, std::size_t size, const char *caption);

namespace TextEntryOptions {
/** Replaces UI::HasScreenKeyboard() (tests force the other branch). */
inline std::optional<bool> force_screen_keyboard;
}

/** The touch text entry's form; all of its state lives here. */
class TouchTextEntryForm : public WndForm {
  TextEntryState state;
  const bool use_system_keyboard;
  const bool show_symbols_button;

  WndProperty editor;
  Button ok_button, cancel_button, clear_button, backspace_button,
    paste_button, symbols_button;
  std::unique_ptr<KeyboardWidget> keyboard;

public:
  TouchTextEntryForm(UI::SingleWindow &main, const DialogLook &look,
                     const char *caption, std::size_t size,
                     AllowedCharactersFunction allowed,
                     bool default_shift_state, bool use_system_keyboard);
  ~TouchTextEntryForm() noexcept override;

  const TextEntryState &GetState() const noexcept { return state; }
  KeyboardWidget *GetKeyboard() const noexcept { return keyboard.get(); }
  Button &GetOkButton() noexcept { return ok_button; }
  Button &GetBackspaceButton() noexcept { return backspace_button; }
  Button &GetPasteButton() noexcept { return paste_button; }
  Button &GetClearButton() noexcept { return clear_button; }
  bool HasSymbolsButton() const noexcept {
    return symbols_button.IsDefined();
  }

  void SetText(const char *text);

  void InsertCharacter(unsigned ch);
  void Backspace();
  void ClearText();
  void Paste();
  void ToggleSymbols();

  int Run();

private:
  void Update();
  void LayoutControls();
  bool OnCharacter(unsigned ch);
  bool OnKey(unsigned key_code);
};
