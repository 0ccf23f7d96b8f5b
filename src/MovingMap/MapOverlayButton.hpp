#pragma once

#include "Toolkit/Controls/SymbolButtonRenderer.hpp"
#include "Foundation/Util/Hook.hpp"

#include <memory>
#include <string_view>

struct PageLayout;

/**
 * The page layout that overrides the current page while one is active,
 * else null.  Default: none.
 */
// Installed by ShellHooks::InstallMovingMapHooks() (Shell/Hooks).
inline Hook<const PageLayout *()> get_page_layout_override{
  []() -> const PageLayout * { return nullptr; }};

/**
 * Whether the buttons over the map are to be seen under @p override (null:
 * no override): always without one; with one only when its main area is
 * a map and its bottom the custom bottom widget.
 */
[[gnu::pure]] bool
AreMapOverlayButtonsVisible(const PageLayout *override) noexcept;

/** The same under the override in effect. */
[[gnu::pure]] bool
AreMapOverlayButtonsVisible() noexcept;

/** The face of a button over the map: a symbol, drawn only while the
    map's overlay buttons are to be seen. */
class ShowMapOverlayButtonRenderer final : public ButtonRenderer {
  SymbolButtonRenderer inner;

public:
  ShowMapOverlayButtonRenderer(const ButtonLook &look,
                               std::string_view symbol) noexcept
    :inner(look, symbol) {}

  const SymbolButtonRenderer &GetInner() const noexcept {
    return inner;
  }

  unsigned GetMinimumButtonWidth() const noexcept override {
    return inner.GetMinimumButtonWidth();
  }

  void DrawButton(Canvas &canvas, const PixelRect &rc,
                  ButtonState state) const noexcept override;
};

/** @p symbol: "h" the menu, "q" the quick menu, "+" and "-" zoom. */
std::unique_ptr<ShowMapOverlayButtonRenderer>
MakeShowMapOverlayButtonRenderer(const ButtonLook &look,
                                 std::string_view symbol);
