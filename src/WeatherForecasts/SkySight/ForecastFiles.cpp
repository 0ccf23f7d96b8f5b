#include "ForecastFiles.hpp"
#include "Errors.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/GunzipReader.hpp"
#include "Foundation/IO/Reader.hpp"
#include "Foundation/Time/BrokenDate.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using std::string_view_literals::operator""sv;

bool
HasAnySuffix(Path path, std::initializer_list<const char *> suffixes) noexcept
{
  return std::any_of(suffixes.begin(), suffixes.end(), [path](const char *s){
    return path.EndsWithIgnoreCase(s);
  });
}

static std::optional<std::string_view>
RemoveFirstSuffix(std::string_view name,
                  std::initializer_list<std::string_view> suffixes) noexcept
{
  for (std::string_view s : suffixes)
    if (name.ends_with(s))
      return name.substr(0, name.size() - s.size());
  return std::nullopt;
}

std::optional<std::string_view>
StripCacheSuffix(std::string_view name) noexcept
{
  if (name.ends_with(".v2.tif"sv))
    return name.substr(0, name.size() - 7);

  if (name.ends_with(".min"sv))
    return RemoveFirstSuffix(name.substr(0, name.size() - 4),
                             {".nc"sv, ".tif"sv, ".tiff"sv, ".png"sv});

  return RemoveFirstSuffix(name, {".zip"sv, ".nc"sv, ".jpg"sv, ".tif"sv,
                                  ".tiff"sv, ".png"sv, ".jpeg"sv});
}

static bool
ParseDigits(std::string_view s, unsigned &value) noexcept
{
  value = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9')
      return false;
    value = value * 10 + unsigned(ch - '0');
  }
  return true;
}

std::int64_t
ParseForecastTime(std::string_view text) noexcept
{
  if (text.size() != 15 || text[4] != '-' || text[7] != '-' ||
      text[10] != '-')
    return 0;

  unsigned year, month, day, hour, minute;
  if (!ParseDigits(text.substr(0, 4), year) ||
      !ParseDigits(text.substr(5, 2), month) ||
      !ParseDigits(text.substr(8, 2), day) ||
      !ParseDigits(text.substr(11, 2), hour) ||
      !ParseDigits(text.substr(13, 2), minute))
    return 0;

  if (!BrokenDate(year, month, day).IsPlausible() || hour >= 24 ||
      minute >= 60)
    return 0;

  return std::chrono::duration_cast<std::chrono::seconds>(
    BrokenDateTime(year, month, day, hour, minute, 0).ToUnixTime()
      .time_since_epoch()).count();
}

std::string
ForecastFilePrefix(std::string_view region, std::string_view layer)
{
  std::string s;
  s.reserve(region.size() + layer.size() + 2);
  s.append(region);
  s.push_back('-');
  s.append(layer);
  s.push_back('-');
  return s;
}

std::int64_t
ForecastTimeFromFileName(std::string_view name,
                         std::string_view prefix) noexcept
{
  if (!name.starts_with(prefix))
    return 0;

  const auto stripped = StripCacheSuffix(name);
  if (!stripped || stripped->size() < prefix.size())
    return 0;

  return ParseForecastTime(stripped->substr(prefix.size()));
}

static bool
StartsWithBytes(std::span<const std::byte> data,
                std::initializer_list<unsigned char> magic) noexcept
{
  if (data.size() < magic.size())
    return false;
  return std::equal(magic.begin(), magic.end(), data.begin(),
                    [](unsigned char a, std::byte b){
                      return std::byte{a} == b;
                    });
}

