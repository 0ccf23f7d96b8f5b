#pragma once

#include "LXSetup.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

class LXDevice;
struct DeviceInfo;

/** The LXNAV vario's "Setup" page. */
class LXNAVVarioConfigWidget final : public RowFormWidget {
  LXDevice &device;
  LXNAVVarioValues loaded;

public:
  LXNAVVarioConfigWidget(const DialogLook &look, LXDevice &_device) noexcept
    :RowFormWidget(look), device(_device) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

/** The Nano logger's "Setup" page. */
class NanoConfigWidget final : public RowFormWidget {
  LXDevice &device;

public:
  NanoConfigWidget(const DialogLook &look, LXDevice &_device) noexcept
    :RowFormWidget(look), device(_device) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

void ShowManageLXNAVVarioDialog(LXDevice &device, const DeviceInfo &info,
                                const DeviceInfo &secondary);
void ShowManageNanoDialog(LXDevice &device, const DeviceInfo &info);
void ShowManageLX16xxDialog(LXDevice &device, const DeviceInfo &info);

/** Opens the dialog that the device's identity flags choose. */
bool ShowManageLXDialog(LXDevice &device, const DeviceInfo &info,
                        const DeviceInfo &secondary);
