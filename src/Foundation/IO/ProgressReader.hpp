#pragma once

#include "Reader.hpp"

class OperationEnvironment;

/**
 * Passes another reader's bytes through and reports the progress to an
 * OperationEnvironment on a range of 1024.
 */
class ProgressReader final : public Reader {
  Reader &next;
  OperationEnvironment &env;

  const uint64_t total;
  uint64_t position = 0;

public:
  static constexpr unsigned RANGE = 1024;

  /**
   * @param _total the expected size in bytes; 0 if unknown (no progress
   * is reported then)
   */
  ProgressReader(Reader &_next, uint64_t _total,
                 OperationEnvironment &_env) noexcept;

  uint64_t GetSize() const noexcept override {
    return 0;
  }

  std::size_t Read(std::span<std::byte> dest) override;
};
