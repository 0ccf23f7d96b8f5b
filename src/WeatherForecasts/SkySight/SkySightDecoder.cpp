#include "SkySightDecoder.hpp"
#include "Errors.hpp"
#include "ForecastFiles.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/IO/ZipReader.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <netcdf.h>
#include <tiffio.h>
#include <geotiff.h>
#include <geokeys.h>
#include <geovalues.h>
#include <xtiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

using std::string_view_literals::operator""sv;

SkySightDecodeRequest
MakeDecodeRequest(Path path)
{
  SkySightDecodeRequest r;
  r.kind = SkySightDecodeRequest::DownloadedFile;
  r.input = AllocatedPath{path};
  return r;
}

namespace {

/**
 * The suffix for a file unpacked from the entry @p name: taken from its
 * base name, 1 to 8 letters and digits; anything else is ".payload" (the
 * name comes from the download and must stay a plain name).
 */
std::string
EntrySuffix(std::string_view name)
{
  if (const auto slash = name.rfind('/'); slash != name.npos)
    name = name.substr(slash + 1);

  const auto dot = name.rfind('.');
  if (dot == name.npos || dot == 0)
    return ".payload";

  const std::string_view suffix = name.substr(dot + 1);
  if (suffix.empty() || suffix.size() > 8)
    return ".payload";
  for (char ch : suffix)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
          (ch >= '0' && ch <= '9')))
      return ".payload";

  /* appended, not "." + …: GCC 12 at -O3 reports a false overlap there */
  std::string result{"."};
  result += suffix;
  return result;
}

constexpr std::string_view PREFERRED_ENTRY_SUFFIXES[] = {
  ".nc"sv, ".nc.min"sv, ".tif"sv, ".tiff"sv, ".tif.min"sv, ".tiff.min"sv,
  ".png"sv, ".png.min"sv, ".jpg"sv, ".jpeg"sv,
};

bool
IsPreferredEntry(std::string_view name) noexcept
{
  for (auto s : PREFERRED_ENTRY_SUFFIXES)
    if (name.ends_with(s))
      return true;
  return false;
}

AllocatedPath
UnpackZip(Path archive_path, const DecodeCancelCheck &check_cancel)
{
  ZipArchive archive{archive_path};

  std::string first_file, chosen;
  unsigned count = 0;
  while (true) {
    check_cancel();
    std::string name = archive.NextName();
    if (name.empty())
      break;

    if (++count > SkySightLimits::MAX_ZIP_ENTRIES)
      throw SkySight::ResourceLimitError{"SkySight forecast archive contains too many entries"};

    if (name.ends_with('/'))
      continue;

    if (first_file.empty())
      first_file = name;
    if (IsPreferredEntry(name)) {
      chosen = std::move(name);
      break;
    }
  }

  if (chosen.empty())
    chosen = std::move(first_file);
  if (chosen.empty())
    throw std::runtime_error("SkySight forecast archive is empty");

  auto target = archive_path.WithSuffix(EntrySuffix(chosen).c_str());

  /* an older target is stale: a newer archive for the same forecast
     time must be unpacked again */
  if (auto fresh = ReuseIfFresh(target, archive_path))
    return fresh;

  ZipReader reader{archive, chosen.c_str()};
  CopyWithLimit(reader, target, check_cancel);
  return target;
}

const char *
TrueSuffix(ForecastPayload type) noexcept
{
  switch (type) {
  case ForecastPayload::NETCDF: return ".nc";
  case ForecastPayload::TIFF: return ".tif";
  case ForecastPayload::PNG: return ".png";
  case ForecastPayload::JPEG: return ".jpg";
  default: return nullptr;
  }
}

AllocatedPath
NormaliseSuffix(AllocatedPath payload, ForecastPayload type)
{
  const char *suffix = TrueSuffix(type);

  std::string s{payload.ToStringView()};
  AllocatedPath normalised;
  if (StripMinSuffix(s) && Path{s.c_str()}.EndsWithIgnoreCase(suffix))
    normalised = AllocatedPath::FromUTF8(s);
  else
    normalised = Path{s.c_str()}.WithSuffix(suffix);

  if (normalised == Path(payload))
    return payload;

  if (!File::Replace(payload, normalised))
    throw std::runtime_error("Failed to normalise SkySight forecast payload suffix");
  return normalised;
}

} // namespace

