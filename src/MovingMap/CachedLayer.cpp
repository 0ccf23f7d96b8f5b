#include "MovingMap/CachedLayer.hpp"
#include "MovingMap/TexturedQuad.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"

#include <algorithm>

CachedLayer::CachedLayer(bool _premultiplied) noexcept
  :premultiplied(_premultiplied)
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
    buffer = std::make_unique<BufferCanvas>(GL_RGBA);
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
