#pragma once

#include <memory>

struct DeviceConfig;
class Port;
class PortListener;
class DataHandler;
class EventLoop;
namespace Cares { class Channel; }

/**
 * What a device slot needs to open its port: the program hands the I/O
 * event loop and the resolver channel through this to OpenPort().  Called
 * on the slot's open job thread.
 */
class PortServices {
public:
  virtual ~PortServices() noexcept = default;

  /**
   * @return the new port; null when there is none without a reason
   * @throws std::runtime_error telling why the port could not be opened
   */
  virtual std::unique_ptr<Port> OpenPort(const DeviceConfig &config,
                                         PortListener *listener,
                                         DataHandler &handler) = 0;

  /**
   * Whether the port of @p config is on this system, so that opening it
   * may work: a serial port that is not there is left closed, without an
   * error, until it appears.  UI thread.
   */
  [[gnu::pure]] virtual bool IsPortPresent(const DeviceConfig &) const noexcept {
    return true;
  }
};

/** Opens ports with OpenPort() on the program's I/O thread. */
class EventLoopPortServices final : public PortServices {
  EventLoop &event_loop;
  Cares::Channel &cares;

public:
  EventLoopPortServices(EventLoop &_event_loop, Cares::Channel &_cares) noexcept
    :event_loop(_event_loop), cares(_cares) {}

  std::unique_ptr<Port> OpenPort(const DeviceConfig &config,
                                 PortListener *listener,
                                 DataHandler &handler) override;

  bool IsPortPresent(const DeviceConfig &config) const noexcept override;
};
