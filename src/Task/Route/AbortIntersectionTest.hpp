#pragma once

struct AGeoPoint;

/**
 * The abort and alternate tasks ask it whether a landable that is
 * reachable in final glide is blocked on the way (by terrain).
 */
class AbortIntersectionTest {
public:
  virtual ~AbortIntersectionTest() noexcept = default;

  /**
   * @param destination the landable's location with the altitude
   * required on arrival
   * @return true when the destination counts as blocked
   */
  virtual bool Intersects(const AGeoPoint &destination) = 0;
};
