#include "Registry.hpp"
#include "Drivers.hpp"
#include "Foundation/OS/Translation.hpp"

#include <array>
#include <iterator>
#include <utility>

namespace {

using F = DriverRegistryEntry;

constexpr DriverRegistryEntry rows[] = {
  {"Generic", N_("Generic"), 0, CreateGenericDevice},
  {"CAI 302", N_("Cambridge CAI302"),
   F::DECLARE | F::LOGGER | F::BULK_BAUD_RATE | F::MANAGE |
   F::RECEIVE_SETTINGS | F::SEND_SETTINGS, CreateCAI302Device},
  {"EW Logger", N_("EW Logger"), F::DECLARE, CreateEWLoggerDevice},
  {"Altair RU", N_("Altair Recording Unit"), F::DECLARE, CreateAltairRUDevice},
  {"Vega", N_("Vega"), F::MANAGE | F::RECEIVE_SETTINGS | F::SEND_SETTINGS,
   CreateVegaDevice},
  {"CAI GPS-NAV", N_("Cambridge CAI GPS-NAV"), 0, CreateCaiGpsNavDevice},
  {"NmeaOut", N_("NMEA output"), F::NMEA_OUT | F::NO_TIMEOUT, nullptr},
  {"PosiGraph Logger", N_("PosiGraph Logger"),
   F::DECLARE | F::LOGGER | F::BULK_BAUD_RATE, CreatePosiGraphDevice},
  {"Borgelt B50", N_("Borgelt B50/B800"),
   F::RECEIVE_SETTINGS | F::SEND_SETTINGS, CreateB50Device},
  {"XCVario", N_("XCVario"), F::RECEIVE_SETTINGS | F::SEND_SETTINGS,
   CreateXCVarioDevice},
  {"Volkslogger", N_("Volkslogger"),
   F::DECLARE | F::LOGGER | F::BULK_BAUD_RATE, CreateVolksloggerDevice},
  {"EW MicroRecorder", N_("EW microRecorder"), F::DECLARE,
   CreateEWMicroRecorderDevice},
  {"LX", N_("LXNAV"),
   F::DECLARE | F::LOGGER | F::BULK_BAUD_RATE | F::RECEIVE_SETTINGS |
   F::SEND_SETTINGS | F::PASS_THROUGH | F::RECEIVE_POLAR | F::SEND_POLAR,
   CreateLXDevice},
  {"Zander", N_("Zander / SDI"), F::RECEIVE_SETTINGS, CreateZanderDevice},
  {"FlymasterF1", N_("Flymaster F1"), 0, CreateFlymasterF1Device},
  {"XCOM760", N_("XCOM760"), F::NO_TIMEOUT | F::SEND_SETTINGS,
   CreateXCOM760Device},
  {"Condor", N_("Condor Soaring Simulator"), 0, CreateCondorDevice},
  {"Leonardo", N_("Digifly Leonardo"), 0, CreateLeonardoDevice},
  {"Flytec", N_("Flytec 5030 / Brauniger"), F::LOGGER, CreateFlytecDevice},
  {"ILEC SN10", N_("ILEC SN10"), 0, CreateILECDevice},
  {"Westerboer VW1150", N_("Westerboer VW1150"),
   F::RECEIVE_SETTINGS | F::SEND_SETTINGS, CreateWesterboerDevice},
  {"IMI ERIXX", N_("IMI ERIXX"), F::DECLARE | F::LOGGER, CreateIMIERIXXDevice},
  {"FLARM", N_("FLARM"), F::DECLARE | F::LOGGER | F::MANAGE, CreateFLARMDevice},
  {"FlyNet", N_("FlyNet Vario"), 0, CreateFlyNetDevice},
  {"CProbe", N_("Compass C-Probe"), 0, CreateCProbeDevice},
  {"Levil AHRS", N_("Levil AHRS"), 0, CreateLevilDevice},
  {"EYE", N_("EYE sensor-box (experimental)"), 0, CreateEyeDevice},
  {"BlueFly", N_("BlueFly Vario"), F::LOGGER | F::MANAGE, CreateBlueFlyDevice},
  {"cai_lnav", N_("Cambridge L-Nav"), F::NO_TIMEOUT, CreateCaiLNavDevice},
  {"OpenVario", N_("OpenVario"), F::SEND_SETTINGS, CreateOpenVarioDevice},
  {"Larus", N_("Larus"), F::MANAGE | F::SEND_SETTINGS, CreateLarusDevice},
  {"Vaulter", N_("WSI Vaulter"), F::RECEIVE_SETTINGS | F::SEND_SETTINGS,
   CreateVaulterDevice},
  {"KRT2", N_("KRT2"), F::NO_TIMEOUT | F::RAW_DATA, CreateKRT2Device},
  {"ATR833", N_("ATR833"), F::RAW_DATA, CreateATR833Device},
  {"XCTracer", N_("XC-Tracer Vario"), 0, CreateXCTracerDevice},
  {"ThermalExpress", N_("Thermal Express"), 0, CreateThermalExpressDevice},
  {"ACD", N_("Air Control Display"), F::RECEIVE_SETTINGS | F::SEND_SETTINGS,
   CreateACDDevice},
  {"Condor3", N_("Condor Soaring Simulator 3"), 0, CreateCondor3Device},
  {"Condor3UDP", N_("Condor Soaring Simulator 3 (UDP telemetry)"),
   F::RECEIVE_SETTINGS, CreateCondor3UDPDevice},
  {"Condor3Spectate", N_("Condor Soaring Simulator 3 (Spectate multiplayer)"),
   0, CreateCondor3SpectateDevice},
  {"LxEos", N_("Lx Eos / Era"),
   F::DECLARE | F::LOGGER | F::RECEIVE_SETTINGS | F::SEND_SETTINGS,
   CreateLxEosDevice},
  {"Stratux", N_("Stratux"), F::MANAGE, CreateStratuxDevice},
  {"LoEFGREN", N_("LöFGREN Variometer"), 0, CreateLoEFGRENDevice},
  {"LX160", N_("LX160"), F::RECEIVE_SETTINGS | F::SEND_POSITION,
   CreateLX160Device},
  {"GDL90", N_("GDL90"), F::MANAGE | F::RAW_DATA, CreateGDL90Device},
  {"Anemoi", N_("Anemoi"), F::NO_TIMEOUT | F::RAW_DATA, CreateAnemoiDevice},
  {"AR62xx", N_("Becker AR62xx"), F::NO_TIMEOUT | F::RAW_DATA,
   CreateAR62xxDevice},
  {"FreeVario", N_("FreeVario"), F::RECEIVE_SETTINGS | F::SEND_SETTINGS,
   CreateFreeVarioDevice},
  {"RemoteStick", N_("DivAre Remote Stick"),
   F::MANAGE | F::NO_TIMEOUT | F::RECEIVE_SETTINGS | F::SEND_SETTINGS,
   CreateRemoteStickDevice},
  {"RotaryPanel", N_("DivAre Rotary Panel"),
   F::MANAGE | F::NO_TIMEOUT | F::RECEIVE_SETTINGS | F::SEND_SETTINGS,
   CreateRotaryPanelDevice},
};

static_assert(std::size(rows) == DRIVER_REGISTRY_SIZE);

template<std::size_t... I>
constexpr auto
MakeTable(std::index_sequence<I...>) noexcept
{
  return std::array<const DriverRegistryEntry *, sizeof...(I) + 1>{
    &rows[I]..., nullptr};
}

constexpr auto table = MakeTable(std::make_index_sequence<std::size(rows)>{});

/* the DivAre controls are bound to their slots at start-up, not picked */
bool
IsPickable(const DriverRegistryEntry &entry) noexcept
{
  const std::string_view name = entry.name;
  return name != "RemoteStick" && name != "RotaryPanel";
}

} // namespace

const DriverRegistryEntry *const *
GetDriverRegistry() noexcept
{
  return table.data();
}

const DriverRegistryEntry *
GetDriverByIndex(unsigned index) noexcept
{
  return index < std::size(rows) ? &rows[index] : nullptr;
}

const DriverRegistryEntry &
FindDriverInRegistry(std::string_view name) noexcept
{
  return FindDriverInTable(GetDriverRegistry(), name);
}

std::string_view
GetDriverDisplayName(std::string_view name) noexcept
{
  for (const auto &row : rows)
    if (name == row.name)
      return row.display_name;
  return name;
}

std::vector<const DriverRegistryEntry *>
GetDriverPickerRows()
{
  std::vector<const DriverRegistryEntry *> result;
  for (unsigned i = 0; const auto *entry = GetDriverByIndex(i); ++i)
    if (IsPickable(*entry))
      result.push_back(entry);
  return result;
}

std::vector<const DriverRegistryEntry *>
GetSecondDriverPickerRows()
{
  std::vector<const DriverRegistryEntry *> result;
  for (unsigned i = 0; const auto *entry = GetDriverByIndex(i); ++i)
    result.push_back(entry);
  return result;
}
