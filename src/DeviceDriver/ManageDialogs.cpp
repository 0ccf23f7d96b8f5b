#include "ManageDialogs.hpp"
#include "GDL90Dialogs.hpp"
#include "ManageLarus.hpp"
#include "BlueFly/ManageBlueFly.hpp"
#include "CAI302/CAI302Device.hpp"
#include "CAI302/ManageCAI302.hpp"
#include "FLARM/FlarmDevice.hpp"
#include "FLARM/ManageFLARM.hpp"
#include "LX/LXDevice.hpp"
#include "LX/ManageLX.hpp"
#include "DivAre/ManageDivAre.hpp"
#include "Vega/VegaDevice.hpp"
#include "Vega/VegaDialogs.hpp"
#include "Device/Descriptor/DeviceBorrowGuard.hpp"
#include "Device/Descriptor/DeviceDescriptor.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"

bool
ShowManageDialogByDriver(DeviceDescriptor &device)
{
  if (device.IsDriver("GDL90")) {
    ShowGDL90ConfigurationDialog();
    return true;
  }

  if (device.IsDriver("Stratux")) {
    ShowStratuxConfigurationDialog();
    return true;
  }

  if (device.IsDriver("Larus")) {
    const NMEAInfo info = device.GetData();
    ShowManageLarusDialog(info.device);
    return true;
  }

  if (device.IsDriver("FLARM")) {
    if (!device.Reserve())
      return false;

    MessageOperationEnvironment env;
    const DeviceBorrowGuard guard{device, env};
    auto *flarm = dynamic_cast<FlarmDevice *>(device.GetDevice());
    if (flarm == nullptr)
      return false;

    /* copies taken under the blackboard lock */
    const NMEAInfo info = device.GetData();
    ShowManageFLARMDialog(*flarm, info.flarm.version, info.flarm.state);
    return true;
  }

  if (device.IsDriver("LX")) {
    if (!device.Reserve())
      return false;

    MessageOperationEnvironment env;
    const DeviceBorrowGuard guard{device, env};
    auto *lx = dynamic_cast<LXDevice *>(device.GetDevice());
    if (lx == nullptr)
      return false;

    /* copies taken under the blackboard lock */
    const NMEAInfo info = device.GetData();
    return ShowManageLXDialog(*lx, info.device, info.secondary_device);
  }

  if (device.IsDriver("CAI 302")) {
    if (!device.Reserve())
      return false;

    MessageOperationEnvironment env;
    const DeviceBorrowGuard guard{device, env};
    auto *cai = dynamic_cast<CAI302Device *>(device.GetDevice());
    if (cai == nullptr)
      return false;
    ShowManageCAI302Dialog(*cai);
    return true;
  }

  if (device.IsDriver("BlueFly")) {
    if (!device.Reserve())
      return false;

    MessageOperationEnvironment env;
    const DeviceBorrowGuard guard{device, env};
    auto *bluefly = dynamic_cast<BlueFlyDevice *>(device.GetDevice());
    if (bluefly == nullptr)
      return false;
    ShowBlueFlyConfigurationDialog(*bluefly);
    return true;
  }

  if (device.IsDriver("RemoteStick") || device.IsDriver("RotaryPanel")) {
    /* the dialog returns the slot itself: its reboot gives it back and
       borrows it again */
    if (!device.Reserve())
      return false;
    ShowManageDivAreDialog(device);
    return true;
  }

  if (device.IsDriver("Vega")) {
    if (!device.Reserve())
      return false;

    MessageOperationEnvironment env;
    const DeviceBorrowGuard guard{device, env};
    auto *vega = dynamic_cast<VegaDevice *>(device.GetDevice());
    if (vega == nullptr)
      return false;
    ShowVegaConfigurationDialog(*vega);
    return true;
  }

  return false;
}
