#include "DeviceDescriptor.hpp"
#include "DeviceHooks.hpp"
#include "DriverQueries.hpp"
#include "PortServices.hpp"
#include "Device/Interface/Device.hpp"
#include "Device/Interface/DriverRegistry.hpp"
#include "Device/Port/DumpPort.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "Toolkit/Job/Job.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <cassert>

/** Opens the slot's port on the async runner's thread. */
class DeviceDescriptor::OpenDeviceJob final : public Job {
  DeviceDescriptor &descriptor;

public:
  explicit OpenDeviceJob(DeviceDescriptor &_descriptor) noexcept
    :descriptor(_descriptor) {}

  void Run(OperationEnvironment &env) override {
    descriptor.DoOpen(env);
  }
};

DeviceDescriptor::DeviceDescriptor(unsigned _index,
                                   DeviceBlackboard &_blackboard,
                                   NmeaLogger *_logger,
                                   PortServices &_port_services,
                                   PortListener *_manager,
                                   ClockFunction _clock) noexcept
  :blackboard(_blackboard), nmea_logger(_logger),
   port_services(_port_services),
   job_finished_notify([this]{ OnJobFinished(); }),
   reopen_timer([this]{ OnReopenTimer(); }),
   index(_index), manager(_manager), clock(std::move(_clock))
{
  config.Clear();
}

DeviceDescriptor::~DeviceDescriptor() noexcept
{
  reopen_timer.Cancel();
  CancelOpenJob();
  job_finished_notify.ClearNotification();

  /* the port's threads end before the objects they call go */
  std::unique_ptr<DumpPort> old_port;
  {
    const std::lock_guard lock{output_mutex};
    old_port = std::move(port);
  }
  old_port.reset();

  second_device.reset();
  device.reset();
}

DeviceDescriptor::Clock::time_point
DeviceDescriptor::Now() const noexcept
{
  return clock ? clock() : Clock::now();
}

void
DeviceDescriptor::SetReopenClock(Clock::time_point t) noexcept
{
  reopen_clock.store(t.time_since_epoch().count());
}

DeviceDescriptor::Clock::time_point
DeviceDescriptor::GetReopenClock() const noexcept
{
  return Clock::time_point{Clock::duration{reopen_clock.load()}};
}

void
DeviceDescriptor::SetConfig(const DeviceConfig &new_config) noexcept
{
  failures = 0;
  quiet = false;
  quiet_attempts = 0;
  summary_clock = {};
  port_absent = false;

  config = new_config;

  const DriverRegistryEntry *new_driver = nullptr, *new_second = nullptr;
  if (config.UsesDriver()) {
    new_driver = &FindDriverByName(config.driver_name.c_str());
    if (new_driver->HasPassThrough() && config.use_second_device)
      new_second = &FindDriverByName(config.driver2_name.c_str());
  }

  driver = new_driver;
  second_driver = new_second;
}

void
DeviceDescriptor::ClearConfig() noexcept
{
  config.Clear();
  driver = nullptr;
  second_driver = nullptr;
}

void
DeviceDescriptor::SetMonitor(DataHandler *_monitor) noexcept
{
  const std::lock_guard lock{receive_mutex};
  monitor = _monitor;
}

void
DeviceDescriptor::CancelOpenJob() noexcept
{
  if (open_job == nullptr)
    return;

  async.Cancel();
  try {
    async.Wait();
  } catch (const OperationCancelled &) {
  } catch (...) {
    LogError(std::current_exception());
  }

  open_job = nullptr;
}

void
DeviceDescriptor::Open(OperationEnvironment &env)
{
  if (is_simulator_mode() || !config.IsAvailable())
    return;

  CancelOpenJob();

  /* a port that is not here (the default "COM1" of a new profile, an
     empty path, a USB adapter not plugged in) stays closed without an
     error; the reopen check opens it once it appears */
  if (!port_services.IsPortPresent(config)) {
    SetReopenClock(Now());
    if (!port_absent) {
      port_absent = true;
      StaticString<64> name;
      LogPrintf("Device %s: the port is not on this system; not opened",
                config.GetPortName(name));
    }
    if (manager != nullptr)
      manager->PortStatusChanged();
    return;
  }
  port_absent = false;

  if (!quiet) {
    StaticString<64> name;
    LogPrintf("Opening device: %s", config.GetPortName(name));
  }

  auto job = std::make_unique<OpenDeviceJob>(*this);
  OpenDeviceJob *const job_pointer = job.get();
  async.Start(std::move(job), env, &job_finished_notify);
  open_job = job_pointer;

  if (manager != nullptr)
    manager->PortStatusChanged();
}

