#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"

#include <string>

struct DeviceInfo;

/** What the Larus told about itself: its firmware version. */
class ManageLarusWidget final : public RowFormWidget {
  const std::string version;

public:
  ManageLarusWidget(const DialogLook &look, const DeviceInfo &info);

  /**
   * The text of the "Firmware version" row: the software version (at
   * most 63 characters, 7-bit only), or "Unknown" when there is none.
   */
  static std::string GetVersionText(const DeviceInfo &info);

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};

/**
 * Shows the dialog "Larus" over the main window until it is closed.
 *
 * @param info a copy of the slot's device information, taken under the
 * device blackboard lock by the caller
 */
void
ShowManageLarusDialog(const DeviceInfo &info);
