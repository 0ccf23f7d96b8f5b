#pragma once

#include "Foundation/Util/Hook.hpp"

#include <memory>
#include <stdexcept>

struct DeviceConfig;
class Port;
class PortListener;
class DataHandler;
class EventLoop;
namespace Cares { class Channel; }

/**
 * Creates the port of the flight simulator's spectate file (the
 * SpectateFile port type) from the file's path, the own glider's
 * competition number, the listener and the handler.  The port lives with
 * the drivers, which install this hook (InstallDeviceDriverHooks()).
 * Default: throws the runtime error "SpectateFilePort not available".
 */
inline Hook<std::unique_ptr<Port>(const char *path, const char *competition_id,
                                  PortListener *listener, DataHandler &handler)>
create_spectate_file_port{
  [](const char *, const char *, PortListener *, DataHandler &) -> std::unique_ptr<Port> {
    throw std::runtime_error("SpectateFilePort not available");
  }};

/**
 * Creates the port that a device slot's configuration describes, with
 * the given listener and handler.  Serial, TcpClient, TcpPort, UdpPort
 * and SpectateFile ports can be opened; a TCP client port returns at once
 * and connects in the background.
 *
 * @return the new port (never null)
 * @throws std::runtime_error telling why the port could not be opened
 * (a refused type, or the error of the port itself)
 */
std::unique_ptr<Port>
OpenPort(EventLoop &event_loop, Cares::Channel &cares,
         const DeviceConfig &config,
         PortListener *listener, DataHandler &handler);
