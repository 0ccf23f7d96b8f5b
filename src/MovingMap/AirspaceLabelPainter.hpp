#pragma once

#include "Geodata/Airspace/AirspaceAltitude.hpp"
#include "FlightData/Settings/AirspaceClass.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

class AbstractAirspace;
class Airspaces;
class Canvas;
class LabelBlock;
class WindowProjection;
struct AirspaceLook;

/** A placement kind remembered for an airspace's altitude box. */
struct AirspaceLabelCandidate {
  std::uint8_t kind;
};

/** The box of a placed altitude label and its kind (0 to 7). */
struct AirspaceLabelPlacement {
  PixelRect box;
  std::uint8_t kind;
};

/** The altitude labels of one frame, in a fixed array. */
class AirspaceLabelList {
public:
  static constexpr std::size_t CAPACITY = 512;

  struct Label {
    GeoPoint center;
    AirspaceClass airspace_class;
    AirspaceAltitude base, top;
    const AbstractAirspace *airspace;
  };

private:
  std::array<Label, CAPACITY> labels;
  std::size_t count = 0;

public:
  void Clear() noexcept { count = 0; }

  /** False (dropped) when the list is full. */
  bool Add(const GeoPoint &center, AirspaceClass airspace_class,
           const AirspaceAltitude &base, const AirspaceAltitude &top,
           const AbstractAirspace *airspace) noexcept;

  /**
   * The classes flagged first, then the higher base, then the smaller
   * identity.
   */
  void Sort(const std::array<bool, AIRSPACECLASSCOUNT> &flags) noexcept;

  std::size_t size() const noexcept { return count; }
  bool empty() const noexcept { return count == 0; }
  const Label *begin() const noexcept { return labels.data(); }
  const Label *end() const noexcept { return labels.data() + count; }
  const Label &operator[](std::size_t i) const noexcept { return labels[i]; }
};

/** NOTAMs gathered around one screen point. */
struct NotamLabelCluster {
  static constexpr unsigned MAX_TEXTS = 3;
  static constexpr std::size_t TEXT_SIZE = 64;

  int x, y;
  std::uint32_t count;
  unsigned n_texts;
  std::array<std::array<char, TEXT_SIZE>, MAX_TEXTS> texts;
};

/** "%d" (MSL, user unit), "FL%d", "GND" or "%d AGL". */
void
FormatAirspaceLabelAltitude(const AirspaceAltitude &altitude,
                            std::array<char, 32> &out) noexcept;

/** A length of @p pixels at the layout scale. */
[[gnu::pure]] int
ScaleLabelLength(unsigned pixels) noexcept;

/**
 * The box of @p kind for @p size at @p p with @p margin, when it lies
 * inside @p screen and (with a collision map) is free there; the map
 * then records it.
 */
std::optional<AirspaceLabelPlacement>
TryAirspaceLabelPlacement(PixelPoint p, PixelSize size, int margin,
                          const PixelRect &screen, LabelBlock *block,
                          unsigned kind) noexcept;

/** The remembered kind first, then the kinds 0 to 7. */
std::optional<AirspaceLabelPlacement>
FindAirspaceLabelPlacement(PixelPoint p, PixelSize size, int margin,
                           const PixelRect &screen, LabelBlock *block,
                           std::optional<AirspaceLabelCandidate> remembered) noexcept;

/**
 * The text a NOTAM airspace's label shows: its name cut to 40
 * characters and 60 bytes, line breaks as spaces and "..." when cut;
 * the translated "NOTAM" when the name is empty, invalid or blank.
 */
void
FormatNotamLabelText(std::string_view name,
                     std::array<char, NotamLabelCluster::TEXT_SIZE> &out) noexcept;

/**
 * The lines a cluster shows: up to three kept texts, or from four NOTAMs
 * on the first two and "+ %u NOTAMs" (written into @p more).  Returns
 * the number of lines.
 */
unsigned
GetNotamClusterLines(const NotamLabelCluster &cluster,
                     std::array<const char *, 3> &lines,
                     std::array<char, 32> &more) noexcept;

/**
 * The altitude boxes (top over base) of the airspaces in view, which keep
 * their placement from frame to frame, and the NOTAM labels gathered
 * into clusters.  UI thread only.
 */
class AirspaceLabelPainter {
public:
  static constexpr std::size_t MAX_CLUSTERS = 64;

  /** Which airspaces get labels, without copying the caller's filter. */
  class Predicate {
    bool (*function)(const void *, const AbstractAirspace &) noexcept;
    const void *context;

  public:
    template<typename F>
    Predicate(const F &f) noexcept
      :function([](const void *c, const AbstractAirspace &a) noexcept {
         return bool((*static_cast<const F *>(c))(a));
       }),
       context(&f) {}

    bool operator()(const AbstractAirspace &a) const noexcept {
      return function(context, a);
    }
  };

private:
  struct Memory {
    const AbstractAirspace *airspace;
    AirspaceLabelCandidate candidate;
  };

  const AirspaceLook &look;
  const Airspaces *airspaces = nullptr;

  AirspaceLabelList labels;

  /* the placement memory, sorted by airspace for lookups; rebuilt into
     the spare array every frame so that nothing is allocated */
  std::array<Memory, AirspaceLabelList::CAPACITY> memory, next_memory;
  std::size_t memory_count = 0;

  unsigned database_serial = ~0u, look_serial = ~0u;
  unsigned screen_width = 0, screen_height = 0;

  std::array<NotamLabelCluster, MAX_CLUSTERS> clusters;
  std::size_t n_clusters = 0;

public:
  explicit AirspaceLabelPainter(const AirspaceLook &_look) noexcept
    :look(_look) {}

  void SetAirspaces(const Airspaces *_airspaces) noexcept {
    airspaces = _airspaces;
    ClearMemory();
  }

  /**
   * Draws the labels of the frame.  @p ordering flags the classes whose
   * labels go first.
   */
  void Draw(Canvas &canvas, const WindowProjection &projection,
            Predicate visible,
            const std::array<bool, AIRSPACECLASSCOUNT> &ordering,
            bool airspace_labels, bool notam_labels, LabelBlock &block);

  /** Draws one altitude box; its kind when it was placed. */
  std::optional<std::uint8_t>
  DrawLabel(Canvas &canvas, PixelPoint p, const PixelRect &screen,
            const AirspaceLabelList::Label &label, LabelBlock &block,
            std::optional<AirspaceLabelCandidate> remembered);

  void ClearMemory() noexcept { memory_count = 0; }

  /** For a frame without labels: nothing drawn, nothing remembered. */
  void Clear() noexcept {
    labels.Clear();
    n_clusters = 0;
    ClearMemory();
  }

  [[gnu::pure]] std::optional<AirspaceLabelCandidate>
  FindMemory(const AbstractAirspace *airspace) const noexcept;

  std::size_t GetMemorySize() const noexcept { return memory_count; }

  /** The clusters of the last frame (tests). */
  std::size_t GetClusterCount() const noexcept { return n_clusters; }
  const NotamLabelCluster &GetCluster(std::size_t i) const noexcept {
    return clusters[i];
  }

  const AirspaceLabelList &GetLabels() const noexcept { return labels; }

private:
  void CollectLabels(const WindowProjection &projection, Predicate visible);
  void DrawAirspaceLabels(Canvas &canvas, const WindowProjection &projection,
                          LabelBlock &block);
  void CollectNotams(const WindowProjection &projection, Predicate visible);
  void AddNotam(PixelPoint p, std::string_view name) noexcept;
  void DrawClusters(Canvas &canvas, const PixelRect &screen,
                    LabelBlock &block) noexcept;
};
