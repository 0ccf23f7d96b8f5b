#pragma once

#include "Toolkit/Image/MaskedIcon.hpp"

/** Icons of menus and dialogs. */
struct IconLook {
  MaskedIcon task, wrench, settings, weglide, calculator, globe, device,
    rules, clock;

  /** Needs the GL context; throws on a damaged resource. */
  void Initialise();
};
