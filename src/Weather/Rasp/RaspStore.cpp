#include "RaspStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include <sys/stat.h>

namespace {

struct BuiltIn {
  const char *name, *label, *help;
};

constexpr const char *WSTAR_HELP = N_(
  "Average dry thermal updraft strength near mid-BL height. Subtract glider "
  "descent rate to get average vario reading for cloudless thermals. "
  "Updraft strengths will be stronger than this forecast if convective "
  "clouds are present, since cloud condensation adds buoyancy aloft (i.e. "
  "this neglects \"cloudsuck\"). W* depends upon both the surface heating "
  "and the BL depth.");

constexpr BuiltIn built_ins[] = {
  {"wstar", "W*", WSTAR_HELP},
  {"wstar_bsratio", "W*", WSTAR_HELP},
  {"blwindspd", N_("BL Wind spd"),
   N_("The speed and direction of the vector-averaged wind in the BL. This "
   "prediction can be misleading if there is a large change in wind "
   "direction through the BL.")},
  {"hbl", N_("H bl"),
   N_("Height of the top of the mixing layer, which for thermal convection is "
   "the average top of a dry thermal. Over flat terrain, maximum thermalling "
   "heights will be lower due to the glider descent rate and other factors. "
   "In the presence of clouds (which release additional buoyancy aloft, "
   "creating \"cloudsuck\") the updraft top will be above this forecast, but "
   "the maximum thermalling height will then be limited by the cloud base. "
   "Further, when the mixing results from shear turbulence rather than "
   "thermal mixing this parameter is not useful for glider flying.")},
  {"dwcrit", "dwcrit", nullptr},
  {"blcloudpct", N_("bl cloud"),
   N_("This parameter provides an additional means of evaluating the formation "
   "of clouds within the BL and might be used either in conjunction with or "
   "instead of the other cloud prediction parameters. It assumes a very "
   "simple relationship between cloud cover percentage and the maximum "
   "relative humidity within the BL. The cloud base height is not "
   "predicted, but is expected to be below the BL Top height.")},
  {"sfctemp", N_("Sfc temp"),
   N_("The temperature at a height of 2m above ground level. This can be "
   "compared to observed surface temperatures as an indication of model "
   "simulation accuracy; e.g. if observed surface temperatures are "
   "significantly below those forecast, then soaring conditions will be "
   "poorer than forecast.")},
  {"hwcrit", "hwcrit", nullptr},
  {"wblmaxmin", "wblmaxmin",
   N_("Maximum grid-area-averaged extensive upward or downward motion within "
   "the BL as created by horizontal wind convergence. Positive convergence "
   "is associated with local small-scale convergence lines. Negative "
   "convergence (divergence) produces subsiding vertical motion, creating "
   "low-level inversions which limit thermalling heights.")},
  {"blcwbase", "blcwbase", nullptr},
};

constexpr const char *CRIT_HELP = N_(
  "This parameter estimates the height%s at which the average dry updraft "
  "strength drops below 225 fpm and is expected to give better quantitative "
  "numbers for the maximum cloudless thermalling height than the BL Top "
  "height, especially when mixing results from vertical wind shear rather "
  "than thermals. (Note: the present assumptions tend to underpredict the "
  "max. thermalling height for dry conditions.) In the presence of clouds "
  "the maximum thermalling height may instead be limited by the cloud "
  "base. Being for \"dry\" thermals, this parameter omits the effect of "
  "\"cloudsuck\".");

bool
EndsWith(const std::string &s, const char *suffix) noexcept
{
  const std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

} // namespace

bool
MakeRaspEntryName(char *buffer, std::size_t size, const char *name,
                  unsigned slot) noexcept
{
  const BrokenTime t = RaspSlotTime(slot);
  const int n = std::snprintf(buffer, size, "%s.curr.%02u%02ulst.d2.jp2",
                              name, unsigned(t.hour), unsigned(t.minute));
  return n > 0 && std::size_t(n) <= RaspStore::MAX_ENTRY_NAME &&
    std::size_t(n) < size;
}

RaspStore::RaspStore(AllocatedPath _path) noexcept
  :path(std::move(_path)) {}

std::unique_ptr<ZipArchive>
RaspStore::OpenArchive() const
{
  if (path.IsNull() || path.empty())
    return nullptr;
  if (!File::Exists(Path(path))) {
    /* the forecast is optional: no file is no error */
    LogFormat("No rasp data file: {}", path.c_str());
    return nullptr;
  }
  return std::make_unique<ZipArchive>(Path(path));
}

static void
FillSlots(const ZipArchive &archive, RaspStore::MapItem &item) noexcept
{
  char entry[RaspStore::MAX_ENTRY_NAME + 2];
  for (unsigned s = 0; s < RaspStore::MAX_SLOTS; ++s)
    item.slots[s] = MakeRaspEntryName(entry, sizeof(entry), item.name, s) &&
      archive.Exists(entry);
}

static bool
AnySlot(const RaspStore::MapItem &item) noexcept
{
  return std::any_of(std::begin(item.slots), std::end(item.slots),
                     [](bool b) { return b; });
}

void
RaspStore::Scan() noexcept
{
  try {
    const auto archive = OpenArchive();
    count = 0;
    if (archive == nullptr)
      return;

    std::set<std::string> seen;

    for (const auto &b : built_ins) {
      if (count >= MAX_ITEMS)
        break;
      MapItem &item = items[count];
      std::snprintf(item.name, sizeof(item.name), "%s", b.name);
      item.label = b.label;
      item.help = b.help;
      FillSlots(*archive, item);
      if (AnySlot(item))
        ++count;
      seen.insert(b.name);
    }

    while (count < MAX_ITEMS) {
      const std::string entry = archive->NextName();
      if (entry.empty())
        break;
      if (!EndsWith(entry, ".jp2"))
        continue;

      const std::string raw = entry.substr(0, entry.find('.'));
      if (raw.empty() || raw.size() > 31)
        continue;
      std::string name;
      for (char c : raw)
        if ((unsigned char)c < 0x80)
          name.push_back(c);
      if (name.empty() || seen.contains(name))
        continue;

      MapItem &item = items[count];
      std::snprintf(item.name, sizeof(item.name), "%s", name.c_str());
      item.label = nullptr;
      item.help = nullptr;
      FillSlots(*archive, item);
      seen.insert(name);
      if (AnySlot(item))
        ++count;
    }
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "No rasp data file");
  }
}

