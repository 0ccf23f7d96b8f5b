#pragma once

#include "Device/Port/Port.hpp"
#include "Foundation/OS/Thread/StoppableThread.hpp"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

/** The own aircraft as the spectate driver last saw it. */
struct SpectateOwnPosition {
  /** degrees */
  double latitude = 0, longitude = 0;
  /** metres */
  double altitude = 0;
  bool valid = false;
};

/** What the port asks of the driver registered with it. */
class SpectateOwnPositionSource {
public:
  /** A consistent copy; may be called from the port's worker thread. */
  virtual SpectateOwnPosition GetOwnPosition() const noexcept = 0;

protected:
  ~SpectateOwnPositionSource() noexcept = default;
};

/**
 * The lines of one poll of the spectate file's contents: one "$PFLAA"
 * (and its "$PFLAM" names) per aircraft relative to the own position, at
 * most 64 aircraft, then "$PFLAU" with their number; each line carries
 * its checksum.  A text that is not JSON gives the status line with 0.
 */
std::vector<std::string>
SpectateToFlarmLines(std::string_view contents, std::string_view own_cn,
                     const SpectateOwnPosition &own);

/**
 * The spectate file of the flight simulator as a port: a worker reads the
 * file once a second and pushes FLARM sentences to the handler, as if a
 * FLARM had sent them.  Nothing can be read from or written to it.
 */
class SpectateFilePort final : public Port {
  static constexpr std::size_t MAX_FILE_SIZE = 1024 * 1024;

  const std::string path;
  const std::string own_cn;

  mutable std::mutex source_mutex;
  const SpectateOwnPositionSource *source = nullptr;

  class Worker final : public StoppableThread {
    SpectateFilePort &port;

  public:
    explicit Worker(SpectateFilePort &_port)
      :StoppableThread("SpectateFilePort"), port(_port) {}

  protected:
    void Run() noexcept override;
  } worker{*this};

public:
  SpectateFilePort(const char *_path, const char *_own_cn,
                   PortListener *_listener, DataHandler &_handler);
  ~SpectateFilePort() noexcept override;

  /** The driver whose own position the poll uses; null to forget it. */
  void SetOwnPositionSource(const SpectateOwnPositionSource *s) noexcept;

  /** Reads the file once: the lines the worker would deliver. */
  std::vector<std::string> Poll() const;

  /* Port */
  PortStatus GetStatus() const noexcept override {
    return PortStatus::Ready;
  }

  using Port::Write;
  std::size_t Write(std::span<const std::byte> src) override {
    return src.size();
  }

  bool Drain() override {
    return true;
  }

  void Flush() override {}
  void SetBaudrate(unsigned) override {}

  unsigned GetBaudrate() const noexcept override {
    return 0;
  }

  bool StopRxThread() override;
  bool StartRxThread() override;

  std::size_t Read(std::span<std::byte>) override {
    return 0;
  }

  void WaitRead(Duration timeout) override;
};
