#pragma once

#include <memory>

class SkySightClient;
class Widget;

/** The SkySight tab of the weather dialog: the selected layers with
    their state, the layer picker, preload, the options and the cache. */
std::unique_ptr<Widget>
CreateSkySightWidget();

/** The "SkySight" page of the weather settings: account and region. */
std::unique_ptr<Widget>
CreateSkySightConfigPanel();

/** Whether the SkySight e-mail and password are both set. */
[[gnu::pure]] bool
HasSkySightCredentials() noexcept;

/** Registers the SkySight controls bar, title part, dialog tab and
    page apply with the weather frame. */
void
RegisterSkySightOverlay() noexcept;

/**
 * The two texts of row @p index of the tab's list: the layer (with
 * "[Current page]") and its state; with no selected layers the one row
 * tells the catalog's state.  @p first holds 160 bytes, @p second 256.
 */
void
FormatSkySightListRow(SkySightClient &client, unsigned index, char *first,
                      char *second) noexcept;
