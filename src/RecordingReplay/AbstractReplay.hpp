#pragma once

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

  /** 0..1 of the source played; -1 when not known. */
  virtual double GetProgress() const noexcept {
    return -1;
  }
};
