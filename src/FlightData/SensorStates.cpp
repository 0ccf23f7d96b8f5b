#include "SensorStates.hpp"

using namespace std::chrono_literals;

void
AttitudeState::Expire(double clock) noexcept
{
  bank_angle_available.Expire(clock, 5s);
  pitch_angle_available.Expire(clock, 5s);
  heading_available.Expire(clock, 5s);
}
