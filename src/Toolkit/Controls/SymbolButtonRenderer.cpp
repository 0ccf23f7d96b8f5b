#include "SymbolButtonRenderer.hpp"
#include "TextButtonRenderer.hpp"
#include "Toolkit/Canvas/ButtonSymbols.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

/* an empty view may have no data pointer, which the copy into the
   buffer must not see */
static constexpr std::string_view
NonNull(std::string_view s) noexcept
{
  return s.empty() ? std::string_view("") : s;
}

bool
IsSymbolCaption(std::string_view caption) noexcept
{
  if (caption.empty())
    return false;

  if (caption.size() == 1)
    return std::string_view("<>^v+-hq").find(caption.front()) !=
      std::string_view::npos;

  for (const std::string_view s : {"||", "<<", ">>", "|<", ">|", "T/O"})
    if (caption == s)
      return true;
  return false;
}

SymbolButtonRenderer::SymbolButtonRenderer(const ButtonLook &look,
                                           std::string_view _caption,
                                           bool _scale_to_font) noexcept
  :frame(look), caption(NonNull(_caption)), scale_to_font(_scale_to_font) {}

unsigned
SymbolButtonRenderer::GetMinimumButtonWidth() const noexcept
{
  return Layout::min_control_height;
}

void
SymbolButtonRenderer::DrawButton(Canvas &canvas, const PixelRect &rc,
                                 ButtonState state) const noexcept
{
  frame.DrawButton(canvas, rc, state);

  if (caption.empty())
    return;

  const Font *font = frame.GetLook().font;
  const unsigned size = scale_to_font && font != nullptr && font->IsDefined()
    ? GetSymbolSizeForFont(*font)
    : 0;

  DrawButtonSymbol(canvas, ButtonFrameRenderer::GetDrawingRect(rc, state),
                   caption,
                   frame.GetForegroundLook(state).foreground_brush.color,
                   size);
}

std::unique_ptr<SymbolButtonRenderer>
MakeSymbolButtonRenderer(const ButtonLook &look, std::string_view caption)
{
  return std::make_unique<SymbolButtonRenderer>(look, caption, false);
}

std::unique_ptr<ButtonRenderer>
MakeCaptionRenderer(const ButtonLook &look, std::string_view caption)
{
  if (IsSymbolCaption(caption))
    return std::make_unique<SymbolButtonRenderer>(look, caption, true);

  /* "label\n<": the symbol after the line feed is what gets drawn */
  if (const auto lf = caption.find('\n'); lf != caption.npos) {
    const std::string_view symbol = caption.substr(lf + 1);
    if (IsSymbolCaption(symbol))
      return std::make_unique<SymbolButtonRenderer>(look, symbol, true);
  }

  return TextButtonRenderer::Create(look, caption);
}
