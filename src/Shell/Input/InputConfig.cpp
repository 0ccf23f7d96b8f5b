#include "InputConfig.hpp"

#include "Foundation/Util/UTF8.hpp"

#include <algorithm>

std::string_view
CutUTF8(std::string_view s, std::size_t max) noexcept
{
  if (s.size() <= max)
    return s;

  std::size_t n = max;
  /* back off to the start of the character at the cut */
  while (n > 0 && IsUTF8Continuation(s[n]))
    --n;
  return s.substr(0, n);
}

void
Menu::Clear() noexcept
{
  items.fill(MenuItem{});
}

static MenuPlacement
Checked(MenuPlacement p) noexcept
{
  if (p.position >= 64)
    p.position = 0;
  if (p.columns >= 17)
    p.columns = 0;
  return p;
}

void
Menu::Add(unsigned location, std::string_view label, unsigned event,
          MenuPlacement portrait, MenuPlacement landscape, bool center)
{
  if (location >= MAX_ITEMS)
    return;

  MenuItem &item = items[location];
  item.label = label;
  item.event = event;
  item.portrait = Checked(portrait);
  item.landscape = Checked(landscape);
  item.center = center;
}

int
Menu::FindByEvent(unsigned event) const noexcept
{
  for (unsigned i = 0; i < MAX_ITEMS; ++i)
    if (items[i].event == event)
      return int(i);
  return -1;
}

bool
Menu::IsEmpty() const noexcept
{
  return std::none_of(items.begin(), items.end(),
                      [](const MenuItem &i) { return i.IsDefined(); });
}

void
InputConfig::Clear() noexcept
{
  n_modes = 4;
  modes = {};
  modes[0] = "default";
  modes[1] = "pan";
  modes[2] = "infobox";
  modes[3] = "Menu";

  for (auto &m : key_to_event)
    m.fill(0);
  for (auto &m : key_to_event_extended)
    m.fill(0);
  gestures.Clear();
  gc2event.fill(0);
  n2event.fill(0);

  for (unsigned i = 1; i < n_events; ++i)
    events[i] = Event{};
  n_events = 1;
  n_builtin_events = 1;

  for (auto &m : menus)
    m.Clear();
}

int
InputConfig::FindMode(std::string_view name) const noexcept
{
  for (unsigned i = 0; i < n_modes; ++i)
    if (modes[i] == name)
      return int(i);
  return -1;
}

int
InputConfig::AppendMode(std::string_view name) noexcept
{
  if (n_modes >= MAX_MODE)
    return -1;
  modes[n_modes] = CutUTF8(name, MAX_MODE_STRING);
  return int(n_modes++);
}

namespace {

struct KeySlot {
  bool extended;
  unsigned index;
};

constexpr unsigned KEY_FLAG = 0x40000000;

constexpr KeySlot
NormaliseKey(unsigned key_code) noexcept
{
  if (key_code >= 'a' && key_code <= 'z')
    return {false, key_code - 32};
  if (key_code & KEY_FLAG)
    return {true, key_code & ~KEY_FLAG};
  return {false, key_code};
}

} // namespace

void
InputConfig::SetKeyEvent(unsigned mode, unsigned key_code, unsigned event) noexcept
{
  const KeySlot s = NormaliseKey(key_code);
  if (mode >= MAX_MODE || s.index >= MAX_KEY)
    return;
  (s.extended ? key_to_event_extended : key_to_event)[mode][s.index] =
    std::uint16_t(event);
}

unsigned
InputConfig::GetKeyEventInMode(unsigned mode, unsigned key_code) const noexcept
{
  const KeySlot s = NormaliseKey(key_code);
  if (mode >= MAX_MODE || s.index >= MAX_KEY)
    return 0;
  return (s.extended ? key_to_event_extended : key_to_event)[mode][s.index];
}

unsigned
InputConfig::GetKeyEvent(unsigned mode, unsigned key_code) const noexcept
{
  if (mode > 0)
    if (unsigned e = GetKeyEventInMode(mode, key_code); e != 0)
      return e;
  return GetKeyEventInMode(0, key_code);
}

unsigned
InputConfig::AppendEvent(InputEvents::Handler handler, std::string argument,
                         unsigned next)
{
  if (n_events >= MAX_EVENTS)
    return 0;

  Event &e = events[n_events];
  e.handler = handler;
  e.argument = std::move(argument);
  e.next = next;
  return n_events++;
}