SkySightDecodeRequest
PlanForecastDecode(Path input, const DecodeCancelCheck &check_cancel)
{
  if (File::GetSize(input) > SkySightLimits::MAX_DOWNLOAD)
    throw SkySight::ResourceLimitError{"SkySight forecast exceeds its size limit"};
  check_cancel();

  AllocatedPath payload{input};
  auto type = SniffForecastPayload(payload);

  if (type == ForecastPayload::ZIP) {
    payload = UnpackZip(payload, check_cancel);
    type = SniffForecastPayload(payload);
  }

  if (type == ForecastPayload::GZIP) {
    payload = GunzipForecast(payload, check_cancel);
    type = SniffForecastPayload(payload);
  }

  if (TrueSuffix(type) != nullptr)
    payload = NormaliseSuffix(std::move(payload), type);

  AllocatedPath downloaded;
  if (!(payload == input))
    downloaded = AllocatedPath{input};
  check_cancel();

  SkySightDecodeRequest plan;
  switch (type) {
  case ForecastPayload::NETCDF: {
    auto output = payload.WithSuffix(".v2.tif");
    DeleteIfExists(payload.WithSuffix(".tif"));

    if (File::IsRegular(output) &&
        File::GetLastModification(output) >= File::GetLastModification(payload)) {
      File::Delete(payload);
      if (downloaded)
        File::Delete(downloaded);
      plan.kind = SkySightDecodeRequest::ReadyFile;
      plan.output = std::move(output);
      return plan;
    }

    plan.kind = SkySightDecodeRequest::NetCdfToGeoTiff;
    plan.input = payload.Clone();
    plan.output = std::move(output);
    plan.cleanup1 = std::move(payload);
    plan.cleanup2 = std::move(downloaded);
    return plan;
  }

  case ForecastPayload::TIFF:
  case ForecastPayload::PNG:
  case ForecastPayload::JPEG:
    plan.kind = SkySightDecodeRequest::ReadyFile;
    plan.output = std::move(payload);
    return plan;

  default:
    throw std::runtime_error("Unsupported SkySight forecast payload");
  }
}

namespace {

[[noreturn]] void
ThrowNetCdf(const char *step, int status)
{
  throw std::runtime_error(fmt::format("SkySight NetCDF {}: {}", step,
                                       nc_strerror(status)));
}

void
CheckNetCdf(int status, const char *step)
{
  if (status != NC_NOERR)
    ThrowNetCdf(step, status);
}

/**
 * The counts of a classic (CDF-1, -2, -5) header against the bytes the
 * file has left: the library allocates what a count says before it reads
 * the items, so a small file could make it allocate gigabytes.  Other
 * formats, and a header longer than what is read here, pass unchecked.
 */
class ClassicHeaderCheck {
  struct Unchecked {};

  std::vector<unsigned char> data;
  std::uint64_t file_size = 0, position = 4;
  bool wide_counts = false, wide_offsets = false;

public:
  explicit ClassicHeaderCheck(Path path) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
      return;
    data.resize(4u << 20);
    data.resize(std::fread(data.data(), 1, data.size(), file));
    if (std::fseek(file, 0, SEEK_END) == 0)
      file_size = std::uint64_t(std::max(std::ftell(file), 0L));
    std::fclose(file);
  }

