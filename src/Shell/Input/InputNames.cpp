#include "InputNames.hpp"

#include <array>
#include <string>

namespace InputEvents {

static constexpr const char *gce_names[N_GCE_NAMES] = {
  "AIRSPACE_NEAR", "AIRSPACE_ENTER", "AIRSPACE_LEAVE", "COMMPORT_RESTART",
  "FLARM_NOTRAFFIC", "FLARM_TRAFFIC", "FLARM_NEWTRAFFIC",
  "FLIGHTMODE_CLIMB", "FLIGHTMODE_CRUISE", "FLIGHTMODE_FINALGLIDE",
  "FLIGHTMODE_FINALGLIDE_TERRAIN", "FLIGHTMODE_FINALGLIDE_ABOVE",
  "FLIGHTMODE_FINALGLIDE_BELOW", "GPS_CONNECTION_WAIT", "GPS_FIX_WAIT",
  "HEIGHT_MAX", "LANDING", "STARTUP_REAL", "STARTUP_SIMULATOR", "TAKEOFF",
  "TASK_NEXTWAYPOINT", "TASK_START", "TASK_FINISH", "TEAM_POS_REACHED",
  "ARM_READY", "POLAR_CHANGED", "ALTERNATE_CHANGED", "LANDABLE_UNREACHABLE",
};

static constexpr const char *input_bits[26] = {
  "FLAP_POS", "FLAP_ZERO", "FLAP_NEG", "SC", "GEAR_RETRACTED",
  "GEAR_EXTENDED", "AIRBRAKENOTLOCKED", "AUX", "ACK", "REP",
  "CIRCLING_PDA", "CIRCLING_FLARM", "FLYING", "NOTFLYING", "PDA_CONNECTED",
  "VELOCITY_MANOEUVERING", "VELOCITY_FLAP", "VELOCITY_AIRBRAKE",
  "VELOCITY_TERRAIN", "VELOCITY_NEVEREXCEED", "STALL", "AIRBRAKELOCKED",
  "TAKINGOFF", "USERSWUP", "USERSWMIDDLE", "USERSWDOWN",
};

static constexpr const char *output_bits[10] = {
  "CIRCLING", "VELOCITY_MANOEUVERING", "VELOCITY_FLAP", "VELOCITY_AIRBRAKE",
  "VELOCITY_TERRAIN", "VELOCITY_NEVEREXCEED", "GEAR_LANDING",
  "FLAP_LANDING", "AIRBRAKE_TAKEOFF", "STALL",
};

static const std::array<std::string, N_NE_NAMES> &
NENames() noexcept
{
  static const auto names = [] {
    std::array<std::string, N_NE_NAMES> n;
    unsigned i = 0, unused = 0;
    auto block = [&](const char *prefix, const char *const *bits,
                     unsigned n_bits, unsigned size) {
      for (unsigned b = 0; b < size; ++b)
        n[i++] = b < n_bits
          ? std::string(prefix) + bits[b]
          : "UNUSED_" + std::to_string(unused++);
    };
    block("DOWN_IN_", input_bits, 26, 32);
    block("DOWN_OUT_", output_bits, 10, 32);
    block("UP_IN_", input_bits, 26, 32);
    block("UP_OUT_", output_bits, 10, 34);
    n[i] = "COUNT";
    return n;
  }();
  return names;
}

const char *
GetGCEName(unsigned index) noexcept
{
  return index < N_GCE_NAMES ? gce_names[index] : nullptr;
}

const char *
GetNEName(unsigned index) noexcept
{
  return index < N_NE_NAMES ? NENames()[index].c_str() : nullptr;
}

int
FindGCE(std::string_view name) noexcept
{
  for (unsigned i = 0; i < N_GCE_NAMES; ++i)
    if (name == gce_names[i])
      return int(i);
  return -1;
}

int
FindNE(std::string_view name) noexcept
{
  const auto &names = NENames();
  for (unsigned i = 0; i < N_NE_NAMES; ++i)
    if (name == names[i])
      return int(i);
  return -1;
}

unsigned
ParseKeyName(std::string_view name) noexcept
{
  static constexpr struct {
    const char *name;
    unsigned code;
  } keys[] = {
    {"APP1", 0x40000077}, {"APP2", 0x40000078}, {"APP3", 0x40000079},
    {"APP4", 0x4000007A}, {"APP5", 0x4000007B}, {"APP6", 0x4000007C},
    {"F1", 0x4000003A}, {"F2", 0x4000003B}, {"F3", 0x4000003C},
    {"F4", 0x4000003D}, {"F5", 0x4000003E}, {"F6", 0x4000003F},
    {"F7", 0x40000040}, {"F8", 0x40000041}, {"F9", 0x40000042},
    {"F10", 0x40000043}, {"F11", 0x40000044}, {"F12", 0x40000045},
    {"LEFT", 0x40000050}, {"RIGHT", 0x4000004F}, {"UP", 0x40000052},
    {"DOWN", 0x40000051}, {"RETURN", 13}, {"ESCAPE", 27}, {"TAB", 9},
    {"MENU", 0x40000076},
  };

  for (const auto &k : keys)
    if (name == k.name)
      return k.code;

  if (name.size() == 1) {
    unsigned char c = name.front();
    if (c >= 'a' && c <= 'z')
      c -= 32;
    return c;
  }
  return 0;
}

} // namespace InputEvents