bool
DeviceDescriptor::DoOpen(OperationEnvironment &env)
{
  SetErrorMessage({});

  switch (config.port_type) {
  case PortType::DroidSoarV2:
  case PortType::Nunchuck:
  case PortType::IoioI2cPressureSensor:
  case PortType::IoioVoltageSensor:
  case PortType::BuiltInSensors:
  case PortType::BleSensor:
  case PortType::GliderLinkReceiver:
    return false;

  default:
    break;
  }

  SetReopenClock(Now());

  StaticString<64> name;
  config.GetPortName(name);

  std::unique_ptr<Port> new_port;
  try {
    new_port = port_services.OpenPort(config, this, *this);
  } catch (const OperationCancelled &) {
    return false;
  } catch (...) {
    ++failures;

    const auto e = std::current_exception();
    if (!quiet)
      LogErrorWithMessage(e, name.c_str());

    const std::string msg = GetFullMessage(e);
    if (!msg.empty()) {
      SetErrorMessage(msg);

      StaticString<256> text;
      text.Format("%s: %s (%s)", TranslateText("Unable to open port"),
                  name.c_str(), msg.c_str());
      if (env.IsCancelled())
        LogFormat("Device-Error without Env: {}", text.c_str());
      else
        env.SetErrorMessage(text.c_str());
    }

    return false;
  }

  if (new_port == nullptr) {
    StaticString<256> text;
    text.Format("%s: %s.", TranslateText("Unable to open port"), name.c_str());
    env.SetErrorMessage(text.c_str());
    return false;
  }

  try {
    if (!new_port->WaitUntilReady(env)) {
      ++failures;
      return false;
    }

    auto dump = std::make_unique<DumpPort>(std::move(new_port));
    dump->Disable();

    if (OpenOnPort(std::move(dump), env)) {
      failures = 0;
      return true;
    }

    ++failures;
    return false;
  } catch (const OperationCancelled &) {
    return false;
  } catch (...) {
    const auto e = std::current_exception();
    LogError(e);
    const std::string msg = GetFullMessage(e);
    SetErrorMessage(msg);
    env.SetErrorMessage(msg.c_str());
    return false;
  }
}

bool
DeviceDescriptor::OpenOnPort(std::unique_ptr<DumpPort> new_port,
                             OperationEnvironment &env)
{
  assert(new_port != nullptr);

  SetReopenClock(Now());
  ResetSlotData();
  was_alive = false;

  try {
    {
      const std::lock_guard lock{output_mutex};
      port = std::move(new_port);
    }

    parser = {};

    if (config.IsDriver("Condor") || config.IsDriver("Condor3") ||
        config.IsDriver("Condor3UDP") || config.IsDriver("Condor3Spectate")) {
      /* a simulator: its fixes are not real, and it sends the altitude
         it means */
      parser.real = false;
      parser.use_geoid = false;
    }

    const DriverRegistryEntry *const entry = driver;
    if (entry == nullptr || entry->create_on_port == nullptr) {
      port->StartRxThread();
    } else {
      auto new_device = entry->create_on_port(config, *port);

      const std::lock_guard receive_lock{receive_mutex};
      const std::lock_guard lock{mutex};
      device = std::move(new_device);

      if (entry->HasPassThrough() && config.use_second_device &&
          second_driver != nullptr && second_driver->create_on_port != nullptr)
        second_device = second_driver->create_on_port(config, *port);
    }
  } catch (...) {
    ClosePortAndDevices();

    try {
      throw;
    } catch (const OperationCancelled &) {
      return false;
    }
  }

  EnableNMEA(env);
  return true;
}

void
DeviceDescriptor::OnJobFinished() noexcept
{
  try {
    async.Wait();
  } catch (const OperationCancelled &) {
  } catch (...) {
    LogError(std::current_exception());
  }

  open_job = nullptr;

  if (quiet && failures == 0) {
    StaticString<64> name;
    LogPrintf("Device %s is available again after %u attempts in quiet retry mode",
              config.GetPortName(name), quiet_attempts);
    quiet = false;
    quiet_attempts = 0;
    summary_clock = {};
  }

  if (manager != nullptr)
    manager->PortStatusChanged();
}

