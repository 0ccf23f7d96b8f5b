#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

class WndForm;
class Widget;

/**
 * The map's bottom margin for a dialog from @p dialog_top to
 * @p dialog_bottom over a map at @p map: the part of the map below the
 * dialog's top, 0 without overlap.
 */
[[gnu::pure]] int
CalculateMapBottomMargin(int dialog_top, int dialog_bottom,
                         const PixelRect &map) noexcept;

/**
 * Places the InfoBox access dialog at the bottom of the map area, as
 * high as @p content needs, and tells the map how much it hides.  Run
 * again after every page flip.  A tab widget that picks its bar's side
 * from its shape knows its height only once laid out: prepare the
 * dialog's widget after the first placement and place it again.
 */
void
PlaceDialogAtBottom(WndForm &dialog, const Widget &content);

/** The opener registers the dialog it shows for InfoBox @p index. */
void
SetInfoBoxAccessDialog(WndForm *dialog, int index) noexcept;

/** Ends the open access dialog (result 3) and frees the map. */
void
CloseInfoBoxAccessDialog() noexcept;

/** Closes it unless it belongs to InfoBox @p index; true if closed. */
bool
CloseInfoBoxAccessDialogUnless(int index) noexcept;

/**
 * In pan mode on a portrait screen the map keeps 1/@p n of its parent's
 * height free at the bottom; otherwise no margin.
 */
void
SetPanBottomMargin(unsigned n) noexcept;
