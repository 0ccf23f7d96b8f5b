#pragma once

struct NMEAInfo;

/**
 * Takes the fixes the device slots complete (a slot's next fix has begun,
 * or a binary record carried one whole): @p fix as the slot held it.
 * Called on the receiving thread under the device blackboard's lock, for
 * every fix, so that a feed faster than its consumer loses none.
 */
class CompletedFixListener {
public:
  virtual void OnFixCompleted(unsigned slot, const NMEAInfo &fix) noexcept = 0;

protected:
  ~CompletedFixListener() noexcept = default;
};