void
DeviceDescriptor::ClosePortAndDevices() noexcept
{
  std::unique_ptr<Device> old_device, old_second;
  {
    const std::lock_guard receive_lock{receive_mutex};
    const std::lock_guard lock{mutex};
    old_device = std::move(device);
    old_second = std::move(second_device);
  }

  old_device.reset();
  old_second.reset();

  std::unique_ptr<DumpPort> old_port;
  {
    const std::lock_guard lock{output_mutex};
    old_port = std::move(port);
  }

  /* outside the lock: the port's receive thread may be forwarding a
     line to another slot */
  old_port.reset();
}

void
DeviceDescriptor::ResetSlotData() noexcept
{
  auto slot = blackboard.LockSlot(index);
  slot->Reset();
  settings_sent.Clear();
  settings_received.Clear();
  blackboard.ScheduleMerge();
}

void
DeviceDescriptor::Close() noexcept
{
  reopen_pending = false;
  reopen_timer.Cancel();
  CancelOpenJob();

  ClosePortAndDevices();

  has_failed = false;
  ticker = false;

  ResetSlotData();
}

void
DeviceDescriptor::Reopen(OperationEnvironment &env)
{
  Close();
  Open(env);
}

void
DeviceDescriptor::ReopenAfterDelay() noexcept
{
  Close();
  reopen_pending = true;
  reopen_timer.Schedule(REOPEN_DELAY);
}

void
DeviceDescriptor::ReopenAfterDelayBorrowed() noexcept
{
  borrowed = false;
  ReopenAfterDelay();
  borrowed = true;
}

void
DeviceDescriptor::OnReopenTimer() noexcept
{
  if (!reopen_pending)
    return;

  if (IsOccupied()) {
    reopen_timer.Schedule(REOPEN_DELAY);
    return;
  }

  reopen_pending = false;

  try {
    Open(GetSharedBackgroundEnvironment());
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to reopen device after delay");
  }
}

void
DeviceDescriptor::AutoReopen(OperationEnvironment &env)
{
  const auto interval = failures < QUIET_FAILURES
    ? Clock::duration{REOPEN_INTERVAL}
    : Clock::duration{QUIET_REOPEN_INTERVAL};

  if (IsOccupied() || !config.IsAvailable())
    return;

  /* a slot with a port is reopened only after its port reported a
     failure and OnSysTicker() closed it */
  if (!config.UsesDriver() || port != nullptr)
    return;

  const auto now = Now();
  if (now - GetReopenClock() < interval)
    return;

  SetReopenClock(now);

  /* still not there: looked at again after the next interval */
  if (port_absent && !port_services.IsPortPresent(config))
    return;

  StaticString<64> name;
  config.GetPortName(name);

  if (failures < QUIET_FAILURES) {
    LogPrintf("Reconnecting to device: %s", name.c_str());
  } else if (!quiet) {
    quiet = true;
    quiet_attempts = 1;
    summary_clock = now;
    LogPrintf("Device %s failed %u times in a row (%s); retrying once a minute and logging a summary once an hour",
              name.c_str(), failures.load(), GetErrorMessage().c_str());
  } else {
    ++quiet_attempts;
    if (now - summary_clock >= QUIET_SUMMARY_INTERVAL) {
      summary_clock = now;
      LogPrintf("Device %s still unavailable: %u attempts in the last hour (%s)",
                name.c_str(), quiet_attempts, GetErrorMessage().c_str());
      quiet_attempts = 0;
    }
  }

  queue_glide_computer_event(GCE_COMMPORT_RESTART);
  Reopen(env);
}

void
DeviceDescriptor::OnSysTicker() noexcept
{
  /* while the open job runs, the port and the driver objects are its
     own */
  if (open_job != nullptr)
    return;

  if (port != nullptr && port->GetStatus() == PortStatus::Failed)
    has_failed = true;

  if (has_failed && !IsOccupied())
    Close();

  if (device == nullptr)
    return;

  if (IsAlive()) {
    was_alive = true;
  } else {
    if (was_alive && !IsOccupied()) {
      try {
        device->LinkTimeout();
      } catch (...) {
        LogErrorWithMessage(std::current_exception(), "LinkTimeout() failed");
      }

      NullOperationEnvironment env;
      EnableNMEA(env);
    }

    was_alive = false;

    if (!borrowed)
      return;
  }

  ticker = !ticker;
  if (ticker) {
    try {
      device->OnSysTicker();
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "OnSysTicker() failed");
    }
  }
}

