#pragma once

#include "MovingMap/MapOverlay.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct PixelPoint;

namespace XCThermGeoJSON {

/** Points in radians. */
using Ring = std::vector<GeoPoint>;

/** The first ring is the outer boundary, the others are holes. */
using Polygon = std::vector<Ring>;

/** Vertical wind between two values, m/s; ±100 and beyond are open
    ends. */
struct WindBand {
  double lower = 0, upper = 0;
  std::vector<Polygon> polygons;
};

/** One parsed slice. */
struct Data {
  std::vector<WindBand> bands;
  /** the layer label of the run that fetched it */
  std::string description;
  /** around the outer rings of all bands */
  GeoBounds bounds = GeoBounds::Invalid();

  bool empty() const noexcept {
    return bands.empty();
  }
};

/**
 * Parses a slice text of one feature per line.  Lines that are not a
 * usable feature are skipped; with @p drop_weak, bands within
 * -0.2..0.2 m/s are dropped.  A text above SizeLimit::JSON gives
 * nothing (logged).
 */
Data
Parse(std::string_view text, bool drop_weak = true);

/** One line into @p band; false when it is not a usable feature. */
bool
ParseFeature(std::string_view line, WindBand &band);

/** Whether some band covers @p point; the band with the largest centre
    magnitude wins (the first on ties). */
bool
FindValueAt(const Data &data, GeoPoint point,
            double &lower, double &upper) noexcept;

/** Even-odd test in degrees; rings of fewer than three points contain
    nothing. */
[[gnu::pure]] bool
RingContains(const Ring &ring, GeoPoint point) noexcept;

struct BandStyle {
  unsigned char red, green, blue;
  /** 60..150 */
  unsigned char alpha;
};

/** Colour by the sum of the two values, opacity by the centre's
    magnitude (stronger bands are more transparent). */
[[gnu::const]] BandStyle
GetBandStyle(double lower, double upper) noexcept;

/** "+2.0 m/s" for the band's value, "0.0 m/s" without a band. */
std::string
FormatValue(bool found, double lower, double upper);

} // namespace XCThermGeoJSON

/**
 * The wind bands of one slice on the moving map, translucent and
 * colour-coded.  The lock guards the data because the page overlay
 * logic may exchange it between frames.
 */
class XCThermGeoJSONOverlay final : public MapOverlay {
  mutable std::mutex mutex;
  XCThermGeoJSON::Data data;
  std::string label = "XC Therm";
  std::string parameter;
  unsigned hour = 0;

  /* reused across polygons and frames */
  std::vector<PixelPoint> points;

public:
  XCThermGeoJSONOverlay() noexcept;
  ~XCThermGeoJSONOverlay() noexcept override;

  void SetData(XCThermGeoJSON::Data &&_data, std::string_view _label,
               std::string_view _parameter, unsigned _hour);

  /** Moves everything out; the overlay is left empty with hour 0. */
  void TakeData(XCThermGeoJSON::Data &_data, std::string &_label,
                std::string &_parameter, unsigned &_hour);

  /** Has bands, shows @p _hour, and @p _parameter (non-empty). */
  bool Shows(std::string_view _parameter, unsigned _hour) const noexcept;

  const char *GetLabel() const noexcept override;
  bool IsInside(GeoPoint p) const noexcept override;
  bool GetInfoAt(GeoPoint p, char *buffer,
                 std::size_t size) const noexcept override;
  void Draw(Canvas &canvas, const WindowProjection &projection) override;
};
