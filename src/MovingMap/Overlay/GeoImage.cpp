#include "MovingMap/Overlay/GeoImage.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Image/LoadTIFF.hpp"
#include "Foundation/OS/FileUtil.hpp"

#include <geo_normalize.h>
#include <geotiff.h>
#include <geovalues.h>
#include <xtiffio.h>
#include <tiffio.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <stdexcept>
#include <string>

std::optional<WebMapTileName>
ParseWebMapTileName(std::string_view name) noexcept
{
  if (name.starts_with("satellite-"))
    name.remove_prefix(10);
  else if (name.starts_with("rain-"))
    name.remove_prefix(5);

  std::uint32_t parts[3];
  for (unsigned i = 0; i < 3; ++i) {
    const auto dash = i < 2 ? name.find('-') : std::string_view::npos;
    if (i < 2 && dash == std::string_view::npos)
      return std::nullopt;
    const std::string_view part = name.substr(0, dash);
    if (part.empty() ||
        part.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    const auto r = std::from_chars(part.data(), part.data() + part.size(),
                                   parts[i]);
    if (r.ec != std::errc{} || r.ptr != part.data() + part.size())
      return std::nullopt;
    name = dash == std::string_view::npos
      ? std::string_view{} : name.substr(dash + 1);
  }

  const std::uint32_t z = parts[0], x = parts[1], y = parts[2];
  if (z < 1 || z > 20 || std::max(x, y) >= TileCountAtZoom(z))
    return std::nullopt;
  return WebMapTileName{z, x, y};
}

namespace {

struct GtifFree {
  void operator()(GTIF *g) const noexcept { GTIFFree(g); }
};

struct DefnFree {
  void operator()(GTIFDefn *d) const noexcept { GTIFFreeDefn(d); }
};

GeoPoint
CornerToGeo(GTIF *gtif, const GTIFDefn &defn, double x, double y) noexcept
{
  if (!GTIFImageToPCS(gtif, &x, &y))
    return GeoPoint::Invalid();
  if (defn.Model != ModelTypeGeographic &&
      !GTIFProj4ToLatLong(const_cast<GTIFDefn *>(&defn), 1, &x, &y))
    return GeoPoint::Invalid();
  return GeoPoint::FromDegrees(x, y);
}

} // namespace

GeoImage
LoadGeoTiff(Path path)
{
  /* the GeoTIFF tags must be known before the file is opened */
  XTIFFInitialize();

  TiffHandle tiff = OpenTiff(path);

  GeoQuadrilateral corners;
  {
    std::unique_ptr<GTIF, GtifFree> gtif{GTIFNew(tiff.get())};
    int size;
    tagtype_t type;
    if (gtif == nullptr ||
        GTIFKeyInfo(gtif.get(), GTModelTypeGeoKey, &size, &type) == 0)
      throw std::runtime_error("Not a GeoTIFF file");

    std::unique_ptr<GTIFDefn, DefnFree> defn{GTIFAllocDefn()};
    if (defn == nullptr || !GTIFGetDefn(gtif.get(), defn.get()))
      throw std::runtime_error("Failed to parse GeoTIFF metadata");

    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);

    GTIF *g = gtif.get();
    corners.top_left = CornerToGeo(g, *defn, 0, 0);
    corners.top_right = CornerToGeo(g, *defn, width, 0);
    corners.bottom_left = CornerToGeo(g, *defn, 0, height);
    corners.bottom_right = CornerToGeo(g, *defn, width, height);

    for (const GeoPoint &p : {corners.top_left, corners.top_right,
                              corners.bottom_left, corners.bottom_right})
      if (!p.Check())
        throw std::runtime_error("Invalid GeoTIFF bounds");
  }

  return {LoadTiffImage(tiff.get()), corners};
}

GeoQuadrilateral
LoadGeoImage(Path path, Bitmap &bitmap)
{
  if (!File::IsRegular(path))
    throw std::runtime_error("Geo image file not found");

  if (path.EndsWithIgnoreCase(".tif") || path.EndsWithIgnoreCase(".tiff")) {
    if (File::GetSize(path) < 100) {
      const GeoPoint zero(Angle::Zero(), Angle::Zero());
      return {zero, zero, zero, zero};
    }

    GeoImage geo = LoadGeoTiff(path);
    if (!bitmap.Load(geo.image))
      throw std::runtime_error("Failed to use geo image file");
    return geo.corners;
  }

  if (!path.EndsWithIgnoreCase(".jpg") && !path.EndsWithIgnoreCase(".jpeg") &&
      !path.EndsWithIgnoreCase(".jfif") && !path.EndsWithIgnoreCase(".png"))
    throw std::runtime_error("Unsupported geo image file");

  if (!bitmap.LoadFile(path))
    throw std::runtime_error("Failed to use geo image file");

  const Path base = path.GetBase();
  if (base.IsNull())
    throw std::runtime_error("Unsupported geo image file");
  std::string_view name = base.c_str();
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos)
    name = name.substr(0, dot);

  const auto tile = ParseWebMapTileName(name);
  if (!tile)
    throw std::runtime_error("Unsupported geo image file");
  return TileToGeoQuadrilateral(tile->zoom, tile->x, tile->y);
}
