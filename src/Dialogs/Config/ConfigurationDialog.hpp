#pragma once

#include "ConfigChanges.hpp"
#include "Forms/Widget/TabMenuDisplay.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <functional>
#include <span>

class Button;
class Window;
class Widget;

/** The groups of the configuration dialog, in menu order. */
std::span<const TabMenuGroup>
GetConfigurationGroups() noexcept;

/**
 * Shows the configuration dialog on the menu, saves the profile and
 * applies what changed when it closes.  The "Setup" "System" input event
 * runs it.
 */
void
RunConfigurationDialog();

/** The dialog alone: shows it until it closes, saves the profile and
    asks about restarting. */
void
dlgConfigurationShowModal();

/**
 * Switches the open dialog to the page of @p factory, or runs the
 * dialog on it.
 */
void
OpenConfigurationPage(PageFactory factory);

/** The position of @p factory among the available pages; 0 when no
    page has it. */
[[gnu::pure]] unsigned
FindConfigurationPage(PageFactory factory) noexcept;

[[gnu::pure]] bool
IsConfigurationDialogOpen() noexcept;

/**
 * Lends extra button @p index (1..4) to the shown page; null while no
 * dialog is open.
 */
Button *
AcquireExtraButton(unsigned index, const char *caption,
                   std::function<void()> callback);

void
ReleaseExtraButton(unsigned index) noexcept;

/** The extras (the "Expert" check box), for focus cycling; null while
    no dialog is open. */
Widget *
GetExpertCheckBox() noexcept;

/** The "Expert" check box of the open dialog, or null. */
Window *
GetExpertCheckBoxWindow() noexcept;

/** Lends the open dialog's side slots to the pages below the dialogs
    (get_config_dialog_slots). */
void
InstallConfigurationDialogHooks() noexcept;

/** Closes the open dialog with OK and opens it again on the same page
    (a new language). */
void
RequestConfigurationReopen() noexcept;

/** Where the extras put the check box and the buttons 1..4. */
struct ExtraButtonsLayout {
  PixelRect check_box;
  /** an empty rectangle: no place */
  PixelRect buttons[4];
};

/**
 * The extras' layout in @p rc with a control height of @p h: one row
 * (check box left, button 2 in the middle, button 1 right) when @p rc
 * is no higher than @p h, else the check box on top and the buttons in
 * use stacked from the bottom.
 */
[[gnu::pure]] ExtraButtonsLayout
LayoutExtraButtons(const PixelRect &rc, unsigned h,
                   const bool in_use[4]) noexcept;
