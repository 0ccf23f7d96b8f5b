#include "TextEntryDialog.hpp"
#include "KeyboardWidget.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/Widget.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Keyboard.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/PaintWindow.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_clipboard.h>
#include <SDL_keycode.h>

#include <algorithm>
#include <cstring>

static constexpr int RESULT_OK = 2;

static int
S(unsigned n) noexcept
{
  return int((std::uint64_t(n) * Layout::scale_1024) >> 10);
}

static bool
HasScreenKeyboard() noexcept
{
  if (TextEntryOptions::force_screen_keyboard)
    return *TextEntryOptions::force_screen_keyboard;
  return UI::HasScreenKeyboard();
}

static void
CopyOut(char *text, std::size_t size, const std::string &value)
{
  if (size == 0)
    return;
  const std::string cut = TextEntryState::CutToSize(value, size);
  std::memcpy(text, cut.c_str(), cut.size() + 1);
}

static WindowStyle
ControlStyle() noexcept
{
  WindowStyle style;
  style.TabStop();
  return style;
}

TouchTextEntryForm::TouchTextEntryForm(UI::SingleWindow &main,
                                       const DialogLook &_look,
                                       const char *caption, std::size_t size,
                                       AllowedCharactersFunction allowed,
                                       bool default_shift_state,
                                       bool _use_system_keyboard)
  :WndForm(_look),
   state(size, std::move(allowed)),
   use_system_keyboard(_use_system_keyboard && HasScreenKeyboard()),
   show_symbols_button(!use_system_keyboard && !state.HasAllowedFunction()),
   editor(_look)
{
  Create(main, main.GetDialogArea(main.GetClientRect()),
         caption != nullptr ? caption : "");
  SetFullWindow(true);

  ContainerWindow &client = GetClientAreaWindow();
  const PixelRect dummy{0, 0, 1, 1};
  editor.Create(client, dummy, "", 0, ControlStyle());
  editor.SetReadOnly(true);
  editor.SetCaptionWidth(0);

  ok_button.Create(client, look.button, TranslateText("OK"), dummy,
                   ControlStyle());
  ok_button.SetCallback(MakeModalResultCallback(RESULT_OK));
  cancel_button.Create(client, look.button, TranslateText("Cancel"), dummy,
                       ControlStyle());
  cancel_button.SetCallback(
    MakeModalResultCallback(UI::ModalForm::RESULT_CANCEL));
  clear_button.Create(client, look.button, TranslateText("Clear"), dummy,
                      ControlStyle());
  clear_button.SetCallback([this]{ ClearText(); });

  const bool has_erase_glyph = look.text_font.IsDefined() &&
    look.text_font.HasGlyph(U'\u232B');
  backspace_button.Create(client, look.button,
                          has_erase_glyph ? "\xe2\x8c\xab" : "<-", dummy,
                          ControlStyle());
  backspace_button.SetCallback([this]{ Backspace(); });

  paste_button.Create(client, look.button, TranslateText("Paste"), dummy,
                      ControlStyle());
  paste_button.SetCallback([this]{ Paste(); });

  if (show_symbols_button) {
    symbols_button.Create(client, look.button, "#+=", dummy, ControlStyle());
    symbols_button.SetCallback([this]{ ToggleSymbols(); });
  }

  if (!use_system_keyboard) {
    keyboard = std::make_unique<KeyboardWidget>(
      look.button, [this](unsigned ch){ InsertCharacter(ch); },
      !state.HasAllowedFunction(), default_shift_state);
    keyboard->Initialise(client, dummy);
    keyboard->Prepare(client, dummy);
  }

  SetCharacterFunction([this](unsigned ch){ return OnCharacter(ch); });
  SetKeyDownFunction([this](unsigned key){ return OnKey(key); });
  SetResizeFunction([this]{
    LayoutControls();
    if (use_system_keyboard)
      UI::SetTextInputRect(editor.GetPosition());
  });

  LayoutControls();
  if (keyboard != nullptr)
    keyboard->Show(PixelRect{});
  LayoutControls();
  Update();
}

TouchTextEntryForm::~TouchTextEntryForm() noexcept
{
  if (keyboard != nullptr) {
    keyboard->Hide();
    keyboard->Unprepare();
  }
}