  void Check() {
    if (data.size() < 4 || data[0] != 'C' || data[1] != 'D' || data[2] != 'F')
      return;
    if (data[3] != 1 && data[3] != 2 && data[3] != 5)
      Malformed();
    wide_counts = data[3] == 5;
    wide_offsets = data[3] != 1;

    try {
      Count();                         /* the number of records */
      List(0x0a, 8, [this]{ Name(); Count(); });
      List(0x0c, 12, [this]{ Attribute(); });
      List(0x0b, 28, [this]{
        Name();
        Skip(Count(), wide_counts ? 8 : 4);
        List(0x0c, 12, [this]{ Attribute(); });
        TypeSize();
        Count();                       /* vsize */
        Skip(1, wide_offsets ? 8 : 4); /* begin */
      });
    } catch (Unchecked) {
    }
  }

private:
  [[noreturn]] static void Malformed() {
    ThrowNetCdf("open", NC_ENOTNC);
  }

  std::uint64_t Remaining() const noexcept {
    return position < file_size ? file_size - position : 0;
  }

  std::uint64_t Read(unsigned size) {
    if (position + size > data.size()) {
      if (data.size() < file_size)
        throw Unchecked{};
      Malformed();
    }
    std::uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i)
      value = value << 8 | data[position + i];
    position += size;
    return value;
  }

  std::uint64_t Count() {
    return Read(wide_counts ? 8 : 4);
  }

  /** @p n items of @p size bytes each (padded to 4) must fit. */
  void Skip(std::uint64_t n, std::uint64_t size) {
    if (size != 0 && n > Remaining() / size)
      Malformed();
    position += (n * size + 3) & ~std::uint64_t(3);
  }

  void Name() {
    Skip(Count(), 1);
  }

  unsigned TypeSize() {
    static constexpr unsigned sizes[] = {0, 1, 1, 2, 4, 4, 8, 1, 2, 4, 8, 8};
    const auto type = Read(4);
    if (type >= std::size(sizes) || sizes[type] == 0)
      Malformed();
    return sizes[type];
  }

  void Attribute() {
    Name();
    const unsigned size = TypeSize();
    Skip(Count(), size);
  }

  template<typename F>
  void List(std::uint64_t tag, std::uint64_t min_item_size, F &&item) {
    const auto found = Read(4);
    const auto n = Count();
    if (found == 0 && n == 0)
      return;
    if (found != tag || n > Remaining() / min_item_size)
      Malformed();
    for (std::uint64_t i = 0; i < n; ++i)
      item();
  }
};

struct NetCdfFile {
  int id = -1;

  explicit NetCdfFile(Path path) {
    ClassicHeaderCheck{path}.Check();
    CheckNetCdf(nc_open(path.c_str(), NC_NOWRITE, &id), "open");
  }

  ~NetCdfFile() noexcept {
    nc_close(id);
  }

  NetCdfFile(const NetCdfFile &) = delete;
  NetCdfFile &operator=(const NetCdfFile &) = delete;
};

/** An optional attribute; absent is not an error. */
std::optional<double>
ReadOptionalAttribute(int ncid, int varid, const char *name)
{
  double value;
  const int status = nc_get_att_double(ncid, varid, name, &value);
  if (status == NC_ENOTATT)
    return std::nullopt;
  CheckNetCdf(status, "read data values");
  return value;
}

void
TiffHandler(const char *module, const char *fmt, va_list ap) noexcept
{
  char message[256];
  std::vsnprintf(message, sizeof(message), fmt, ap);
  if (module != nullptr)
    LogPrintf("%s: %s", module, message);
  else
    LogString(message);
}

void
InstallTiffHandlers() noexcept
{
  static std::once_flag once;
  std::call_once(once, []{
    TIFFSetErrorHandler(TiffHandler);
    TIFFSetWarningHandler(TiffHandler);
  });
}

struct TiffCloser {
  void operator()(TIFF *tif) const noexcept { XTIFFClose(tif); }
};

struct GtifFree {
  void operator()(GTIF *g) const noexcept { GTIFFree(g); }
};

} // namespace

