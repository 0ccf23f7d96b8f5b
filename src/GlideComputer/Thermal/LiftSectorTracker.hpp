#pragma once

#include "Foundation/Geo/Angle.hpp"

struct MoreData;
struct CirclingInfo;
struct LiftDatabase;

/** The lift by 10° heading sector while turning. */
class LiftSectorTracker {
  bool last_circling = false;
  Angle last_heading = Angle::Zero();

public:
  void Reset(LiftDatabase &database) noexcept;

  void Update(LiftDatabase &database, const MoreData &basic,
              const CirclingInfo &circling) noexcept;
};
