#pragma once

#include "RadixTree.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace InputEvents {
/** An input event handler; takes the event's argument. */
using Handler = void (*)(const char *argument);
}

/** Where the quick menu places an item (0 = use the defaults). */
struct MenuPlacement {
  std::uint8_t columns = 0, position = 0;
};

struct MenuItem {
  /** After escape processing; empty means none. */
  std::string label;
  unsigned event = 0;
  MenuPlacement portrait, landscape;
  bool center = false;

  bool IsDefined() const noexcept { return event != 0; }
};

class Menu {
public:
  static constexpr unsigned MAX_ITEMS = 64;

private:
  std::array<MenuItem, MAX_ITEMS> items;

public:
  void Clear() noexcept;

  /** A location of 64 or more is ignored; out-of-range placement
      values become 0. */
  void Add(unsigned location, std::string_view label, unsigned event,
           MenuPlacement portrait = {}, MenuPlacement landscape = {},
           bool center = false);

  const MenuItem &operator[](unsigned i) const noexcept { return items[i]; }

  /** The first location holding @p event, or -1. */
  [[gnu::pure]] int FindByEvent(unsigned event) const noexcept;

  [[gnu::pure]] bool IsEmpty() const noexcept;
};

/** Cuts @p s to at most @p max bytes without splitting a character. */
std::string_view
CutUTF8(std::string_view s, std::size_t max) noexcept;

struct InputConfig {
  static constexpr unsigned MAX_MODE = 32;
  static constexpr unsigned MAX_MODE_STRING = 23;
  static constexpr unsigned MAX_KEY = 400;
  static constexpr unsigned MAX_EVENTS = 2048;
  static constexpr unsigned N_GCE = 28;
  /* one more slot than there are NMEA names ("COUNT" included), as
     files have always been able to bind them */
  static constexpr unsigned N_NE = 132;

  struct Event {
    InputEvents::Handler handler = nullptr;
    std::string argument;
    unsigned next = 0;
  };

  unsigned n_modes = 0;
  std::array<std::string, MAX_MODE> modes;

  std::array<std::array<std::uint16_t, MAX_KEY>, MAX_MODE> key_to_event{};
  std::array<std::array<std::uint16_t, MAX_KEY>, MAX_MODE> key_to_event_extended{};

  RadixTree<unsigned> gestures;

  std::array<std::int16_t, N_GCE> gc2event{};
  std::array<std::int16_t, N_NE> n2event{};

  unsigned n_events = 1;
  std::array<Event, MAX_EVENTS> events;

  /* the events below this one are the built-in configuration's; the
     files loaded after it only append */
  unsigned n_builtin_events = 1;

  [[gnu::pure]] bool IsBuiltInEvent(unsigned event) const noexcept {
    return event < n_builtin_events;
  }

  std::array<Menu, MAX_MODE> menus;

  void Clear() noexcept;

  /** Clear() plus the built-in modes, events, bindings and menus. */
  void SetDefaults() noexcept;

  /** The mode index, or -1. */
  [[gnu::pure]] int FindMode(std::string_view name) const noexcept;

  /** Appends a mode (cut to 23 bytes); -1 when all 32 are taken. */
  int AppendMode(std::string_view name) noexcept;

  void SetKeyEvent(unsigned mode, unsigned key_code, unsigned event) noexcept;

  /** The binding of @p mode, else that of "default". */
  [[gnu::pure]] unsigned GetKeyEvent(unsigned mode, unsigned key_code) const noexcept;

  [[gnu::pure]] unsigned GetKeyEventInMode(unsigned mode, unsigned key_code) const noexcept;

  /** The event bound to the gesture, 0 for none. */
  [[gnu::pure]] unsigned GetGesture(std::string_view gesture) const noexcept {
    return gestures.Get(gesture, 0u);
  }

  /** A new event in front of @p next; 0 when the table is full. */
  unsigned AppendEvent(InputEvents::Handler handler, std::string argument,
                       unsigned next);
};
