#include "KeyboardWidget.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Forms/Controls/Button.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <cstring>

static constexpr char LETTERS_AND_DIGITS[] =
  "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
static constexpr char SYMBOLS[] = "!\"#$%&'()*+,/:;<=>?[\\]^`{|}~";

static int
S(unsigned n) noexcept
{
  return int((std::uint64_t(n) * Layout::scale_1024) >> 10);
}

static bool
IsLetter(unsigned ch) noexcept
{
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

static bool
IsSymbol(unsigned ch) noexcept
{
  return ch < 128 && ch != 0 && std::strchr(SYMBOLS, int(ch)) != nullptr;
}

KeyboardWidget::KeyboardWidget(const ButtonLook &_look,
                               OnCharacter _on_character,
                               bool _show_shift_and_symbols,
                               bool default_shift_state)
  :look(_look), on_character(std::move(_on_character)),
   show_shift_and_symbols(_show_shift_and_symbols),
   shift_state(default_shift_state) {}

KeyboardWidget::~KeyboardWidget() noexcept = default;

static std::string
CaptionOf(unsigned ch)
{
  if (ch == ' ')
    return TranslateText("Space");
  char buffer[8];
  char *end = EncodeUTF8(char32_t(ch), buffer);
  return std::string(buffer, end);
}

void
KeyboardWidget::AddKey(unsigned ch)
{
  WindowStyle style;
  style.Hide();
  style.TabStop();

  const std::size_t index = keys.size();
  auto button = std::make_unique<Button>(*parent, look, CaptionOf(ch),
                                         PixelRect{0, 0, 1, 1}, style);
  button->SetCallback([this, index]{
    if (index < keys.size() && on_character)
      on_character(keys[index].ch);
  });
  keys.push_back({ch, std::move(button)});
}

void
KeyboardWidget::SetCharacter(Key &key, unsigned ch)
{
  if (key.ch == ch)
    return;
  key.ch = ch;
  key.button->SetCaption(look, CaptionOf(ch));
}

Button *
KeyboardWidget::FindButton(unsigned ch) const noexcept
{
  for (const auto &k : keys)
    if (k.ch == ch)
      return k.button.get();
  return nullptr;
}

void
KeyboardWidget::Prepare(ContainerWindow &_parent, const PixelRect &rc)
{
  parent = &_parent;
  keys.reserve(68);
  for (const char *p = LETTERS_AND_DIGITS; *p != 0; ++p)
    AddKey(static_cast<unsigned char>(*p));
  AddKey(' ');
  AddKey('.');
  AddKey('@');
  AddKey('-');

  if (show_shift_and_symbols) {
    for (const char *p = SYMBOLS; *p != 0; ++p)
      AddKey(static_cast<unsigned char>(*p));

    WindowStyle style;
    style.Hide();
    style.TabStop();
    shift_button = std::make_unique<Button>(*parent, look, "^",
                                            PixelRect{0, 0, 1, 1}, style);
    shift_button->SetCallback([this]{ ToggleShift(); });
  }

  ApplyShift();
  Layout(rc);
}

void
KeyboardWidget::Unprepare() noexcept
{
  shift_button.reset();
  keys.clear();
  parent = nullptr;
}

void
KeyboardWidget::ApplyShift() noexcept
{
  for (auto &k : keys) {
    if (IsLetter(k.ch)) {
      const unsigned upper = k.ch >= 'a' ? k.ch - 'a' + 'A' : k.ch;
      SetCharacter(k, shift_state ? upper : upper - 'A' + 'a');
    } else if (show_shift_and_symbols && (k.ch == '-' || k.ch == '_'))
      SetCharacter(k, shift_state ? '_' : '-');
  }

  if (shift_button != nullptr)
    shift_button->SetCaption(look, shift_state ? "v" : "^");
}

void
KeyboardWidget::ToggleShift() noexcept
{
  shift_state = !shift_state;
  ApplyShift();
}

void
KeyboardWidget::SetSymbolMode(bool value) noexcept
{
  symbol_mode = value;
  UpdateVisibility();
}

void
KeyboardWidget::SetAllowedCharacters(const char *allowed) noexcept
{
  for (auto &k : keys)
    k.button->SetEnabled(allowed == nullptr ||
                         (k.ch < 128 && k.ch != 0 &&
                          std::strchr(allowed, int(k.ch)) != nullptr));
}

void
KeyboardWidget::UpdateVisibility() noexcept
{
  for (auto &k : keys) {
    bool show;
    if (symbol_mode)
      show = !IsLetter(k.ch) && k.ch != '@';
    else
      show = !IsSymbol(k.ch);
    k.button->SetVisible(visible && show);
  }

  if (shift_button != nullptr)
    shift_button->SetVisible(visible);
}

void
KeyboardWidget::MoveKey(unsigned ch, int x, int y, int w, int h) noexcept
{
  if (Button *b = FindButton(ch))
    b->Move(PixelRect{x, y, x + w, y + h});
}

void
KeyboardWidget::Layout(const PixelRect &rc) noexcept
{
  const int w = rc.GetWidth() / 10, h = rc.GetHeight() / 5;
  button_size = {unsigned(w), unsigned(h)};

  auto row = [&](const char *chars, int x0, int r) {
    int x = rc.left + x0;
    for (const char *p = chars; *p != 0; ++p, x += w) {
      unsigned ch = static_cast<unsigned char>(*p);
      if (IsLetter(ch) && !shift_state)
        ch = ch - 'A' + 'a';
      MoveKey(ch, x, rc.top + r * h, w, h);
    }
  };

  row("1234567890", 0, 0);
  row("QWERTYUIOP", 0, 1);
  row("ASDFGHJKL", w / 3, 2);
  row("ZXCVBNM@.", w, 3);

  if (show_shift_and_symbols) {
    row("!\"#$%&'()*", 0, 1);
    row("+,/:;<=>?[", 0, 2);
    row("\\]^`{|}~", w, 3);
    if (shift_button != nullptr)
      shift_button->Move(PixelRect{rc.left, rc.top + 3 * h,
                                   rc.left + w, rc.top + 4 * h});
  }

  const unsigned dash = shift_state && show_shift_and_symbols ? '_' : '-';
  if (rc.GetHeight() > rc.GetWidth()) {
    MoveKey(dash, rc.left + 8 * w, rc.top + 4 * h, w, h);
    MoveKey(' ', rc.left + 2 * w, rc.top + 4 * h, w * 11 / 2, h);
  } else {
    MoveKey(dash, rc.left + 9 * w, rc.top + S(160), w, h);
    MoveKey(' ', rc.left + S(80), rc.top + S(160), S(93), S(40));
  }
}

void
KeyboardWidget::Show(const PixelRect &rc)
{
  visible = true;
  Layout(rc);
  UpdateVisibility();
}

void
KeyboardWidget::Hide() noexcept
{
  visible = false;
  UpdateVisibility();
}

void
KeyboardWidget::Move(const PixelRect &rc)
{
  Layout(rc);
}
