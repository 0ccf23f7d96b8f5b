#pragma once

/*
 * What the input events need of the main window, so that they do not
 * depend on its class.  The window side implements it
 * (Shell/MainWindowAccess.cpp).  Without a main window each call does
 * nothing and each query answers null or false.
 */

class PageHost;
class GlueMapWindow;
class PopupMessage;
namespace UI { class SingleWindow; }

namespace InputWindow {

/** The main window as the page actions' host, or null. */
PageHost *
GetPageHost() noexcept;

/** The main window as the top window that progress boxes stand on. */
UI::SingleWindow *
GetTopWindow() noexcept;

GlueMapWindow *
GetMap() noexcept;

PopupMessage *
GetPopupMessage() noexcept;

void
FullRedraw();

void
UpdateGauges();

bool
IsFullScreen() noexcept;

void
SetFullScreen(bool full_screen);

void
ReinitialiseLook();

void
ReinitialiseLayout();

void
ApplyDisplayModeChange();

bool
IsTrafficGaugeForced() noexcept;

void
SetForceTrafficGauge(bool value);

void
ToggleSuppressTrafficGauge();

} // namespace InputWindow
