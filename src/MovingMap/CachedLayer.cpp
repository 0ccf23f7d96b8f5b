#include "MovingMap/CachedLayer.hpp"
#include "MovingMap/TexturedQuad.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"

#include <algorithm>
#include <cstdlib>

CachedLayer::CachedLayer(bool _premultiplied, bool _scrolling,
                         bool _opaque) noexcept
  :premultiplied(_premultiplied), scrolling(_scrolling), opaque(_opaque)
{
}

CachedLayer::~CachedLayer() noexcept = default;

unsigned
CachedLayer::GetMargin(const WindowProjection &projection) noexcept
{
  return std::min(projection.GetScreenWidth(),
                  projection.GetScreenHeight()) / 10;
}

WindowProjection
CachedLayer::MakeLayerProjection(const WindowProjection &projection,
                                 unsigned margin) noexcept
{
  WindowProjection p = projection;
  const int m = int(margin);
  p.SetScreenRect(PixelRect{0, 0, int(projection.GetScreenWidth()) + 2 * m,
                            int(projection.GetScreenHeight()) + 2 * m});
  const PixelPoint origin = projection.GetScreenOrigin();
  p.SetScreenOrigin({origin.x + m, origin.y + m});
  p.UpdateScreenBounds();
  return p;
}

CachedLayer::Action
CachedLayer::Decide(const WindowProjection &projection,
                    std::uint64_t content_hash) noexcept
{
  /* a pan keeps size, scale and angle: what is rendered into the layer
     now serves the frames that follow, moved with the view; while the
     view zooms or turns, each frame is drawn directly */
  const int max_side = int(std::max(projection.GetScreenWidth(),
                                    projection.GetScreenHeight()));
  const bool steady = has_previous &&
    previous.GetScreenWidth() == projection.GetScreenWidth() &&
    previous.GetScreenHeight() == projection.GetScreenHeight() &&
    projection.IsCloseTo(previous, max_side, 0.5);
  previous = projection;
  has_previous = true;

  if (valid && hash == content_hash &&
      layer_projection.GetScreenWidth() ==
        projection.GetScreenWidth() + 2 * margin &&
      layer_projection.GetScreenHeight() ==
        projection.GetScreenHeight() + 2 * margin &&
      projection.IsCloseTo(layer_projection, int(margin / 2), 3))
    return Action::REUSE;

  /* a pure pan (same scale and rotation) that left the layer's reach:
     most of the texture still shows the right place */
  if (scrolling && steady && valid && hash == content_hash &&
      layer_projection.GetScreenWidth() ==
        projection.GetScreenWidth() + 2 * margin &&
      layer_projection.GetScreenHeight() ==
        projection.GetScreenHeight() + 2 * margin &&
      projection.IsCloseTo(layer_projection,
                           int(std::min(projection.GetScreenWidth(),
                                        projection.GetScreenHeight()) / 2),
                           0))
    return Action::SCROLL;

  valid = false;
  if (!steady)
    return Action::DIRECT;

  hash = content_hash;
  return Action::RENDER;
}

void
CachedLayer::SetRenderedFor(const WindowProjection &projection) noexcept
{
  margin = GetMargin(projection);
  layer_projection = MakeLayerProjection(projection, margin);
  valid = true;
}

Canvas &
CachedLayer::BeginRender(const WindowProjection &projection)
{
  SetRenderedFor(projection);
  valid = false;
  const PixelSize size{layer_projection.GetScreenWidth(),
                       layer_projection.GetScreenHeight()};

  if (buffer == nullptr)
    buffer = std::make_unique<BufferCanvas>(opaque ? GL_RGB : GL_RGBA);
  if (!buffer->IsDefined() || buffer->GetSize() != size)
    buffer->Create(size);

  buffer->Begin();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  return *buffer;
}

void
CachedLayer::EndRender() noexcept
{
  buffer->End();
  valid = true;
}

