#pragma once

#include "WeGlide/AircraftList.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"

#include <cstdint>

/** A row of the aircraft picker: "name (id)". */
class WeGlideAircraftRenderer final : public ListItemRenderer {
  const WeGlide::AircraftList &list;
  TextRowRenderer row;
  unsigned height;

public:
  explicit WeGlideAircraftRenderer(const WeGlide::AircraftList &list) noexcept;

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;

  unsigned GetRowHeight() const noexcept override {
    return height;
  }
};

/** "%s (%u)", cut at a whole character within 128 bytes. */
void
FormatAircraftRow(char (&buffer)[128], const WeGlide::AircraftType &type) noexcept;

/**
 * The aircraft list downloaded under a progress dialog ("Download");
 * empty when cancelled, without the HTTP client, or after an error,
 * which is shown under "WeGlide Type".
 */
WeGlide::AircraftList
DownloadWeGlideAircraftList();

/**
 * Lets the pilot choose a WeGlide aircraft type: the cached list, else a
 * download; "Refresh" downloads it again.  True when the chosen id
 * (stored in @p id) differs from the one passed in.
 */
bool
PickWeGlideAircraftType(std::uint32_t &id);

/** The index of @p id in @p list, or 0. */
[[gnu::pure]] unsigned
FindAircraftIndex(const WeGlide::AircraftList &list, std::uint32_t id) noexcept;
