#pragma once

#include "FlightData/Settings/InfoBoxSettings.hpp"

#include <cstdint>
#include <optional>

namespace UI { class SingleWindow; }
struct DialogLook;

/** A whole set copied with "Copy Set", for "Paste Set" on another. */
struct InfoBoxSetClipboard {
  /** 0 empty, 24 once filled */
  unsigned count = 0;
  InfoBoxSettings::Panel set;
};

/** The clipboard of the process, kept until the program ends. */
InfoBoxSetClipboard &
GetInfoBoxSetClipboard() noexcept;

/** Copies the whole of @p set (name, types, texts, geometry). */
void
CopyInfoBoxSet(InfoBoxSetClipboard &clipboard,
               const InfoBoxSettings::Panel &set) noexcept;

/**
 * The types and fixed texts of the clipboard's boxes whose type is in
 * range go into @p set; its name and geometry stay.  False (nothing
 * changed) while the clipboard is empty.
 */
bool
PasteInfoBoxSet(const InfoBoxSetClipboard &clipboard,
                InfoBoxSettings::Panel &set) noexcept;

/**
 * The choices of "InfoBox geometry": 255 ("Inherit from global
 * settings"), then the 21 geometries in list order.
 */
[[gnu::pure]] unsigned
GetSetGeometryChoice(unsigned index) noexcept;

constexpr unsigned NUM_SET_GEOMETRY_CHOICES = 22;

/** The geometry that a set with @p own geometry shows. */
[[gnu::const]] unsigned
GetSetGeometryInEffect(std::uint8_t own, unsigned global) noexcept;

/**
 * The set dialog: @p set in @p geometry, edited in place; true when it
 * was closed with "Close" after a change.  Any other end puts the set
 * back as it was.
 */
bool
dlgConfigInfoboxesShowModal(UI::SingleWindow &parent, const DialogLook &look,
                            unsigned geometry, InfoBoxSettings::Panel &set,
                            bool allow_name_change);

namespace InfoBoxesConfigPanel {

/**
 * The button of set @p p on the "InfoBox Sets" page: the set dialog;
 * after a change the set goes to the profile and its file, and the
 * main window is laid out again when @p p is in effect.  True after a
 * change (the page then shows the set's new name).
 */
bool
OnSetButton(unsigned p);

} // namespace InfoBoxesConfigPanel
