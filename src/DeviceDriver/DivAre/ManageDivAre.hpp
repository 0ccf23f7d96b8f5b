#pragma once

#include "DivAreDevice.hpp"
#include "Device/Port/PortState.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Toolkit/Job/Job.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <string_view>

class DeviceDescriptor;

/** The texts of one DivAre product's dialog. */
struct DivAreProductTexts {
  /** the dialog's title (not translated); also the error caption */
  const char *title;
  const char *reboot_button;
  const char *progress_title;
  const char *waiting_for_reboot;
  const char *waiting_for_reconnect;
};

/** "RemoteStick" or "RotaryPanel" (anything else: the rotary panel). */
[[gnu::pure]] const DivAreProductTexts &
GetDivAreProductTexts(std::string_view driver_name) noexcept;

/**
 * Watches a rebooting control's slot until its port has gone and come
 * back (READY after a state that was not), the time is up, or the pilot
 * cancels.  Job thread; @p state must be safe to call there.
 */
class WaitForReconnectJob final : public Job {
public:
  using StateFunction = std::function<PortStatus()>;

private:
  StateFunction state;
  const std::chrono::milliseconds timeout;
  const char *const waiting_for_reboot, *const waiting_for_reconnect;

  std::atomic_bool saw_disconnect{false}, reconnected{false};

public:
  WaitForReconnectJob(StateFunction _state, std::chrono::milliseconds _timeout,
                      const char *_waiting_for_reboot,
                      const char *_waiting_for_reconnect) noexcept
    :state(std::move(_state)), timeout(_timeout),
     waiting_for_reboot(_waiting_for_reboot),
     waiting_for_reconnect(_waiting_for_reconnect) {}

  bool SawDisconnect() const noexcept {
    return saw_disconnect;
  }

  bool HasReconnected() const noexcept {
    return reconnected;
  }

  void Run(OperationEnvironment &env) override;
};

/**
 * The DivAre control's key layout and click timing, its identity and
 * the reboot button.  Holds the slot borrowed while it has a device.
 */
class ManageRemoteWidget final : public RowFormWidget {
public:
  enum Row : unsigned {
    KEY_CONFIGURATION, DOUBLE_CLICK, LONG_PRESS, MOUSE_STEP,
    DEVICE_NAME, FIRMWARE_VERSION, CONFIG_FILE, SERIAL_NUMBER,
    REBOOT,
  };

private:
  DeviceDescriptor &slot;
  const DivAreProductTexts &texts;

  /** null after the reboot until the slot is borrowed again */
  DivAreDevice *device;
  bool borrowed;

  DivAreDevice::Info info;
  DivAreGenericSettings settings;
  unsigned layout = 0;

public:
  /** @p _slot is reserved by the caller; the widget returns it. */
  ManageRemoteWidget(const DialogLook &look, DeviceDescriptor &_slot,
                     DivAreDevice &_device,
                     const DivAreProductTexts &_texts) noexcept;
  ~ManageRemoteWidget() noexcept override;

  DivAreDevice *GetDevice() const noexcept {
    return device;
  }

  const DivAreDevice::Info &GetInfo() const noexcept {
    return info;
  }

  /** Reads the identity, the layouts and the settings from the device. */
  void Refresh();

  /** The reboot procedure of the reboot button. */
  void RebootDevice();

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

private:
  void UpdateRows() noexcept;
  void ReturnSlot() noexcept;
};

/**
 * The management dialog of a DivAre control on @p slot, which the
 * caller has reserved; the slot is returned when it closes.  UI thread.
 */
void
ShowManageDivAreDialog(DeviceDescriptor &slot);
