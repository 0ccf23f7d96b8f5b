#include "PolarStore.hpp"

namespace {

constexpr PolarStore::Item items[] = {
  {"AK-8", 362, 100, 84.1343, -0.6524, 130, -0.9474, 170, -1.838, 9.75, 50, 107, 233},
  {"Arcus", 704, 185, 100, -0.6097, 130, -0.7199, 170, -1.2116, 15.59, 50, 120, 430},
  {"ASK-21", 468, 0, 74.1, -0.67, 101.9, -0.9, 166.7, -2.68, 17.95, 50, 92, 360},
  {"Discus 2b", 312, 200, 105, -0.66, 150, -1.05, 200, -2.0, 10.6, 0, 108, 252},
  {"LS-8 (15m)", 325, 185, 70, -0.51, 115, -0.85, 173, -2.0, 10.5, 52.78, 108, 265},
  /* a paraglider carries no water */
  {"Para EN B/DHV12", 100, 0, 29.5, -1.1, 37, -1.2, 50, -2.3, 0, 0, 0, 6},
};

constexpr double
KmhToMs(double v) noexcept
{
  return v / 3.6;
}

} // namespace

PolarRecord
PolarStore::Item::ToPolarRecord() const noexcept
{
  PolarRecord record{};
  record.max_ballast = max_ballast;
  record.shape[0] = {KmhToMs(v1), w1};
  record.shape[1] = {KmhToMs(v2), w2};
  record.shape[2] = {KmhToMs(v3), w3};
  record.reference_mass = reference_mass;
  record.wing_area = wing_area;
  record.v_no = v_no;
  return record;
}

std::span<const PolarStore::Item>
PolarStore::GetAll() noexcept
{
  return items;
}