PortStatus
DeviceDescriptor::GetPortStatus() const noexcept
{
  if (has_failed)
    return PortStatus::Failed;

  if (open_job != nullptr || reopen_pending)
    return PortStatus::Connecting;

  if (port == nullptr)
    return PortStatus::Failed;

  return port->GetStatus();
}

bool
DeviceDescriptor::IsAlive() const noexcept
{
  auto slot = blackboard.LockSlot(index);
  return slot->alive.IsValid();
}

double
DeviceDescriptor::GetDeviceClock() const noexcept
{
  auto slot = blackboard.LockSlot(index);
  return slot->clock;
}

NMEAInfo
DeviceDescriptor::GetData() const noexcept
{
  auto slot = blackboard.LockSlot(index);
  return *slot;
}

bool
DeviceDescriptor::HasDevice() const noexcept
{
  const std::lock_guard lock{mutex};
  return device != nullptr;
}

bool
DeviceDescriptor::IsDriver(std::string_view name) const noexcept
{
  const DriverRegistryEntry *const entry = driver;
  return entry != nullptr && name == entry->name;
}

const char *
DeviceDescriptor::GetDisplayName() const noexcept
{
  const DriverRegistryEntry *const entry = driver;
  return entry != nullptr ? entry->display_name : nullptr;
}

bool
DeviceDescriptor::CanDeclare() const noexcept
{
  const DriverRegistryEntry *const entry = driver;
  if (entry == nullptr)
    return false;

  if (entry->CanDeclare())
    return true;

  auto slot = blackboard.LockSlot(index);
  return slot->flarm.IsDetected();
}

bool
DeviceDescriptor::IsLogger() const noexcept
{
  const DriverRegistryEntry *const entry = driver;
  return entry != nullptr && entry->IsLogger();
}

bool
DeviceDescriptor::IsNMEAOut() const noexcept
{
  const DriverRegistryEntry *const entry = driver;
  return entry != nullptr && entry->IsNMEAOut();
}

bool
DeviceDescriptor::IsManageable() const noexcept
{
  const DriverRegistryEntry *const entry = driver;
  if (entry == nullptr)
    return false;

  if (entry->IsManageable())
    return true;

  if (!IsDriver("LX"))
    return false;

  const std::lock_guard lock{mutex};
  const auto *lx = dynamic_cast<const LXDriverQueries *>(device.get());
  return lx != nullptr && lx->IsManageableModel();
}

bool
DeviceDescriptor::IsVega() const noexcept
{
  return IsDriver("Vega");
}

Device *
DeviceDescriptor::GetVegaDevice() noexcept
{
  if (IsOccupied() || GetPortStatus() != PortStatus::Ready || !IsVega())
    return nullptr;

  return device.get();
}

std::string
DeviceDescriptor::GetErrorMessage() const noexcept
{
  const std::lock_guard lock{mutex};
  return error_message;
}

void
DeviceDescriptor::SetErrorMessage(std::string_view msg) noexcept
{
  const std::lock_guard lock{mutex};
  error_message = msg;
}

void
DeviceDescriptor::EnableDump(std::chrono::steady_clock::duration duration) noexcept
{
  const std::lock_guard lock{output_mutex};
  if (port != nullptr)
    port->EnableTemporarily(duration);
}

bool
DeviceDescriptor::IsDumping() const noexcept
{
  const std::lock_guard lock{output_mutex};
  return port != nullptr && port->IsEnabled();
}

void
DeviceDescriptor::PortStatusChanged() noexcept
{
  if (manager != nullptr)
    manager->PortStatusChanged();
}

void
DeviceDescriptor::PortError(const char *msg) noexcept
{
  StaticString<64> name;
  LogPrintf("Device error on %s: %s", config.GetPortName(name), msg);

  SetErrorMessage(msg);
  has_failed = true;

  if (manager != nullptr)
    manager->PortError(msg);
}

void
DeviceDescriptor::PortMessage(const char *text) noexcept
{
  if (text == nullptr || *text == 0)
    return;

  StaticString<64> name;
  LogPrintf("%s: %s", config.GetPortName(name), text);
}