void
ConvertNetCdfToGeoTiff(Path input, Path output, const char *variable,
                       const SkySight::Legend &legend,
                       const DecodeCancelCheck &check_cancel)
{
  if (legend.empty())
    throw std::runtime_error("SkySight legend is empty");
  for (const auto &[threshold, colour] : legend)
    if (!std::isfinite(std::fabs(threshold)))
      throw std::runtime_error("SkySight legend contains a non-finite threshold");
  check_cancel();

  const std::string tmp = std::string{output.ToStringView()} + ".tmp";
  File::Delete(tmp);

  NetCdfFile nc{input};
  check_cancel();

  int lat_dim, lon_dim;
  CheckNetCdf(nc_inq_dimid(nc.id, "lat", &lat_dim), "find lat dimension");
  CheckNetCdf(nc_inq_dimid(nc.id, "lon", &lon_dim), "find lon dimension");
  std::size_t nlat, nlon;
  CheckNetCdf(nc_inq_dimlen(nc.id, lat_dim, &nlat), "read lat dimension");
  CheckNetCdf(nc_inq_dimlen(nc.id, lon_dim, &nlon), "read lon dimension");

  if (nlat < 2 || nlat > 8192 || nlon < 2 || nlon > 8192 ||
      nlat > 0x800000 / nlon)
    throw SkySight::ResourceLimitError{"SkySight NetCDF grid exceeds its size limit"};

  int lat_var, lon_var;
  CheckNetCdf(nc_inq_varid(nc.id, "lat", &lat_var), "find lat variable");
  CheckNetCdf(nc_inq_varid(nc.id, "lon", &lon_var), "find lon variable");

  auto check_coordinate = [&](int var, const char *name, int grid_dim,
                              std::size_t length){
    int ndims;
    CheckNetCdf(nc_inq_varndims(nc.id, var, &ndims), "inspect data dimensions");
    if (ndims != 1)
      throw std::runtime_error(fmt::format("SkySight NetCDF {} variable is not one-dimensional", name));
    int dim;
    CheckNetCdf(nc_inq_vardimid(nc.id, var, &dim), "inspect data dimensions");
    std::size_t len;
    CheckNetCdf(nc_inq_dimlen(nc.id, dim, &len), "inspect data dimensions");
    if (dim != grid_dim || len != length)
      throw std::runtime_error(fmt::format("SkySight NetCDF {} dimension does not match its grid", name));
  };
  check_coordinate(lat_var, "lat", lat_dim, nlat);
  check_coordinate(lon_var, "lon", lon_dim, nlon);

  std::vector<double> lats(nlat), lons(nlon);
  CheckNetCdf(nc_get_var_double(nc.id, lat_var, lats.data()), "read lat values");
  CheckNetCdf(nc_get_var_double(nc.id, lon_var, lons.data()), "read lon values");
  check_cancel();

  for (const auto &list : {&lats, &lons})
    for (double v : *list)
      if (!std::isfinite(v))
        throw std::runtime_error("SkySight NetCDF coordinates are not finite");

  const double lat0 = lats.front(), latN = lats.back();
  const double lon0 = lons.front(), lonN = lons.back();
  const double dlat = std::fabs(latN - lat0) / double(nlat - 1);
  const double dlon = std::fabs(lonN - lon0) / double(nlon - 1);
  const double north = std::max(lat0, latN) + dlat / 2;
  const double west = std::min(lon0, lonN) - dlon / 2;
  if (!std::isfinite(dlat) || !std::isfinite(dlon) || dlat <= 0 || dlon <= 0 ||
      !std::isfinite(north) || !std::isfinite(west))
    throw std::runtime_error("SkySight NetCDF coordinates are invalid");

  int data_var;
  CheckNetCdf(nc_inq_varid(nc.id, variable, &data_var), "find data variable");
  int ndims;
  CheckNetCdf(nc_inq_varndims(nc.id, data_var, &ndims), "inspect data dimensions");
  if (ndims != 2)
    throw std::runtime_error("SkySight NetCDF data variable is not two-dimensional");
  int dims[2];
  CheckNetCdf(nc_inq_vardimid(nc.id, data_var, dims), "inspect data dimensions");
  if (dims[0] != lat_dim || dims[1] != lon_dim)
    throw std::runtime_error("SkySight NetCDF data dimensions do not match the grid");

  std::vector<double> values(nlat * nlon);
  CheckNetCdf(nc_get_var_double(nc.id, data_var, values.data()), "read data values");
  check_cancel();

  const auto fill = ReadOptionalAttribute(nc.id, data_var, "_FillValue");
  const double offset = ReadOptionalAttribute(nc.id, data_var, "add_offset").value_or(0);
  const double scale = ReadOptionalAttribute(nc.id, data_var, "scale_factor").value_or(1);
  if (!std::isfinite(offset) || !std::isfinite(scale))
    throw std::runtime_error("SkySight NetCDF scaling is not finite");

  InstallTiffHandlers();
  {
    std::unique_ptr<TIFF, TiffCloser> tif{XTIFFOpen(tmp.c_str(), "w")};
    if (!tif)
      throw std::runtime_error("SkySight GeoTIFF open failed");

    std::unique_ptr<GTIF, GtifFree> gtif{GTIFNew(tif.get())};
    if (!gtif)
      throw std::runtime_error("SkySight GeoTIFF metadata init failed");

    TIFF *t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(nlon));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(nlat));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (TIFFIsCODECConfigured(COMPRESSION_ADOBE_DEFLATE)) {
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
      TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    } else {
      LogString("SkySight: libtiff without DEFLATE, writing the overlay uncompressed");
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    }
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    const std::uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    double tiepoint[6] = {0, 0, 0, west, north, 0};
    TIFFSetField(t, TIFFTAG_GEOTIEPOINTS, 6, tiepoint);
    double pixel_scale[3] = {dlon, dlat, 0};
    TIFFSetField(t, TIFFTAG_GEOPIXELSCALE, 3, pixel_scale);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));

    GTIFKeySet(gtif.get(), GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeGeographic);
    GTIFKeySet(gtif.get(), GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
    GTIFKeySet(gtif.get(), GeographicTypeGeoKey, TYPE_SHORT, 1, GCS_WGS_84);
    GTIFKeySet(gtif.get(), GTCitationGeoKey, TYPE_ASCII, 0, "Generated by Zeplor");
    GTIFKeySet(gtif.get(), GeogLinearUnitsGeoKey, TYPE_SHORT, 1, Linear_Meter);
    GTIFKeySet(gtif.get(), GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);

    constexpr double FLOAT_MAX = std::numeric_limits<float>::max();
    const bool ascending = lat0 < latN;
    const bool reversed_lon = lonN <= lon0;

    std::vector<std::uint8_t> row(nlon * 4);
    for (std::size_t r = 0; r < nlat; ++r) {
      check_cancel();
      std::fill(row.begin(), row.end(), 0);
      const std::size_t src_row = ascending ? nlat - 1 - r : r;
      const double *src = values.data() + src_row * nlon;
      for (std::size_t c = 0; c < nlon; ++c) {
        const double v = src[reversed_lon ? nlon - 1 - c : c];
        if (!std::isfinite(v) || (fill && v == *fill))
          continue;
        const double s = v * scale + offset;
        if (!std::isfinite(std::fabs(s)) || std::fabs(s) > FLOAT_MAX)
          continue;
        const auto colour = LookupLegendColour(legend, float(s));
        if (!colour)
          continue;
        std::uint8_t *p = row.data() + c * 4;
        p[0] = colour->red;
        p[1] = colour->green;
        p[2] = colour->blue;
        p[3] = 255;
      }
      if (TIFFWriteScanline(t, row.data(), std::uint32_t(r), 0) < 0)
        throw std::runtime_error("SkySight GeoTIFF write failed");
    }

    if (!GTIFWriteKeys(gtif.get()) || !TIFFWriteDirectory(t))
      throw std::runtime_error("SkySight GeoTIFF finalization failed");
  }

  {
    std::unique_ptr<TIFF, TiffCloser> check{XTIFFOpen(tmp.c_str(), "r")};
    std::uint32_t width = 0, length = 0;
    if (!check ||
        !TIFFGetField(check.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(check.get(), TIFFTAG_IMAGELENGTH, &length) ||
        width != nlon || length != nlat)
      throw std::runtime_error("SkySight GeoTIFF validation failed");
  }

  if (!File::Replace(Path{tmp.c_str()}, output))
    throw std::runtime_error("SkySight GeoTIFF publication failed");
}

