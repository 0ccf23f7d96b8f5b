#pragma once

#include "AbstractReplay.hpp"
#include "Device/NMEA/NmeaSentenceParser.hpp"
#include "Device/Port/NullPort.hpp"
#include "Foundation/IO/FileLineReader.hpp"

#include <memory>

struct DeviceConfig;
class Device;

/**
 * A raw NMEA log, read through the configured driver (when the registry
 * can make one) and the generic parser; one record per RMC sentence.
 */
class NmeaReplay final : public AbstractReplay {
  FileLineReaderA reader;
  NmeaSentenceParser parser;
  NullPort port;
  std::unique_ptr<Device> device;

  double clock = 0;
  double last_fix_time = -1;

public:
  /**
   * @param config the first device slot's configuration: its driver reads
   * the vendor sentences
   * @throws std::system_error when the file cannot be opened
   */
  NmeaReplay(Path path, const DeviceConfig &config);
  ~NmeaReplay() noexcept override;

  bool Update(NMEAInfo &data) override;

  bool HasDriver() const noexcept {
    return device != nullptr;
  }

private:
  void ParseLine(const char *line, NMEAInfo &data);
};
