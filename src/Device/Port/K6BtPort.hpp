#pragma once

#include "Port.hpp"

#include <memory>

/**
 * Wraps the Bluetooth link to a K6-Bt adapter, which sets the speed of
 * its serial side by commands in the data stream: a command is the
 * escape byte 0xA5 and a command byte, and a 0xA5 in the data is sent
 * twice.  Received data is passed on as it comes.
 */
class K6BtPort final : public Port {
  std::unique_ptr<Port> port;

  /** The speed last set on the adapter. */
  unsigned baud_rate;

public:
  static constexpr std::byte ESCAPE{0xa5};
  static constexpr std::byte NOP{0x00};
  static constexpr std::byte CHANGE_BAUD_RATE{0x30};
  static constexpr std::byte FLUSH_BUFFERS{0x43};

  K6BtPort(std::unique_ptr<Port> _port, unsigned _baud_rate,
           PortListener *_listener, DataHandler &_handler) noexcept
    :Port(_listener, _handler), port(std::move(_port)),
     baud_rate(_baud_rate) {}

  PortStatus GetStatus() const noexcept override {
    return port->GetStatus();
  }

  /**
   * The wrapped port's; once it is ready, the adapter gets a NOP and the
   * configured speed.
   *
   * @throws "Baud rate not supported by K6Bt",
   * "Failed to send CHANGE_BAUD_RATE to K6Bt"
   */
  bool WaitUntilReady(OperationEnvironment &env) override;

  using Port::Write;

  /**
   * Escapes each 0xA5.
   *
   * @return the number of data bytes written (escapes not counted)
   */
  std::size_t Write(std::span<const std::byte> src) override;

  bool Drain() override {
    return port->Drain();
  }

  /** The wrapped port's flush, then the adapter's. */
  void Flush() override;

  /**
   * Sends the speed command when @p new_baud_rate differs from the last
   * one.
   *
   * @throws "Baud rate not supported by K6Bt",
   * "Failed to send CHANGE_BAUD_RATE to K6Bt"
   */
  void SetBaudrate(unsigned new_baud_rate) override;

  unsigned GetBaudrate() const noexcept override {
    return baud_rate;
  }

  bool StopRxThread() override {
    return port->StopRxThread();
  }

  bool StartRxThread() override {
    return port->StartRxThread();
  }

  std::size_t Read(std::span<std::byte> dest) override {
    return port->Read(dest);
  }

  void WaitRead(Duration timeout) override {
    port->WaitRead(timeout);
  }

private:
  /** @return true when both bytes were accepted */
  bool SendCommand(std::byte cmd);

  void SendSetBaudrate(unsigned new_baud_rate);
};
