#pragma once

#include <memory>
#include <span>
#include <string_view>

class Button;
class Menu;
namespace UI { class SingleWindow; }

/** What both forms of the quick menu show: one button per item. */
class QuickMenuView {
public:
  virtual ~QuickMenuView() noexcept = default;

  /** In menu order. */
  virtual std::span<const std::unique_ptr<Button>> GetButtons() const noexcept = 0;

  /** The button with the keyboard focus, or -1. */
  [[gnu::pure]] virtual int GetFocusedIndex() const noexcept = 0;
};

/**
 * The quick menu: the items of the "QuickMenu" input mode as big
 * buttons.  Both forms return the chosen item's event number, -2..-5
 * for a phase button (dynamic form only), or -1 when closed otherwise.
 */
int
ShowClassicQuickMenu(UI::SingleWindow &parent, const Menu &menu);

int
ShowDynamicQuickMenu(UI::SingleWindow &parent, const Menu &menu);

/** Opens the quick menu ("dynamic" or "classic") and runs the chosen
    item's event; a phase button reopens it for that phase. */
void
OpenQuickMenu(std::string_view form);

/** Makes the "QuickMenu" input event open the quick menu. */
void
InstallQuickMenu();
