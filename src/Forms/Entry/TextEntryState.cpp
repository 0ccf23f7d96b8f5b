#include "TextEntryState.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cstring>

std::string
TextEntryState::CutToSize(std::string_view text, std::size_t size)
{
  if (size == 0)
    return {};
  std::string s(text.substr(0, std::min(text.size(), size - 1)));
  CropIncompleteUTF8(s.data());
  s.resize(std::strlen(s.c_str()));
  return s;
}

TextEntryState::TextEntryState(std::size_t size,
                               AllowedCharactersFunction _allowed)
  :max_width(size == 0 ? MAX_SIZE : std::min(size, MAX_SIZE)),
   allowed(std::move(_allowed)) {}

void
TextEntryState::SetText(std::string_view value)
{
  text = CutToSize(value.substr(0, std::min(value.find('\0'), value.size())),
                   max_width);
}

const char *
TextEntryState::GetAllowed() const
{
  return allowed ? allowed(text.c_str()) : nullptr;
}

bool
TextEntryState::Insert(char ch)
{
  if (text.size() + 1 >= max_width)
    return false;
  text.push_back(ch);
  return true;
}

void
TextEntryState::Backspace() noexcept
{
  /* the stored text may end in "ü": removing one byte would leave
     invalid UTF-8 behind */
  if (!text.empty())
    text.resize(RemoveLastUTF8Character(text.data(), text.size()));
}

char
TextEntryState::Filter(char ch) const
{
  const char *set = GetAllowed();
  if (set == nullptr || std::strchr(set, ch) != nullptr)
    return ch;

  if (ch >= 'a' && ch <= 'z') {
    const char upper = char(ch - 'a' + 'A');
    if (std::strchr(set, upper) != nullptr)
      return upper;
  }
  return 0;
}

bool
TextEntryState::InsertFiltered(char ch)
{
  const char filtered = Filter(ch);
  if (filtered == 0)
    return true;
  return Insert(filtered);
}

void
TextEntryState::Paste(std::string_view clipboard)
{
  for (char c : clipboard) {
    const unsigned char b = c;
    if (b < 32 || b >= 128)
      continue;
    if (!InsertFiltered(c))
      break;
  }
}

KnobTextEntryState::KnobTextEntryState(std::string_view initial,
                                       std::size_t size)
  :max_width(size == 0 ? MAX_WIDTH : std::min(size, MAX_WIDTH))
{
  text = TextEntryState::CutToSize(initial, max_width);
  UpdateCursor();
}

std::size_t
KnobTextEntryState::CharacterLength(std::size_t at) const noexcept
{
  if (at >= text.size())
    return 0;
  const std::size_t n =
    CheckedUTF8SequenceLength(std::string_view(text).substr(at));
  return n > 0 ? n : 1;
}

std::size_t
KnobTextEntryState::GetCursorLength() const noexcept
{
  return CharacterLength(cursor);
}

void
KnobTextEntryState::UpdateCursor() noexcept
{
  if (cursor >= text.size()) {
    if (max_width >= cursor + 2) {
      text.resize(cursor, ' ');
      text.push_back(' ');
    } else if (text.empty()) {
      return;
    } else {
      /* back to the start of the last character */
      std::size_t last = 0;
      for (std::size_t i = 0; i < text.size(); i += CharacterLength(i))
        last = i;
      cursor = last;
    }
  }

  const std::size_t n = CharacterLength(cursor);
  if (n != 1) {
    charset_index = 0;
    return;
  }
  const std::size_t pos = CHARSET.find(text[cursor]);
  charset_index = pos == std::string_view::npos ? 0 : unsigned(pos);
}

void
KnobTextEntryState::Step(unsigned delta) noexcept
{
  charset_index = (charset_index + delta) % CHARSET.size();
  const char ch = CHARSET[charset_index];
  if (cursor < text.size())
    text.replace(cursor, CharacterLength(cursor), 1, ch);
  else if (text.size() + 1 < max_width)
    text.push_back(ch);
}

void
KnobTextEntryState::MoveCursorLeft() noexcept
{
  if (cursor == 0)
    return;
  std::size_t previous = 0;
  for (std::size_t i = 0; i < cursor; i += CharacterLength(i))
    previous = i;
  cursor = previous;
  UpdateCursor();
}

void
KnobTextEntryState::MoveCursorRight() noexcept
{
  const std::size_t n = CharacterLength(cursor);
  if (n > 0 && cursor + n < text.size())
    cursor += n;
  else if (cursor + n + 2 <= max_width)
    cursor += n;
  UpdateCursor();
}

std::string
KnobTextEntryState::GetResult() const
{
  std::string s = text;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.pop_back();
  return TextEntryState::CutToSize(s, max_width);
}
