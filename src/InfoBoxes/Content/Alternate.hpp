#pragma once

#include "Base.hpp"
#include "GeodataTypes/Waypoint.hpp"

#include <cstdint>

/* the two alternate landing places */

/** 0 for "Altn 1", 1 for "Altn 2" */
using AlternateInfoBoxSlot = std::uint8_t;

enum class AlternateSlotMode : std::uint8_t { AUTOMATIC, MANUAL };

/* the slots, shared by the boxes and set by the alternates list */
AlternateSlotMode GetAlternateSlotMode(AlternateInfoBoxSlot slot) noexcept;
WaypointPtr GetAlternateSlotWaypoint(AlternateInfoBoxSlot slot) noexcept;

/** Manual with @p waypoint, or automatic when it is null. */
void SetAlternateSlot(AlternateInfoBoxSlot slot, WaypointPtr waypoint) noexcept;

/** A click opens the alternates list for the slot. */
class InfoBoxContentAlternateBase : public InfoBoxContent {
protected:
  const AlternateInfoBoxSlot slot;

public:
  explicit InfoBoxContentAlternateBase(AlternateInfoBoxSlot _slot) noexcept
    :slot(_slot) {}

  bool HandleClick() noexcept override;
};

class InfoBoxContentAlternateName : public InfoBoxContentAlternateBase {
public:
  using InfoBoxContentAlternateBase::InfoBoxContentAlternateBase;
  void Update(InfoBoxData &data) noexcept override;
};

class InfoBoxContentAlternateGR : public InfoBoxContentAlternateBase {
public:
  using InfoBoxContentAlternateBase::InfoBoxContentAlternateBase;
  void Update(InfoBoxData &data) noexcept override;
};

class InfoBoxContentAlternateAltDiff : public InfoBoxContentAlternateBase {
public:
  using InfoBoxContentAlternateBase::InfoBoxContentAlternateBase;
  void Update(InfoBoxData &data) noexcept override;
};
