#pragma once

#include "AbstractDevice.hpp"

#include <memory>

struct DeviceConfig;

/**
 * The driver of the "Generic" row: it parses nothing itself, so every
 * line reaches the generic NMEA parser, and accepts every setting without
 * sending anything.
 */
class GenericDevice final : public AbstractDevice {};

std::unique_ptr<Device>
CreateGenericDevice(const DeviceConfig &config, Port &port);
