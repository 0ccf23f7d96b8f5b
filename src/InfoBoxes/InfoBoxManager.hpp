#pragma once

#include "InfoBoxLayout.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"

struct InfoBoxLook;
class ContainerWindow;
class InfoBoxWindow;

/**
 * The InfoBox windows of the main window: made at the rectangles of a
 * layout, each given the content of its type in the set in effect and
 * refreshed on new data.  UI thread only.
 */
namespace InfoBoxManager {

/** Makes the windows (hidden) at the boxes of @p layout. */
void
Create(ContainerWindow &parent, const InfoBoxLayout::Layout &layout,
       const InfoBoxLook &look);

void
Destroy() noexcept;

[[gnu::pure]] bool
IsCreated() noexcept;

void
Show() noexcept;

void
Hide() noexcept;

/** Refresh at the next UpdateAll(). */
void
SetDirty() noexcept;

/** Is a refresh pending? */
[[gnu::pure]] bool
IsDirty() noexcept;

/** SetDirty(), and rebuild every title and content. */
void
ScheduleFullRefresh() noexcept;

/** Refreshes when created, dirty, shown and not held back. */
void
UpdateAll() noexcept;

/** Gives each box the content of its type (rebuilt only when the type
    changed) and lets it update. */
void
DisplayInfoBoxes() noexcept;

/** DisplayInfoBoxes() at once, whatever the dirty flag says. */
void
RefreshNow() noexcept;

/** Every window repaints, when created and shown. */
void
InvalidateAll() noexcept;

/** The window of box @p i, or null. */
[[gnu::pure]] InfoBoxWindow *
GetInfoBox(unsigned i) noexcept;

/** The layout the windows were made for. */
[[gnu::pure]] const InfoBoxLayout::Layout &
GetLayout() noexcept;

InfoBoxSettings::Panel &
GetPanel(unsigned p) noexcept;

/** The set in effect. */
InfoBoxSettings::Panel &
GetCurrentPanel() noexcept;

/** The geometry of the set in effect, or the global one. */
[[gnu::pure]] unsigned
GetGeometryInEffect() noexcept;

/** Writes set @p p to the profile (not to its file). */
void
SavePanel(unsigned p) noexcept;

void
SaveCurrentPanel() noexcept;

/** The caption of the type picker for box @p i of set @p set. */
void
FormatPickerCaption(char *buffer, std::size_t size,
                    const InfoBoxSettings::Panel &set, unsigned i) noexcept;

/**
 * Lets the pilot choose the type of box @p i of @p set; true when another
 * type was chosen and stored.
 */
bool
PickType(InfoBoxSettings::Panel &set, unsigned i) noexcept;

/** PickType() on the set in effect; shows and saves a change. */
void
SelectType(int i) noexcept;

/** Every window but @p i that holds the focus gives it back. */
void
DropFocusExcept(unsigned i) noexcept;

} // namespace InfoBoxManager
