#include "TextButtonRenderer.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/TextCache.hpp"
#include "Toolkit/Window/Layout.hpp"

/* an empty view may have no data pointer, which the copy into the
   buffer must not see */
static constexpr std::string_view
NonNull(std::string_view s) noexcept
{
  return s.empty() ? std::string_view("") : s;
}

TextButtonRenderer::TextButtonRenderer(const ButtonLook &look,
                                       std::string_view _caption) noexcept
  :frame(look), caption(NonNull(_caption))
{
  text_renderer.SetCenter();
  text_renderer.SetVCenter();
}

unsigned
TextButtonRenderer::GetMinimumButtonWidth() const noexcept
{
  const Font *font = GetLook().font;
  const unsigned text_width = font != nullptr && font->IsDefined()
    ? TextCache::GetSize(*font, caption).width
    : 0;
  /* the frame's bevel takes the margin on each side: the caption keeps
     a padding of its own inside it, else it reads as cut */
  return 4 * Layout::text_padding + 2 * ButtonFrameRenderer::GetMargin() +
    text_width;
}

void
TextButtonRenderer::DrawButton(Canvas &canvas, const PixelRect &rc,
                               ButtonState state) const noexcept
{
  frame.DrawButton(canvas, rc, state);

  const Font *font = GetLook().font;
  if (caption.empty() || font == nullptr)
    return;

  canvas.Select(*font);
  canvas.SetTextColor(frame.GetForegroundLook(state).foreground_color);
  canvas.SetBackgroundTransparent();
  text_renderer.Draw(canvas, ButtonFrameRenderer::GetDrawingRect(rc, state),
                     caption);
}

void
TextButtonRenderer::SetCaption(std::string_view _caption) noexcept
{
  caption = NonNull(_caption);
}

ButtonState
PhaseButtonRenderer::GetDrawState(ButtonState state) const noexcept
{
  if (selected && (state == ButtonState::ENABLED ||
                   state == ButtonState::SELECTED))
    return ButtonState::PRESSED;
  return state;
}

void
PhaseButtonRenderer::DrawButton(Canvas &canvas, const PixelRect &rc,
                                ButtonState state) const noexcept
{
  TextButtonRenderer::DrawButton(canvas, rc, GetDrawState(state));
}
