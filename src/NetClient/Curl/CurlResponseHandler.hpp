#pragma once

#include "Headers.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

/** Receives one transfer's response; every call is on the I/O thread. */
class CurlResponseHandler {
public:
  /** Thrown by OnData() to pause the transfer without an error. */
  struct Pause {};

  /** Once, before the first body byte or at the end of a body-less
      transfer. */
  virtual void OnHeaders(std::uint32_t status, Curl::Headers &&headers) = 0;

  /** Every non-empty body chunk. */
  virtual void OnData(std::span<const std::byte> data) = 0;

  /** Once, after a successful transfer. */
  virtual void OnEnd() = 0;

  /** Once, instead of OnEnd(), after any failure. */
  virtual void OnError(std::exception_ptr e) noexcept = 0;

protected:
  ~CurlResponseHandler() noexcept = default;
};
