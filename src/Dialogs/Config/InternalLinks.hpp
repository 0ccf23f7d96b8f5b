#pragma once

#include "ConfigChanges.hpp"

#include <span>

struct NMEAInfo;
struct DerivedInfo;

/** A "zeplor://config/…" link shown as a page in a dialog of its own. */
struct ConfigPageLink {
  const char *link;
  const char *title;
  PageFactory factory;
};

/** A "zeplor://dialog/…" link that runs a plain function. */
struct DialogLink {
  const char *link;
  void (*action)();
};

/** The page links, in search order. */
std::span<const ConfigPageLink>
GetConfigPageLinks() noexcept;

/** The dialog links, in search order. */
std::span<const DialogLink>
GetDialogLinks() noexcept;

/**
 * Opens the page or dialog of a "zeplor://" link.  True when the link
 * has the prefix and a known name (also when its action found nothing
 * to do), false for anything else.
 */
bool
HandleInternalLink(const char *link);

/** Whether the aircraft flies or rolls; no replay then. */
[[gnu::pure]] bool
AircraftMoving(const NMEAInfo &basic, const DerivedInfo &calculated) noexcept;

/** The traffic-alarm sound test: nothing during a real alarm. */
void
PlayTrafficAlarmTest(const NMEAInfo &basic);
