#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

#include <string>
#include <utility>
#include <vector>

struct MoreData;
struct DerivedInfo;
struct ComputerSettings;

/**
 * The rows of the information page, each only when it has a value:
 * caption and text (the comment comes first, with an empty caption).
 */
std::vector<std::pair<std::string, std::string>>
MakeWaypointInfoRows(const Waypoint &waypoint, const MoreData &basic,
                     const DerivedInfo &calculated,
                     const ComputerSettings &settings);

/** The information page of the waypoint details. */
class WaypointInfoWidget final : public RowFormWidget {
  const WaypointPtr waypoint;

public:
  WaypointInfoWidget(const DialogLook &look, WaypointPtr _waypoint) noexcept
    :RowFormWidget(look), waypoint(std::move(_waypoint)) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};
