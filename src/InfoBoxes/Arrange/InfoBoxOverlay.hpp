#pragma once

/*
 * The arrange window as a translucent overlay over the main window,
 * opened by a long press on an InfoBox or the input event
 * "ArrangeInfoBoxes".
 */
namespace InfoBoxOverlay {

/** Opens it with box 0 selected for the keyboard; nothing when it is
    open already or there are no boxes. */
void
Open() noexcept;

/** Opens it (or moves to) box @p i, when that box exists. */
void
OpenAt(unsigned i) noexcept;

/** Closes it and saves the set it edits to the profile. */
void
Close() noexcept;

/** Puts back the set as it was when the overlay opened, then closes. */
void
Revert() noexcept;

/** Deletes the overlay without saving. */
void
Destroy() noexcept;

[[gnu::pure]] bool
IsOpen() noexcept;

void
Focus() noexcept;

} // namespace InfoBoxOverlay

class InfoBoxArrangeWindow;
class Button;

/** The overlay's arrange window, null unless created (for tests). */
InfoBoxArrangeWindow *
GetInfoBoxOverlayArrangeWindow() noexcept;

/** The overlay's button @p i ("Help", "Close"), null unless created. */
Button *
GetInfoBoxOverlayButton(unsigned i) noexcept;
