#pragma once

#include "Forms/Controls/Button.hpp"
#include "Toolkit/Window/Window.hpp"

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class ContainerWindow;
class ButtonRenderer;
struct ButtonLook;

/** Button rectangles and the rectangle that remains for the content. */
struct ButtonPanelGeometry {
  std::vector<PixelRect> buttons;
  PixelRect remaining;
};

/**
 * The pure layout rules of ButtonPanel.  A button width is the larger of
 * its renderer's minimum width and the minimum control height; the
 * column width of a range is the larger of 50 layout units and every
 * button width in it.
 */
namespace ButtonPanelLayout {

[[gnu::pure]] unsigned
ColumnWidth(std::span<const unsigned> widths) noexcept;

/**
 * The number of buttons per row for a width of @p w: greedy rows (at
 * most 12), then balanced so that no row has two buttons more than the
 * row below it where the moved button still fits.
 */
std::vector<unsigned>
CalculateRows(std::span<const unsigned> widths, unsigned w);

/** Buttons [s, e) in one column at @p rc's left edge. */
ButtonPanelGeometry
Left(std::span<const unsigned> widths, const PixelRect &rc,
     unsigned s, unsigned e);

/** All buttons in one column at @p rc's left edge. */
inline ButtonPanelGeometry
Left(std::span<const unsigned> widths, const PixelRect &rc)
{
  return Left(widths, rc, 0, unsigned(widths.size()));
}

/**
 * Rows at @p rc's bottom.  With 0 < @p first_row_count < count, exactly
 * two rows: the buttons from @p first_row_count on at the bottom, the
 * first ones above them.
 */
ButtonPanelGeometry
Bottom(std::span<const unsigned> widths, const PixelRect &rc,
       unsigned first_row_count = 0);

/** No buttons: @p rc; wider than high: Left(); otherwise Bottom(). */
ButtonPanelGeometry
Automatic(std::span<const unsigned> widths, const PixelRect &rc);

} // namespace ButtonPanelLayout

/**
 * A row or column of up to 12 push buttons in a parent container, with
 * shortcut keys and keyboard selection.
 */
class ButtonPanel {
public:
  static constexpr unsigned MAX_BUTTONS = 12;

private:
  ContainerWindow &parent;
  const ButtonLook &look;
  WindowStyle style;

  std::vector<std::unique_ptr<Button>> buttons;
  std::array<unsigned, MAX_BUTTONS> keys{};

  int selected_index = -1;

public:
  ButtonPanel(ContainerWindow &parent, const ButtonLook &look) noexcept;
  ~ButtonPanel() noexcept;

  ButtonPanel(const ButtonPanel &) = delete;
  ButtonPanel &operator=(const ButtonPanel &) = delete;

  const ButtonLook &GetLook() const noexcept {
    return look;
  }

  /** New buttons are created hidden. */
  void SetDefaultHidden() noexcept {
    style.Hide();
  }

  /** A text button (caption cut at 63 bytes). */
  Button &Add(std::string_view caption, Button::Callback callback);
  /** A symbol button (symbol cut at 15 bytes). */
  Button &AddSymbol(std::string_view symbol, Button::Callback callback);
  Button &AddWithRenderer(std::unique_ptr<ButtonRenderer> renderer,
                          Button::Callback callback);

  /** Gives the most recently added button its shortcut key. */
  void AddKey(unsigned key_code) noexcept;

  unsigned GetCount() const noexcept {
    return unsigned(buttons.size());
  }

  /** The button at @p i; out of range stops the program. */
  Button &GetButton(unsigned i) const noexcept;

  /** Whether one of the buttons has the focus. */
  [[gnu::pure]] bool HasFocus() const noexcept;

  int GetSelectedIndex() const noexcept {
    return selected_index;
  }

  /** The widths the layouts use, one per button. */
  std::vector<unsigned> GetButtonWidths() const;

  PixelRect UpdateLayout(const PixelRect &rc);
  PixelRect UpdateLayout();
  PixelRect LeftLayout(const PixelRect &rc);
  PixelRect LeftLayout();
  PixelRect BottomLayout(const PixelRect &rc, unsigned first_row_count = 0);
  PixelRect BottomLayout();

  void ShowAll() noexcept;
  void HideAll() noexcept;
  void BringAllToTop() noexcept;

  /** The button becomes the selected one; keyboard selection starts. */
  void StartSelection(unsigned index) noexcept;

  /** A selected button that became hidden or disabled hands the
      selection to the first usable one. */
  void KeepSelectionUsable() noexcept;

  /**
   * A shortcut key clicks its button.  With a selection, Left and Right
   * move it over visible, enabled buttons and Return clicks it.
   */
  bool KeyPress(unsigned key_code) noexcept;

  /** Called by a panel button that received the focus. */
  void OnButtonFocused(Button &button) noexcept;

private:
  Button &Insert(std::unique_ptr<Button> button);
  PixelRect Apply(const ButtonPanelGeometry &g) noexcept;
  void Select(int index) noexcept;
  [[gnu::pure]] bool IsUsable(unsigned i) const noexcept;
};
