#pragma once

#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "Foundation/Util/Hook.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

#include <memory>
#include <string>
#include <vector>

struct GeoPoint;
class Widget;
class ProtectedAirspaceWarningManager;

/** One text row of the details. */
struct AirspaceDetailsRow {
  std::string caption, text;

  bool operator==(const AirspaceDetailsRow &) const noexcept = default;
};

/** What the details show of an airspace, apart from the window. */
struct AirspaceDetails {
  std::string name;
  std::vector<AirspaceDetailsRow> rows;
  bool squawk_button = false;
  bool frequency_buttons = false;
};

/**
 * The rows: squawk, radio and station, class, type, top, base, and with
 * a manager and a valid @p location the distance to the airspace.
 */
AirspaceDetails
MakeAirspaceDetails(const AbstractAirspace &airspace,
                    const ProtectedAirspaceWarningManager *manager,
                    const GeoPoint &location);

/**
 * The "Distance" row's text from @p location to the airspace's nearest
 * point, or empty without a manager, a valid location or a nearest point.
 */
std::string
FormatDistanceToAirspace(const AbstractAirspace &airspace,
                         const ProtectedAirspaceWarningManager *manager,
                         const GeoPoint &location);

/** The station's name for the radio: the station text, else the name. */
[[gnu::pure]] const char *
GetAirspaceStationName(const AbstractAirspace &airspace) noexcept;

/** Sends the squawk to the transponder settings and the devices. */
bool
SetAirspaceSquawk(const AbstractAirspace &airspace) noexcept;

/** Makes the frequency the active (or standby) one. */
bool
SetAirspaceFrequency(const AbstractAirspace &airspace, bool active) noexcept;

/** The rows of the airspace details dialog. */
class AirspaceDetailsWidget : public RowFormWidget {
protected:
  ConstAirspacePtr airspace;
  ProtectedAirspaceWarningManager *manager;

public:
  AirspaceDetailsWidget(ConstAirspacePtr _airspace,
                        ProtectedAirspaceWarningManager *_manager) noexcept;

  void Prepare(ContainerWindow &, const PixelRect &) override;
};

/**
 * The widget of a NOTAM's details (type 48); null, the default, shows
 * the plain airspace details.  Installed by the NOTAM dialogs.
 */
inline Hook<std::unique_ptr<Widget>(ConstAirspacePtr,
                                    ProtectedAirspaceWarningManager *)>
make_notam_details_widget{
  [](ConstAirspacePtr, ProtectedAirspaceWarningManager *) {
    return std::unique_ptr<Widget>();
  }};

/**
 * The "Airspace Details" dialog (for a NOTAM "NOTAM Details"); with a
 * manager also clearance and day acknowledgement.  With @p report, true
 * when one of the action buttons closed it.
 */
bool
dlgAirspaceDetailsModal(ConstAirspacePtr airspace,
                        ProtectedAirspaceWarningManager *manager,
                        bool report);

void
ShowAirspaceDetailsDialog(ConstAirspacePtr airspace,
                          ProtectedAirspaceWarningManager *manager);
