#pragma once

class Canvas;
class Pen;
class ReachCompound;

/** Veils everything outside the union of the reach polygons in white
    (alpha 77): what cannot be reached is dimmed. */
void
DrawReachShade(Canvas &canvas, const ReachCompound &compound) noexcept;

/**
 * The outer boundary of the reach: one polygon with @p single; several
 * with @p several, drawn only outside their union so that the inner
 * seams between fans do not show.
 */
void
DrawReachOutline(Canvas &canvas, const ReachCompound &compound,
                 const Pen &single, const Pen &several) noexcept;

/** The veil (with @p shade) and the outline together, the union marked
    in the stencil once for both. */
void
DrawReach(Canvas &canvas, const ReachCompound &compound, bool shade,
          const Pen &single, const Pen &several) noexcept;