void
TouchTextEntryForm::LayoutControls()
{
  const PixelRect rc = GetClientAreaRect();
  const int W = rc.GetWidth(), H = rc.GetHeight();
  const int pad = S(2);

  const int edit_top = pad, edit_bottom = pad + S(22);
  int x = W - pad - S(36);
  backspace_button.Move(PixelRect{x, edit_top, W - pad, edit_bottom});
  int left = x;
  if (paste_button.IsDefined()) {
    paste_button.Move(PixelRect{left - pad - S(60), edit_top, left - pad,
                                edit_bottom});
    left -= pad + S(60);
  }
  if (symbols_button.IsDefined()) {
    symbols_button.Move(PixelRect{left - pad - S(44), edit_top, left - pad,
                                  edit_bottom});
    left -= pad + S(44);
  }
  editor.Move(PixelRect{0, edit_top, std::max(left - pad, 1), edit_bottom});

  const int button_height = S(40);
  auto thirds = [&](int top) {
    const int w = W / 3;
    ok_button.Move(PixelRect{0, top, w, top + button_height});
    cancel_button.Move(PixelRect{w, top, 2 * w, top + button_height});
    clear_button.Move(PixelRect{2 * w, top, W, top + button_height});
  };

  if (keyboard == nullptr) {
    thirds(edit_bottom + pad);
    return;
  }

  const int kb_top = edit_bottom + pad;
  const PixelRect kb{pad, kb_top, W - pad, kb_top + 5 * S(40)};
  keyboard->Move(kb);

  if (H >= kb.bottom + button_height)
    thirds(H - button_height);
  else {
    /* beside the space bar in the keyboard's last row */
    const int top = kb_top + 4 * S(40);
    ok_button.Move(PixelRect{pad, top, pad + S(80), top + button_height});
    cancel_button.Move(PixelRect{S(175), top, S(235), top + button_height});
    clear_button.Move(PixelRect{S(235), top, S(285), top + button_height});
  }
}

void
TouchTextEntryForm::Update()
{
  editor.SetText(state.GetText().c_str());
  if (keyboard != nullptr && state.HasAllowedFunction())
    keyboard->SetAllowedCharacters(state.GetAllowed());
}

void
TouchTextEntryForm::SetText(const char *text)
{
  state.SetText(text != nullptr ? text : "");
  Update();
}

void
TouchTextEntryForm::InsertCharacter(unsigned ch)
{
  if (ch < 32 || ch >= 128)
    return;
  state.Insert(char(ch));
  Update();
}

void
TouchTextEntryForm::Backspace()
{
  state.Backspace();
  Update();
}

void
TouchTextEntryForm::ClearText()
{
  state.Clear();
  Update();
}

void
TouchTextEntryForm::Paste()
{
  char *text = SDL_GetClipboardText();
  if (text != nullptr) {
    state.Paste(text);
    SDL_free(text);
  }
  Update();
}

void
TouchTextEntryForm::ToggleSymbols()
{
  if (keyboard == nullptr)
    return;
  const bool mode = !keyboard->GetSymbolMode();
  keyboard->SetSymbolMode(mode);
  symbols_button.SetCaption(look.button, mode ? "ABC" : "#+=");
}

bool
TouchTextEntryForm::OnCharacter(unsigned ch)
{
  if (ch < 32 || ch > 127)
    return false;

  if (keyboard != nullptr)
    state.Insert(char(ch));
  else
    state.InsertFiltered(char(ch));
  Update();
  return true;
}

bool
TouchTextEntryForm::OnKey(unsigned key_code)
{
  if (keyboard == nullptr && key_code == SDLK_SPACE)
    return true;                 // the character handler inserts it

  Window *focused = GetFocusedWindow();
  switch (key_code) {
  case SDLK_LEFT:
    if (focused == &backspace_button && paste_button.IsDefined()) {
      paste_button.SetFocus();
      return true;
    }
    if (focused == &clear_button) {
      cancel_button.SetFocus();
      return true;
    }
    if (focused == &cancel_button) {
      ok_button.SetFocus();
      return true;
    }
    return false;

  case SDLK_RIGHT:
    if (focused == &paste_button) {
      backspace_button.SetFocus();
      return true;
    }
    if (focused == &ok_button) {
      cancel_button.SetFocus();
      return true;
    }
    if (focused == &cancel_button) {
      clear_button.SetFocus();
      return true;
    }
    return false;

  case SDLK_BACKSPACE:
  case SDLK_F1:
    Backspace();
    return true;

  case SDLK_DOWN:
    if (focused == &clear_button) {
      backspace_button.SetFocus();
      return true;
    }
    return false;

  case SDLK_RETURN:
  case SDLK_KP_ENTER:
    /* a focused key or button takes Return as its own click; otherwise
       (typing on a hardware keyboard) Return confirms the text */
    if (focused != nullptr && focused != &ok_button && focused != &editor)
      return false;
    SetModalResult(RESULT_OK);
    return true;

  default:
    return false;
  }
}

int
TouchTextEntryForm::Run()
{
  if (use_system_keyboard) {
    UI::SetTextInputRect(editor.GetPosition());
    UI::StartTextInput();
  }

  const int result = ShowModal();

  if (use_system_keyboard)
    UI::StopTextInput();
  return result;
}