ForecastPayload
SniffForecastPayload(Path path) noexcept
{
  std::array<std::byte, 16> buffer;
  std::size_t n = 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    while (n < buffer.size()) {
      const ssize_t r = read(fd, buffer.data() + n, buffer.size() - n);
      if (r <= 0)
        break;
      n += std::size_t(r);
    }
    close(fd);
  }

  const std::span<const std::byte> head{buffer.data(), n};
  if (StartsWithBytes(head, {0x50, 0x4B, 0x03, 0x04}) ||
      StartsWithBytes(head, {0x50, 0x4B, 0x05, 0x06}) ||
      StartsWithBytes(head, {0x50, 0x4B, 0x07, 0x08}))
    return ForecastPayload::ZIP;
  if (StartsWithBytes(head, {0x1F, 0x8B}))
    return ForecastPayload::GZIP;
  if (StartsWithBytes(head, {0x43, 0x44, 0x46, 0x01}) ||
      StartsWithBytes(head, {0x43, 0x44, 0x46, 0x02}) ||
      StartsWithBytes(head, {0x89, 0x48, 0x44, 0x46, 0x0D, 0x0A, 0x1A, 0x0A}))
    return ForecastPayload::NETCDF;
  if (StartsWithBytes(head, {0x49, 0x49, 0x2A, 0x00}) ||
      StartsWithBytes(head, {0x4D, 0x4D, 0x00, 0x2A}) ||
      StartsWithBytes(head, {0x49, 0x49, 0x2B, 0x00}) ||
      StartsWithBytes(head, {0x4D, 0x4D, 0x00, 0x2B}))
    return ForecastPayload::TIFF;
  if (StartsWithBytes(head, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}))
    return ForecastPayload::PNG;
  if (StartsWithBytes(head, {0xFF, 0xD8, 0xFF}))
    return ForecastPayload::JPEG;

  if (path.EndsWithIgnoreCase(".zip"))
    return ForecastPayload::ZIP;
  if (path.EndsWithIgnoreCase(".min"))
    return ForecastPayload::GZIP;
  if (path.EndsWithIgnoreCase(".nc"))
    return ForecastPayload::NETCDF;
  if (HasAnySuffix(path, {".tif", ".tiff"}))
    return ForecastPayload::TIFF;
  if (path.EndsWithIgnoreCase(".png"))
    return ForecastPayload::PNG;
  if (HasAnySuffix(path, {".jpg", ".jpeg"}))
    return ForecastPayload::JPEG;
  return ForecastPayload::NONE;
}

bool
StripMinSuffix(std::string &path) noexcept
{
  if (!std::string_view{path}.ends_with(".min"sv))
    return false;
  path.resize(path.size() - 4);
  return true;
}

AllocatedPath
GunzippedName(Path path)
{
  std::string s{path.ToStringView()};
  StripMinSuffix(s);
  if (Path{s.c_str()}.GetSuffix() == nullptr)
    s += ".nc";
  return AllocatedPath::FromUTF8(s);
}

AllocatedPath
ReuseIfFresh(Path target, Path source)
{
  if (!File::IsRegular(target))
    return nullptr;

  if (source != nullptr &&
      File::GetLastModification(source) > File::GetLastModification(target))
    return nullptr;

  if (File::GetSize(target) > SkySightLimits::MAX_EXPANDED)
    throw SkySight::ResourceLimitError{"Expanded SkySight forecast exceeds its size limit"};

  return AllocatedPath{target};
}

void
CopyWithLimit(Reader &reader, Path path, const CancelCheck &check_cancel)
{
  if (reader.GetSize() > SkySightLimits::MAX_EXPANDED)
    throw SkySight::ResourceLimitError{"Expanded SkySight forecast exceeds its size limit"};

  FileOutputStream out{path, FileOutputStream::Mode::CreateViaTemporary};
  std::uint64_t budget = SkySightLimits::MAX_EXPANDED;
  std::vector<std::byte> chunk(SkySightLimits::COPY_CHUNK);
  while (true) {
    if (check_cancel)
      check_cancel();

    const std::size_t n = reader.Read(chunk);
    if (n == 0)
      break;
    if (n > budget)
      throw SkySight::ResourceLimitError{"Expanded SkySight forecast exceeds its size limit"};

    out.Write({chunk.data(), n});
    budget -= n;
  }

  out.Commit();
}

