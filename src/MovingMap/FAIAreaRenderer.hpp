#pragma once

class Canvas;
class WindowProjection;
struct GeoPoint;
struct MapSettings;
struct FlyingState;

/** The areas show once the flight has both a release and a farthest
    point, and only when the map setting asks for them. */
[[gnu::pure]] bool
ShowsFAITriangleAreas(const MapSettings &settings,
                      const FlyingState &flight) noexcept;

/**
 * Fills, with the current pen and brush, the area in which a third turn
 * point keeps the triangle over @p a - @p b FAI, on the left or (with
 * @p right) the right of the leg.
 */
void
DrawFAITriangleArea(Canvas &canvas, const WindowProjection &projection,
                    const GeoPoint &a, const GeoPoint &b, bool right,
                    bool reduced_threshold);

/** Both areas over the leg from the release to the farthest point, in
    translucent yellow. */
void
DrawFAITriangleAreas(Canvas &canvas, const WindowProjection &projection,
                     const MapSettings &settings, const FlyingState &flight);
