#include "MapOverlayButton.hpp"
#include "FlightData/Settings/PageSettings.hpp"

/* the custom bottom widget of a page layout */
static constexpr std::uint8_t CUSTOM_BOTTOM = 3;

bool
AreMapOverlayButtonsVisible(const PageLayout *override) noexcept
{
  if (override == nullptr)
    return true;

  return IsMapLikeMain(override->main) && override->bottom == CUSTOM_BOTTOM;
}

bool
AreMapOverlayButtonsVisible() noexcept
{
  return AreMapOverlayButtonsVisible(get_page_layout_override());
}

void
ShowMapOverlayButtonRenderer::DrawButton(Canvas &canvas, const PixelRect &rc,
                                         ButtonState state) const noexcept
{
  if (AreMapOverlayButtonsVisible())
    inner.DrawButton(canvas, rc, state);
}

std::unique_ptr<ShowMapOverlayButtonRenderer>
MakeShowMapOverlayButtonRenderer(const ButtonLook &look,
                                 std::string_view symbol)
{
  return std::make_unique<ShowMapOverlayButtonRenderer>(look, symbol);
}
