#pragma once

#include "Foundation/OS/Path.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

class BufferedReader;
class BufferedOutputStream;

/** The FLARM reception range in one bearing sector. */
struct FlarmRangeSector {
  static constexpr unsigned BIN_COUNT = 104;

  /** Metres covered by one bin. */
  static constexpr unsigned BIN_WIDTH = 250;

  /** Number of samples: the sum of the bins. */
  std::uint32_t total;

  /** Largest range seen, metres. */
  std::uint32_t max_range;

  /** Bin k counts ranges from 250 k m to below 250 (k+1) m; the last bin
      also counts everything farther. */
  std::array<std::uint32_t, BIN_COUNT> bins;

  constexpr bool IsEmpty() const noexcept {
    return total == 0;
  }

  /** The bin that counts a range of @p range metres. */
  static constexpr unsigned BinOf(std::uint32_t range) noexcept {
    const std::uint32_t bin = range / BIN_WIDTH;
    return bin < BIN_COUNT ? bin : BIN_COUNT - 1;
  }
};

/** How far FLARM traffic is received in each direction. */
struct FlarmRangeEstimate {
  static constexpr unsigned SECTOR_COUNT = 20;

  std::array<FlarmRangeSector, SECTOR_COUNT> sectors;

  /** The span of time the estimate covers (Unix seconds). */
  std::optional<std::chrono::sys_seconds> period_start, period_end;

  void Clear() noexcept {
    *this = {};
  }
};

/**
 * The glide computer's store of the estimate: the estimator adds samples
 * under #mutex and sets #changed; loading and saving take the same lock.
 */
struct FlarmRangeStore {
  std::mutex mutex;

  FlarmRangeEstimate estimate{};

  /** Where the estimate is saved; null disables saving. */
  AllocatedPath path;

  /** Set by the estimator, cleared by a load or a successful save. */
  bool changed = false;
};

/**
 * Reads the text form ("flarm-range.txt") into @p estimate, which should
 * be cleared first.  Lines that fail a check are skipped and logged under
 * @p name; the rest is read.
 */
void
ReadFlarmRangeText(BufferedReader &reader, FlarmRangeEstimate &estimate,
                   std::string_view name);

/** Writes the text form: header, period, non-empty sectors. */
void
WriteFlarmRangeText(BufferedOutputStream &out,
                    const FlarmRangeEstimate &estimate);

/**
 * Remembers @p path in the store and, when it names a regular file,
 * replaces the store's estimate with the file's.  Errors are logged and
 * leave the estimate alone.
 */
void
ReadFlarmRangeFile(FlarmRangeStore &store, Path path) noexcept;

/**
 * Writes the estimate to the store's path when it changed.  Errors are
 * logged; the estimate then stays marked as changed and the old file
 * stays.
 */
void
SaveFlarmRangeEstimate(FlarmRangeStore &store) noexcept;