bool
TouchTextEntry(char *text, std::size_t size, const char *caption,
               AllowedCharactersFunction allowed, bool default_shift_state,
               bool use_system_keyboard)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr || text == nullptr)
    return false;

  TouchTextEntryForm form(*main, UIGlobals::GetDialogLook(), caption, size,
                          std::move(allowed), default_shift_state,
                          use_system_keyboard);
  form.SetText(text);
  if (form.Run() != RESULT_OK)
    return false;

  CopyOut(text, std::min(size == 0 ? TextEntryState::MAX_SIZE : size,
                         TextEntryState::MAX_SIZE),
          form.GetState().GetText());
  return true;
}

namespace {

/** Draws the knob entry's text with the mark under the cursor. */
class KnobTextEntryWindow final : public PaintWindow {
  const DialogLook &look;
  KnobTextEntryState &state;

public:
  KnobTextEntryWindow(const DialogLook &_look, KnobTextEntryState &_state)
    :look(_look), state(_state) {}

protected:
  void OnPaint(Canvas &canvas) override {
    canvas.Clear(COLOR_BLACK);
    const Font &font = look.text_font;
    if (!font.IsDefined())
      return;
    canvas.Select(font);
    canvas.SetTextColor(COLOR_WHITE);
    canvas.SetBackgroundTransparent();

    const std::string &text = state.GetText();
    const int text_height = int(font.GetHeight());
    const int y = (int(canvas.GetHeight()) - text_height - 5) / 2;
    canvas.DrawText({10, y}, text);

    const std::string_view before{text.data(), state.GetCursor()};
    const std::string_view with{text.data(),
                                state.GetCursor() + state.GetCursorLength()};
    const int x1 = int(canvas.CalcTextWidth(before)) + 10;
    const int x2 = int(canvas.CalcTextWidth(with)) + 10;
    const int bottom = y + text_height;
    canvas.SelectWhitePen();
    canvas.DrawLine({x1, bottom + 3}, {x1, bottom + 5});
    canvas.DrawLine({x1, bottom + 5}, {x2, bottom + 5});
    canvas.DrawLine({x2, bottom + 5}, {x2, bottom + 3});
  }
};

class KnobTextEntryWidget final : public WindowWidget {
  const DialogLook &look;
  KnobTextEntryState &state;

public:
  KnobTextEntryWidget(const DialogLook &_look, KnobTextEntryState &_state)
    :look(_look), state(_state) {}

  PixelSize GetMinimumSize() const noexcept override {
    return {unsigned(S(200)), unsigned(S(40))};
  }

  PixelSize GetMaximumSize() const noexcept override {
    return {unsigned(S(400)), unsigned(S(60))};
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    auto w = std::make_unique<KnobTextEntryWindow>(look, state);
    WindowStyle style;
    style.Hide();
    w->Create(&parent, rc, style);
    SetWindow(std::move(w));
  }

  void Refresh() noexcept {
    if (IsDefined())
      GetWindow().Invalidate();
  }
};

} // namespace

bool
KnobTextEntry(char *text, std::size_t size, const char *caption)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr || text == nullptr)
    return false;

  const DialogLook &look = UIGlobals::GetDialogLook();
  KnobTextEntryState state(text, size);

  WidgetDialog dialog(WidgetDialog::Auto{}, *main, look,
                      caption != nullptr ? caption : "");
  auto widget = std::make_unique<KnobTextEntryWidget>(look, state);
  KnobTextEntryWidget &w = *widget;
  dialog.SetWidget(std::move(widget));

  dialog.AddButton(TranslateText("Close"), RESULT_OK);
  dialog.AddButton("A+", [&]{ state.IncrementCharacter(); w.Refresh(); });
  dialog.AddButtonKey(SDLK_UP);
  dialog.AddButton("A-", [&]{ state.DecrementCharacter(); w.Refresh(); });
  dialog.AddButtonKey(SDLK_DOWN);
  dialog.AddSymbolButton("<", [&]{ state.MoveCursorLeft(); w.Refresh(); });
  dialog.AddButtonKey(SDLK_LEFT);
  dialog.AddSymbolButton(">", [&]{ state.MoveCursorRight(); w.Refresh(); });
  dialog.AddButtonKey(SDLK_RIGHT);

  if (dialog.ShowModal() != RESULT_OK)
    return false;

  CopyOut(text, size == 0 ? KnobTextEntryState::MAX_WIDTH : size,
          state.GetResult());
  return true;
}

bool
TextEntryDialog(char *text, std::size_t size, const char *caption,
                AllowedCharactersFunction allowed, bool default_shift_state)
{
  switch (UIGlobals::GetDialogSettings().text_input_style) {
  case 0:
    return TouchTextEntry(text, size, caption, std::move(allowed),
                          default_shift_state, HasScreenKeyboard());
  case 1:
    return TouchTextEntry(text, size, caption, std::move(allowed),
                          default_shift_state, false);
  case 2:
    return KnobTextEntry(text, size, caption);
  default:
    return false;
  }
}
