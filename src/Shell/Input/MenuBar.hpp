#pragma once

#include "Forms/Controls/Button.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <memory>

struct ButtonLook;
class ContainerWindow;
class Menu;

/**
 * The rectangle of menu button @p i in @p area; @p max_row_height caps
 * the rows of a portrait screen (56 points in pixels; 0: no cap).
 */
[[gnu::const]] PixelRect
GetMenuButtonRect(unsigned i, PixelRect area, unsigned max_row_height) noexcept;

/** 56 points of the display in pixels. */
[[gnu::pure]] unsigned
GetMenuButtonMaxRowHeight() noexcept;

/** The 64 buttons that show the menu of the input mode. */
class MenuBar {
public:
  static constexpr unsigned MAX_BUTTONS = 64;

  class MenuButton : public Button {
  public:
    unsigned event = 0;

  protected:
    bool OnClicked() noexcept override;
  };

private:
  const ButtonLook &look;
  std::array<MenuButton, MAX_BUTTONS> buttons;

public:
  MenuBar(ContainerWindow &parent, const ButtonLook &look, PixelRect area);

  void OnResize(PixelRect area);

  void ShowButton(unsigned i, const char *caption, bool enabled, unsigned event);
  void HideButton(unsigned i) noexcept;

  [[gnu::pure]] bool IsButtonEnabled(unsigned i) const noexcept;

  const MenuButton &GetButton(unsigned i) const noexcept { return buttons[i]; }

  /** Lays @p overlay (its defined items) over @p menu; @p full updates
      every button, else only those whose label holds a macro. */
  void ShowMenu(const Menu &menu, const Menu *overlay, bool full);
};

/* the map buttons */

struct MapButtonRects {
  PixelRect menu, quick_menu, zoom_in, zoom_out;
};

/** Where the map buttons go in @p q (the map's visible part), with the
    control size @p e and the padding @p p. */
[[gnu::const]] MapButtonRects
GetMapButtonRects(PixelRect q, unsigned e, unsigned p, bool show_menu,
                  bool show_quick_menu) noexcept;

/** A square symbol button over the map; a press runs @p action. */
class MapButton : public Button {
public:
  MapButton(ContainerWindow &parent, const ButtonLook &look,
            const char *symbol, PixelRect rc, Callback action);
};

/* the progress text window */

class ContainerWindow;

/** Shows @p text (or an empty window) over the main window while the
    program runs. */
void ShowProgressText(const char *text);

/** Deletes the progress window, if any. */
void DeleteGlobalPopupWindow() noexcept;

/** Moves an existing progress window to the new client rectangle. */
void MoveGlobalPopupWindow(PixelRect rc) noexcept;

/** The progress window, or null (for tests). */
class ProgressWindow;
[[gnu::pure]] ProgressWindow *GetGlobalPopupWindow() noexcept;