AllocatedPath
RunForecastDecode(const SkySightDecodeRequest &request, const char *variable,
                  const SkySight::Legend &legend,
                  const DecodeCancelCheck &check_cancel)
{
  check_cancel();

  SkySightDecodeRequest plan = request.kind == SkySightDecodeRequest::DownloadedFile
    ? PlanForecastDecode(request.input, check_cancel)
    : request.Clone();

  check_cancel();
  if (plan.kind == SkySightDecodeRequest::ReadyFile)
    return std::move(plan.output);

  ConvertNetCdfToGeoTiff(plan.input, plan.output, variable, legend,
                         check_cancel);
  if (plan.cleanup1)
    File::Delete(plan.cleanup1);
  if (plan.cleanup2)
    File::Delete(plan.cleanup2);
  return std::move(plan.output);
}

SkySightFileDecodeJob::SkySightFileDecodeJob() noexcept
  :StandbyThread("SkySightFileDecoder") {}

SkySightFileDecodeJob::~SkySightFileDecodeJob() noexcept
{
  Cancel();
}

void
SkySightFileDecodeJob::Start(SkySightDecodeRequest _request,
                             std::string _variable, SkySight::Legend _legend,
                             SuccessCallback _on_success,
                             ErrorCallback _on_error)
{
  notify.ClearNotification();

  std::unique_lock lock{mutex};
  WaitDone(lock);
  cancel = false;
  request = std::move(_request);
  variable = std::move(_variable);
  legend = std::move(_legend);
  result = nullptr;
  error = nullptr;
  on_success = std::move(_on_success);
  on_error = std::move(_on_error);
  state = RUNNING;
  Trigger();
}

