#pragma once

#include "Port.hpp"
#include "DataHandler.hpp"

/**
 * A port without a device: accepts and discards everything, delivers
 * nothing.  Constructed without a handler it is its own.
 */
class NullPort final : public Port, DataHandler {
public:
  NullPort() noexcept
    :Port(nullptr, *this) {}

  explicit NullPort(DataHandler &_handler) noexcept
    :Port(nullptr, _handler) {}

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

  bool StopRxThread() override {
    return true;
  }

  bool StartRxThread() override {
    return true;
  }

  std::size_t Read(std::span<std::byte>) override {
    return 0;
  }

  /** @throws std::runtime_error "Cannot read from NullPort" */
  void WaitRead(Duration timeout) override;

private:
  bool DataReceived(std::span<const std::byte>) noexcept override {
    return true;
  }
};
