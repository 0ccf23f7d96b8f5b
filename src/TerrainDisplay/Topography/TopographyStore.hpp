#pragma once

#include "TerrainDisplay/Topography/TopographyFile.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZipArchive;
class NLineReader;
class WindowProjection;

/** One valid line of "topology.tpl". */
struct TopographyLine {
  /** shape file name without extension */
  std::string file;

  /** the layer is drawn up to this map scale (km) */
  double range;

  /** a built-in icon name from the list, or empty */
  std::string icon;

  /** 1-based attribute column of the labels; 0 or less: none */
  int label_field;

  TopographyColor color;

  /** 1..31 */
  unsigned pen_width;

  /** labels up to this map scale (km) */
  double label_range;

  /** important labels below this map scale (km) */
  double important_label_range;
};

/**
 * The fields of one line of "topology.tpl": file, range, icon, label
 * column, red, green, blue and optionally pen width, label range,
 * important label range and alpha, separated by commas.
 *
 * @return nothing for comment ("*") lines, empty lines and invalid ones
 */
[[gnu::pure]] std::optional<TopographyLine>
ParseTopographyLine(std::string_view line) noexcept;

/** Whether @p name is one of the built-in map icons a layer may use. */
[[gnu::pure]] bool
IsTopographyIcon(std::string_view name) noexcept;

/**
 * The topography layers of the map file, in the order of "topology.tpl".
 */
class TopographyStore {
  std::vector<std::unique_ptr<TopographyFile>> files;

  /* file updates done so far */
  unsigned update_count = 0;

public:
  TopographyStore() noexcept = default;

  TopographyStore(const TopographyStore &) = delete;
  TopographyStore &operator=(const TopographyStore &) = delete;

  /**
   * Reads the layer list of the configured map file ("MapFile").
   * Failures are logged as "No topography in map file"; the list is then
   * left as it was.
   *
   * @return whether a list was read
   */
  bool Load() noexcept;

  /**
   * Rebuilds the list from the lines of a layer list.  Invalid lines and
   * layers that fail to open are logged and skipped.
   *
   * @param directory the folder of plain shape files, or nullptr when
   * the names are entries of @p archive
   * @param archive the map file, or null
   */
  void LoadIndex(NLineReader &reader, const char *directory,
                 std::shared_ptr<const ZipArchive> archive);

  /**
   * Updates the layers' shapes for @p projection, at most
   * @p max_update of them; failures are logged and the layer skipped.
   *
   * @return the number of layers whose shapes changed
   */
  unsigned ScanVisibility(const WindowProjection &projection,
                          unsigned max_update = 1024) noexcept;

  /** Makes every layer load all of its shapes; failures are logged. */
  void LoadAll() noexcept;

  /** Deletes every layer; the store is empty afterwards and may load
      again.  Only while no map draws from it. */
  void Reset() noexcept { files.clear(); }

  bool empty() const noexcept { return files.empty(); }
  std::size_t size() const noexcept { return files.size(); }

  TopographyFile &operator[](std::size_t i) noexcept { return *files[i]; }
  const TopographyFile &operator[](std::size_t i) const noexcept { return *files[i]; }

  unsigned GetUpdateCount() const noexcept { return update_count; }
};
