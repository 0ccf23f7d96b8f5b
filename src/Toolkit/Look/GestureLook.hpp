#pragma once

#include "Toolkit/Canvas/RoundLines.hpp"

/**
 * The pointer gesture in progress on the map and the traffic radar: the
 * first colour while nothing is recognised or the gesture has an
 * action, the second otherwise.
 */
struct GestureLook {
  RoundLineStyle line;

  void Initialise() noexcept;
};
