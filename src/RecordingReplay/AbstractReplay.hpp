#pragma once

#include <functional>

struct NMEAInfo;

/** A source of replayed fix records. */
class AbstractReplay {
public:
  virtual ~AbstractReplay() noexcept = default;

  /**
   * Reads the next record into @p data; false at the end of the data.
   * @throws on read errors of sources that report them
   */
  virtual bool Update(NMEAInfo &data) = 0;

  /** Asked before each record is read, when set: false ends Update()
      as the end of the data does (a caller whose time is up). */
  std::function<bool()> keep_reading;

  /** 0..1 of the source played; -1 when not known. */
  virtual double GetProgress() const noexcept {
    return -1;
  }
};
