#include "FlarmData.hpp"

using namespace std::chrono_literals;

void
FlarmData::Clear() noexcept
{
  error.Clear();
  version.Clear();
  identity.Clear();
  state.Clear();
  progress.Clear();
  status.Clear();
  traffic.Clear();
}

void
FlarmData::Complement(const FlarmData &other) noexcept
{
  error.Complement(other.error);
  version.Complement(other.version);
  identity.Complement(other.identity);
  state.Complement(other.state);
  progress.Complement(other.progress);
  status.Complement(other.status);
  traffic.Complement(other.traffic);
}

void
FlarmData::Expire(double clock) noexcept
{
  state.available.Expire(clock, 300s);
  progress.available.Expire(clock, 10s);
  status.available.Expire(clock, 10s);
  traffic.Expire(clock);
}
