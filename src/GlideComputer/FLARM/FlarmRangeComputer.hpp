#pragma once

#include "Device/FLARM/FlarmRangeFile.hpp"
#include "FlightData/FLARM/FlarmId.hpp"

#include <array>
#include <chrono>
#include <optional>
#include <vector>

struct MoreData;

/**
 * How far FLARM contacts were received, per 18° sector relative to the
 * track: each contact keeps its farthest distance per sector while it is
 * seen, and goes into the estimate 30 s after it was last seen (or at
 * landing).  The estimate is saved at landing and every 10 minutes in
 * flight.
 */
class FlarmRangeComputer {
public:
  static constexpr unsigned MAX_CONTACTS = 64;

  /** A contact not seen this long is committed, s. */
  static constexpr double CONTACT_TIMEOUT = 30;

  static constexpr std::chrono::seconds SAVE_INTERVAL{600};

private:
  struct Contact {
    FlarmId id;
    std::uint8_t id_type;
    /** clock seconds of the newest record */
    double last_seen;
    std::array<std::uint32_t, FlarmRangeEstimate::SECTOR_COUNT> max_distance{};
    std::optional<std::chrono::sys_seconds> received;
  };

  FlarmRangeStore store;

  /* guarded by store.mutex */
  std::vector<Contact> contacts;
  unsigned recorded = 0;

  bool last_flying = false;
  std::chrono::steady_clock::time_point last_save{};
  bool saved_once = false;

public:
  FlarmRangeComputer() noexcept {
    contacts.reserve(MAX_CONTACTS);
  }

  /** The estimate and its file, under the store's own lock. */
  FlarmRangeStore &GetStore() noexcept {
    return store;
  }

  /** One fix; @p now is the steady clock of the save interval. */
  void Update(const MoreData &basic, bool flying,
              std::chrono::steady_clock::time_point now) noexcept;

  /** Commits every open contact (the end of a run). */
  void CommitAll() noexcept;

  std::size_t GetOpenContactCount() noexcept;

private:
  void Commit(const Contact &c) noexcept;
};