bool
RaspStore::HasSlot(int item, int slot) const noexcept
{
  return item >= 0 && unsigned(item) < count && slot >= 0 &&
    unsigned(slot) < MAX_SLOTS && items[item].slots[slot];
}

unsigned
RaspStore::CountSlots(int item) const noexcept
{
  if (item < 0 || unsigned(item) >= count)
    return 0;
  return unsigned(std::count(std::begin(items[item].slots),
                             std::end(items[item].slots), true));
}

bool
RaspStore::HasAnySlot(int item) const noexcept
{
  return CountSlots(item) > 0;
}

unsigned
RaspStore::FindNearestSlot(int item, int slot) const noexcept
{
  if (item < 0 || unsigned(item) >= count)
    return MAX_SLOTS;
  const int start = std::clamp(slot, 0, int(MAX_SLOTS));
  for (int s = start; s < int(MAX_SLOTS); ++s)
    if (items[item].slots[s])
      return unsigned(s);
  for (int s = std::min(start, int(MAX_SLOTS)) - 1; s >= 0; --s)
    if (items[item].slots[s])
      return unsigned(s);
  return MAX_SLOTS;
}

bool
RaspStore::IsTimeAvailable(int item, bool automatic, BrokenTime requested,
                           BrokenTime current) const noexcept
{
  if (item < 0 || unsigned(item) >= count)
    return false;
  if (CountSlots(item) == 1)
    return true;

  const BrokenTime t = !automatic && requested.IsPlausible()
    ? requested : current;
  return t.IsPlausible() && HasSlot(item, int(RaspSlotOf(t)));
}

BrokenDateTime
RaspStore::GetFileTime() const noexcept
{
  struct stat st;
  if (path.IsNull() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_mtime <= 0)
    return BrokenDateTime::Invalid();

  try {
    const BrokenDateTime t =
      BrokenDateTime::FromUnixTime(st.st_mtime).ToLocal();
    if (!t.IsPlausible() || t.year < 1800 || t.year > 2500)
      return BrokenDateTime::Invalid();
    return t;
  } catch (...) {
    return BrokenDateTime::Invalid();
  }
}

const char *
RaspStore::GetDisplayName(int item) const noexcept
{
  if (item < 0 || unsigned(item) >= count)
    return "";
  const MapItem &i = items[item];
  return i.label != nullptr ? TranslateText(i.label) : i.name;
}

const char *
RaspStore::GetHelpText(int item, char *buffer) const noexcept
{
  if (item < 0 || unsigned(item) >= count)
    return nullptr;
  const MapItem &i = items[item];
  if (std::strcmp(i.name, "dwcrit") == 0 || std::strcmp(i.name, "hwcrit") == 0) {
    const char *where = i.name[0] == 'd' ? TranslateText(" above ground") : "";
    std::snprintf(buffer, 512, TranslateText(CRIT_HELP), where);
    return buffer;
  }
  return i.help != nullptr ? TranslateText(i.help) : nullptr;
}

std::shared_ptr<RaspStore>
LoadRaspStore(bool use_default_file)
{
  AllocatedPath path = Profile::GetPath("RaspFile");
  if (path.IsNull() && use_default_file)
    path = FindDataFile(FileType::RASP, RASP_DEFAULT_FILE);

  auto store = std::make_shared<RaspStore>(std::move(path));
  store->Scan();
  return store;
}