WindowProjection
CachedLayer::ScrolledProjection(const WindowProjection &projection) const noexcept
{
  const PixelRect r = layer_projection.GetScreenRect();
  const PixelPoint centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const PixelPoint c =
    layer_projection.GeoToScreen(projection.GetGeoScreenCenter());

  /* the same place at the same pixels, only shifted: a whole-pixel move
     of the origin keeps every point's rounding */
  WindowProjection p = layer_projection;
  p.SetScreenOrigin(layer_projection.GetScreenOrigin() + (centre - c));
  p.UpdateScreenBounds();
  return p;
}

std::array<PixelRect, 2>
CachedLayer::BeginScroll(const WindowProjection &projection)
{
  const WindowProjection next = ScrolledProjection(projection);
  const PixelPoint d = next.GetScreenOrigin() - layer_projection.GetScreenOrigin();
  const int w = int(layer_projection.GetScreenWidth());
  const int h = int(layer_projection.GetScreenHeight());
  const PixelSize size{unsigned(w), unsigned(h)};

  if (back == nullptr)
    back = std::make_unique<BufferCanvas>(opaque ? GL_RGB : GL_RGBA);
  if (!back->IsDefined() || back->GetSize() != size)
    back->Create(size);

  glGetIntegerv(GL_SCISSOR_BOX, saved_scissor.data());

  /* what stays, copied texel by texel from the old texture (a copy on
     the driver's side: no blending, no shader); frame buffer rows run
     bottom-up, so a move down the canvas is one down the rows */
  const int kept_w = w - std::abs(d.x), kept_h = h - std::abs(d.y);
  if (kept_w > 0 && kept_h > 0) {
    const int sx = std::max(0, -d.x), sy = std::max(0, d.y);
    buffer->Begin();
    back->GetTexture().Bind();
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, sx + d.x, sy - d.y, sx, sy,
                        kept_w, kept_h);
    buffer->End();
  }

  back->Begin();
  layer_projection = next;
  glEnable(GL_SCISSOR_TEST);

  /* the rows that came in across the whole width, then the columns
     beside the rows that were kept */
  std::array<PixelRect, 2> strips{};
  if (d.y > 0)
    strips[0] = {0, 0, w, std::min(d.y, h)};
  else if (d.y < 0)
    strips[0] = {0, std::max(h + d.y, 0), w, h};
  const int y0 = std::clamp(d.y, 0, h), y1 = std::clamp(h + d.y, 0, h);
  if (d.x > 0)
    strips[1] = {0, y0, std::min(d.x, w), y1};
  else if (d.x < 0)
    strips[1] = {std::max(w + d.x, 0), y0, w, y1};
  return strips;
}

Canvas &
CachedLayer::ScissorStrip(const PixelRect &strip) noexcept
{
  SetScissor(strip);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  return *back;
}

Canvas &
CachedLayer::BeginWarmUp() noexcept
{
  glGetIntegerv(GL_SCISSOR_BOX, saved_scissor.data());
  glEnable(GL_SCISSOR_TEST);
  SetScissor({0, 0, 1, 1});
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  return *buffer;
}

void
CachedLayer::EndWarmUp() noexcept
{
  glDisable(GL_SCISSOR_TEST);
  glScissor(saved_scissor[0], saved_scissor[1], saved_scissor[2],
            saved_scissor[3]);
  warmed_up = true;
}

void
CachedLayer::EndScroll() noexcept
{
  glDisable(GL_SCISSOR_TEST);
  back->End();
  glScissor(saved_scissor[0], saved_scissor[1], saved_scissor[2],
            saved_scissor[3]);
  std::swap(buffer, back);
  valid = true;
}

void
CachedLayer::Draw(Canvas &canvas,
                  const WindowProjection &projection) const noexcept
{
  if (!valid || buffer == nullptr || !buffer->IsDefined())
    return;

  const PixelRect rect = layer_projection.GetScreenRect();
  DrawTexturedQuad(buffer->GetTexture(),
                   {layer_projection.GetScreenWidth(),
                    layer_projection.GetScreenHeight()},
                   ReprojectLayerCorners(layer_projection, rect, projection),
                   canvas.GetSize(), premultiplied);
}
