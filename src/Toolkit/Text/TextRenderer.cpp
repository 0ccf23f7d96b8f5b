#include "TextRenderer.hpp"
#include "FormattedText.hpp"
#include "Toolkit/Canvas/Canvas.hpp"

static_assert(unsigned(TextRenderer::Align::CENTER) == TextFormat::CENTER);
static_assert(unsigned(TextRenderer::Align::RIGHT) == TextFormat::RIGHT);

unsigned
TextRenderer::Draw(Canvas &canvas, const PixelRect &rc,
                   std::string_view text) const noexcept
{
  return canvas.DrawFormattedText(rc, text, GetFormat());
}
