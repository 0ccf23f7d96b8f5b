#pragma once

/**
 * The target dialog ("Target"): moves and locks the targets of the flown
 * task's area points on a small map, starting at task point @p index
 * (-1: the active one).  Nothing without an ordered task.
 */
void
ShowTargetDialog(int index = -1);
