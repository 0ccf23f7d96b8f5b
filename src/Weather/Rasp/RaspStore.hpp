#pragma once

#include "Foundation/OS/Path.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <array>
#include <memory>

class ZipArchive;

/**
 * The index of a RASP data file: a ZIP archive of JPEG 2000 grids, one
 * per forecast parameter and quarter hour of local solar time, named
 * "%s.curr.%02u%02ulst.d2.jp2".  Made once per file and shared; only
 * read after Scan().
 */
class RaspStore {
public:
  static constexpr unsigned MAX_ITEMS = 50;
  static constexpr unsigned MAX_SLOTS = 96;
  /** longer entry names count as absent */
  static constexpr std::size_t MAX_ENTRY_NAME = 259;

  struct MapItem {
    char name[32];
    /** untranslated display name and help text, or null */
    const char *label;
    const char *help;
    bool slots[MAX_SLOTS];
  };

private:
  AllocatedPath path;
  unsigned count = 0;
  std::array<MapItem, MAX_ITEMS> items;

public:
  explicit RaspStore(AllocatedPath _path) noexcept;

  Path GetPath() const noexcept {
    return path;
  }

  unsigned GetItemCount() const noexcept {
    return count;
  }

  const MapItem &GetItem(unsigned i) const noexcept {
    return items[i];
  }

  /** Indexes the archive; a missing or unreadable one leaves the items
      found so far (logged). */
  void Scan() noexcept;

  /** Null when there is no path.
      @throws std::runtime_error when the archive cannot be opened */
  std::unique_ptr<ZipArchive> OpenArchive() const;

  [[gnu::pure]] bool HasSlot(int item, int slot) const noexcept;
  [[gnu::pure]] unsigned CountSlots(int item) const noexcept;
  [[gnu::pure]] bool HasAnySlot(int item) const noexcept;

  /** The first slot at or after @p slot that is present, else the last
      one before it, else MAX_SLOTS. */
  [[gnu::pure]] unsigned FindNearestSlot(int item, int slot) const noexcept;

  /**
   * Is there a grid for the time in use: @p current when automatic,
   * else @p requested when it is a time of day, else @p current.  An
   * item with one slot is shown at any time.
   */
  [[gnu::pure]] bool IsTimeAvailable(int item, bool automatic,
                                     BrokenTime requested,
                                     BrokenTime current) const noexcept;

  /** Local time of the file's last change; invalid when unknown. */
  BrokenDateTime GetFileTime() const noexcept;

  /** The item's translated label, else its name ("" out of range). */
  [[gnu::pure]] const char *GetDisplayName(int item) const noexcept;

  /** The item's help text, translated, into @p buffer of 512 bytes;
      null without one. */
  const char *GetHelpText(int item, char *buffer) const noexcept;
};

/** Time slot of a time of day (minute rounded down to the quarter). */
[[gnu::const]] constexpr unsigned
RaspSlotOf(BrokenTime t) noexcept
{
  return t.hour * 4u + t.minute / 15u;
}

[[gnu::const]] constexpr BrokenTime
RaspSlotTime(unsigned slot) noexcept
{
  return {slot / 4, (slot % 4) * 15};
}

/** "%s.curr.%02u%02ulst.d2.jp2" for @p slot; false when longer than the
    limit (then @p buffer is not usable). */
bool
MakeRaspEntryName(char *buffer, std::size_t size, const char *name,
                  unsigned slot) noexcept;

/**
 * The store of the configured file ("RaspFile"); without one, and only
 * with @p use_default_file, the data file "zeplor-rasp.dat".
 */
std::shared_ptr<RaspStore>
LoadRaspStore(bool use_default_file);

/** The default data file's name. */
inline constexpr const char *RASP_DEFAULT_FILE = "zeplor-rasp.dat";