AllocatedPath
GunzipForecast(Path path, const CancelCheck &check_cancel)
{
  auto target = GunzippedName(path);
  if (auto fresh = ReuseIfFresh(target, path))
    return fresh;

  FileReader file{path};
  GunzipReader gunzip{file};
  CopyWithLimit(gunzip, target, check_cancel);
  return target;
}

void
DeleteIfExists(Path path) noexcept
{
  if (File::IsRegular(path))
    File::Delete(path);
}

static constexpr const char *DERIVED_IMAGE_SUFFIXES[] = {
  ".v2.tif", ".tif", ".tiff", ".png", ".jpg", ".jpeg",
};

void
DeleteDerivedFiles(Path path, bool with_inflated) noexcept
try {
  if (with_inflated)
    for (const char *s : {".min", ".nc"})
      DeleteIfExists(path.WithSuffix(s));

  for (const char *s : DERIVED_IMAGE_SUFFIXES)
    DeleteIfExists(path.WithSuffix(s));
} catch (...) {
  /* out of memory for a name: nothing deleted */
}

void
DeleteDownloadedForecast(Path path) noexcept
try {
  File::Delete(path);

  if (path.EndsWithIgnoreCase(".zip")) {
    DeleteDerivedFiles(path, true);
  } else if (path.EndsWithIgnoreCase(".min")) {
    const auto inflated = GunzippedName(path);
    File::Delete(inflated);
    DeleteDerivedFiles(inflated, false);
    DeleteDerivedFiles(path, false);
  } else
    DeleteDerivedFiles(path, false);
} catch (...) {
}

AllocatedPath
FindDecodedImage(Path path)
{
  if (HasAnySuffix(path, {".tif", ".tiff", ".png", ".jpg", ".jpeg"}) &&
      File::IsRegular(path))
    return AllocatedPath{path};

  for (const char *s : {".png", ".jpg", ".jpeg", ".tiff"}) {
    auto sibling = path.WithSuffix(s);
    if (File::IsRegular(sibling))
      return sibling;
  }

  if (auto tif = FindDecodedGeoTiff(path))
    return tif;

  if (path.EndsWithIgnoreCase(".min"))
    if (auto tif = FindDecodedGeoTiff(GunzippedName(path)))
      return tif;

  return nullptr;
}

AllocatedPath
FindDecodedGeoTiff(Path path)
{
  auto tif = path.WithSuffix(".v2.tif");
  if (File::IsRegular(tif))
    return tif;
  return nullptr;
}

void
OlderThanFileVisitor::Visit(Path path, Path) 
{
  if (File::GetLastModification(path) < cutoff)
    File::Delete(path);
}

/** Whether @p s ends with "-{digits}-{digits}-{digits}". */
static bool
EndsWithThreeNumbers(std::string_view s) noexcept
{
  for (int i = 0; i < 3; ++i) {
    const auto dash = s.rfind('-');
    if (dash == s.npos || dash + 1 == s.size())
      return false;
    unsigned dummy;
    if (s.size() - dash - 1 > 9 || !ParseDigits(s.substr(dash + 1), dummy))
      return false;
    s = s.substr(0, dash);
  }
  return true;
}

void
OlderThanForecastTimeVisitor::Visit(Path path, Path filename)
{
  const std::string_view name = filename.ToStringView();
  const auto stripped = StripCacheSuffix(name);

  if (stripped && stripped->size() > 15 &&
      (*stripped)[stripped->size() - 16] == '-') {
    const std::string_view before = stripped->substr(0, stripped->size() - 16);
    const bool live_tile = name.ends_with(".jpg"sv) &&
      EndsWithThreeNumbers(before);
    if (!live_tile) {
      const auto t = ParseForecastTime(stripped->substr(stripped->size() - 15));
      if (t > 0) {
        if (t < forecast_cutoff)
          File::Delete(path);
        return;
      }
    }
  }

  if (File::GetLastModification(path) < file_cutoff)
    File::Delete(path);
}

void
VisitForecastImages(Path directory, File::Visitor &visitor)
{
  for (const char *pattern : {"*.v2.tif", "*.png", "*.jpg", "*.jpeg"})
    Directory::VisitFiles(directory, pattern, visitor);
}
