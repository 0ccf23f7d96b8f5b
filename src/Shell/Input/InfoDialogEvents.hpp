#pragma once

/* The input events that open the information dialogs. */
namespace InputEvents {

void eventChecklist(const char *argument);
void eventCredits(const char *argument);
void eventQuickGuide(const char *argument);
void eventGestureHelp(const char *argument);

} // namespace InputEvents