void
SkySightFileDecodeJob::Cancel() noexcept
{
  cancel = true;
  notify.ClearNotification();
  StandbyThread::Stop();
  notify.ClearNotification();

  const std::lock_guard lock{mutex};
  result = nullptr;
  error = nullptr;
  on_success = nullptr;
  on_error = nullptr;
  state = IDLE;
}

SkySightFileDecodeJob::State
SkySightFileDecodeJob::GetState() noexcept
{
  const std::lock_guard lock{mutex};
  return state;
}

void
SkySightFileDecodeJob::ThrowIfCancelled() const
{
  if (cancel)
    throw std::runtime_error("SkySight forecast decode cancelled");
}

void
SkySightFileDecodeJob::Tick(std::unique_lock<std::mutex> &lock) noexcept
{
  state = RUNNING;
  SkySightDecodeRequest r;
  std::string v;
  SkySight::Legend l;
  std::exception_ptr e;
  AllocatedPath image;

  try {
    r = request.Clone();
    v = variable;
    l = legend;
  } catch (...) {
    e = std::current_exception();
  }

  lock.unlock();
  if (!e) {
    try {
      image = RunForecastDecode(r, v.c_str(), l, [this]{ ThrowIfCancelled(); });
    } catch (...) {
      e = std::current_exception();
    }
  }
  lock.lock();

  error = e;
  result = std::move(image);
  state = e ? FAILED : FINISHED;
  notify.SendNotification();
}

void
SkySightFileDecodeJob::OnNotification() noexcept
{
  SuccessCallback success;
  ErrorCallback failure;
  AllocatedPath image;
  std::exception_ptr e;
  {
    const std::lock_guard lock{mutex};
    success = std::move(on_success);
    failure = std::move(on_error);
    image = std::move(result);
    e = std::move(error);
    on_success = nullptr;
    on_error = nullptr;
    result = nullptr;
    error = nullptr;
    state = IDLE;
  }

  if (e) {
    if (failure)
      failure(e);
  } else if (success)
    success(image);
}
