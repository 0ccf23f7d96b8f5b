#include "ReachShading.hpp"
#include "ReachCompound.hpp"
#include "Toolkit/Canvas/Canvas.hpp"

#include <GLES2/gl2.h>

namespace {

template<typename F>
void
ForEachPolygon(const ReachCompound &compound, F &&f) noexcept
{
  const BulkPixelPoint *p = compound.GetPoints().data();
  for (const unsigned n : compound.GetSizes()) {
    f(p, n);
    p += n;
  }
}

/** Stencil bit 1 inside any polygon; the test then passes only
    outside all of them. */
void
MarkUnion(Canvas &canvas, const ReachCompound &compound) noexcept
{
  glClearStencil(0);
  glStencilMask(0xff);
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_STENCIL_TEST);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilFunc(GL_ALWAYS, 1, 0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);

  canvas.SelectNullPen();
  canvas.Select(Brush(COLOR_BLACK));
  ForEachPolygon(compound, [&](const BulkPixelPoint *p, unsigned n) {
    canvas.DrawPolygon(p, n);
  });

  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0);
  glStencilFunc(GL_EQUAL, 0, 0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void
EndStencil() noexcept
{
  glStencilMask(0xff);
  glDisable(GL_STENCIL_TEST);
}

} // namespace

void
DrawReachShade(Canvas &canvas, const ReachCompound &compound) noexcept
{
  if (compound.GetPolygonCount() == 0)
    return;

  MarkUnion(canvas, compound);
  canvas.FadeRectangle(canvas.GetRect(), 77);
  EndStencil();
}

void
DrawReach(Canvas &canvas, const ReachCompound &compound, bool shade,
          const Pen &single, const Pen &several) noexcept
{
  const std::size_t count = compound.GetPolygonCount();
  if (count == 0)
    return;

  if (!shade) {
    DrawReachOutline(canvas, compound, single, several);
    return;
  }

  /* one union in the stencil serves the veil and the outline */
  MarkUnion(canvas, compound);
  canvas.FadeRectangle(canvas.GetRect(), 77);
  if (count == 1)
    glDisable(GL_STENCIL_TEST);
  canvas.SelectHollowBrush();
  canvas.Select(count == 1 ? single : several);
  ForEachPolygon(compound, [&](const BulkPixelPoint *p, unsigned n) {
    canvas.DrawPolygon(p, n);
  });
  EndStencil();
}

void
DrawReachOutline(Canvas &canvas, const ReachCompound &compound,
                 const Pen &single, const Pen &several) noexcept
{
  const std::size_t count = compound.GetPolygonCount();
  if (count == 0)
    return;

  if (count == 1) {
    canvas.SelectHollowBrush();
    canvas.Select(single);
    canvas.DrawPolygon(compound.GetPoints().data(), compound.GetSizes()[0]);
    return;
  }

  MarkUnion(canvas, compound);
  canvas.SelectHollowBrush();
  canvas.Select(several);
  ForEachPolygon(compound, [&](const BulkPixelPoint *p, unsigned n) {
    canvas.DrawPolygon(p, n);
  });
  EndStencil();
}
