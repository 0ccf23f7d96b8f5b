#include "Font.hpp"
#include "Bidi.hpp"
#include "FontFiles.hpp"
#include "FreeType.hpp"
#include "TextCache.hpp"
#include "TextClip.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/* the documented way of getting FreeType's error texts */
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
const struct {
  int code;
  const char *message;
} ft_errors[] =
#include FT_ERRORS_H

constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT;

/** 26.6 fixed point rounded up to whole pixels. */
constexpr int
Ceil64(FT_Pos v) noexcept
{
  return int(v >= 0 ? (v + 63) / 64 : -((-v) / 64));
}

/** 26.6 fixed point rounded down to whole pixels. */
constexpr int
Floor64(FT_Pos v) noexcept
{
  return int(v >= 0 ? v / 64 : -((-v + 63) / 64));
}

void
FreeFileData(void *object) noexcept
{
  auto *face = static_cast<FT_Face>(object);
  delete[] static_cast<FT_Byte *>(face->generic.data);
  face->generic.data = nullptr;
}

/** Larger files are refused as a safety bound. */
constexpr off_t kMaxFontFileSize = off_t(256) << 20;

struct FileDescriptorCloser {
  int fd;
  ~FileDescriptorCloser() noexcept {
    close(fd);
  }
};

/** Reads the whole file; the face takes the buffer over. */
std::unique_ptr<FT_Byte[]>
ReadFontFile(Path path, std::size_t &size)
{
  /* non-blocking: a FIFO with a font's name must not stall start-up */
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    throw std::runtime_error(fmt::format("Failed to open font {}", path));
  const FileDescriptorCloser closer{fd};

  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw std::runtime_error(fmt::format("Failed to size font {}", path));

  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0)
    throw std::runtime_error(fmt::format("Failed to seek font {}", path));
  if (end == 0 || end > kMaxFontFileSize)
    throw std::runtime_error(fmt::format("Failed to size font {}", path));

  if (lseek(fd, 0, SEEK_SET) != 0)
    throw std::runtime_error(fmt::format("Failed to rewind font {}", path));

  size = std::size_t(end);
  std::unique_ptr<FT_Byte[]> data{new FT_Byte[size]};
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, data.get() + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw std::runtime_error(fmt::format("Failed to read font {}", path));
    done += std::size_t(n);
  }

  return data;
}

/* The fallback files' bytes, read once and shared by every font's face
   of them; kept for the rest of the run. */
struct SharedFontFile {
  std::string path;
  std::unique_ptr<FT_Byte[]> data;
  std::size_t size = 0;
};

std::mutex shared_files_mutex;

/** Null when the file cannot be read. */
const SharedFontFile *
GetSharedFontFile(Path path) noexcept
{
  static std::list<SharedFontFile> files;
  const std::lock_guard lock{shared_files_mutex};
  for (const auto &f : files)
    if (f.path == path.ToStringView())
      return f.data != nullptr ? &f : nullptr;

  try {
    SharedFontFile &f = files.emplace_back();
    f.path = path.ToStringView();
    try {
      f.data = ReadFontFile(path, f.size);
    } catch (...) {
      return nullptr;
    }
    return &f;
  } catch (...) {
    return nullptr;
  }
}

} // namespace

const char *
GetFreeTypeErrorString(FT_Error error) noexcept
{
  for (const auto &e : ft_errors)
    if (e.message != nullptr && e.code == error)
      return e.message;
  return "unknown error";
}

void
Font::Load(const FontDescription &description)
{
  LoadFile(ChooseFontFile(GetFontFiles(), description), description.height);
}

void
Font::LoadFile(Path path, unsigned new_height)
{
  Destroy();

  if (path.empty())
    throw std::runtime_error("Invalid font path");

  std::size_t size;
  auto data = ReadFontFile(path, size);

  FT_Face new_face;
  const FT_Error error = FT_New_Memory_Face(GetFreeTypeLibrary(), data.get(),
                                            FT_Long(size), 0, &new_face);
  if (error != 0)
    throw std::runtime_error(fmt::format("Failed to load font {}: {}",
                                         path, GetFreeTypeErrorString(error)));

  /* the face owns the file's bytes from now on */
  new_face->generic.data = data.release();
  new_face->generic.finalizer = FreeFileData;

  const FT_Error size_error = FT_Set_Pixel_Sizes(new_face, 0, new_height);
  if (size_error != 0) {
    FT_Done_Face(new_face);
    throw std::runtime_error(fmt::format("Failed to initialise font {}: {}",
                                         path,
                                         GetFreeTypeErrorString(size_error)));
  }

  face = new_face;
  UpdateMetrics();
}

void
Font::OpenFallbacks() const noexcept
{
  fallbacks_opened = true;
  const auto files = GetFallbackFontFiles();
  unsigned n = 0;
  for (unsigned i = 0; i < files.size() && n < kMaxFallbacks; ++i) {
    const SharedFontFile *file = GetSharedFontFile(files[i]);
    if (file == nullptr)
      continue;

    FT_Face fallback;
    if (FT_New_Memory_Face(GetFreeTypeLibrary(), file->data.get(),
                           FT_Long(file->size), 0, &fallback) != 0)
      continue;
    /* the same em size as the face (the line height is larger) */
    if (FT_Set_Pixel_Sizes(fallback, 0, face->size->metrics.y_ppem) != 0) {
      FT_Done_Face(fallback);
      continue;
    }
    fallbacks[n++] = fallback;
  }
}

void
Font::CloseFallbacks() noexcept
{
  for (auto &fallback : fallbacks) {
    if (fallback != nullptr)
      FT_Done_Face(fallback);
    fallback = nullptr;
  }
  fallbacks_opened = false;
}

FT_Face
Font::FindGlyph(char32_t ch, unsigned &index) const noexcept
{
  if (face == nullptr)
    return nullptr;

  index = FT_Get_Char_Index(face, ch);
  if (index != 0)
    return face;

  /* spaces and controls are never looked for elsewhere */
  if (ch < 0x80)
    return nullptr;

  if (!fallbacks_opened)
    OpenFallbacks();
  for (FT_Face fallback : fallbacks) {
    if (fallback == nullptr)
      break;
    index = FT_Get_Char_Index(fallback, ch);
    if (index != 0)
      return fallback;
  }
  return nullptr;
}

void
Font::Resize(unsigned new_height)
{
  TextCache::Forget(*this);
  CloseFallbacks();

  const FT_Error error = FT_Set_Pixel_Sizes(face, 0, new_height);
  if (error != 0) {
    Destroy();
    throw std::runtime_error(fmt::format("Failed to initialise font: {}",
                                         GetFreeTypeErrorString(error)));
  }

  UpdateMetrics();
}

void
Font::UpdateMetrics() noexcept
{
  const FT_Fixed y_scale = face->size->metrics.y_scale;
  height = unsigned(std::max(Ceil64(FT_MulFix(face->height, y_scale)), 0));
  ascent_height =
    unsigned(std::max(Ceil64(FT_MulFix(face->ascender, y_scale)), 0));

  capital_height = 0;
  const FT_UInt m = FT_Get_Char_Index(face, 'M');
  if (m != 0 && FT_Load_Glyph(face, m, kLoadFlags) == 0)
    capital_height =
      unsigned(std::max(Ceil64(face->glyph->metrics.height), 0));
  if (capital_height == 0)
    capital_height = height;
}

void
Font::Destroy() noexcept
{
  /* a font created later at this address must not find our entries,
     nor this one after its next load (also sizes measured without a
     face) */
  TextCache::Forget(*this);

  CloseFallbacks();

  if (face == nullptr)
    return;

  FT_Done_Face(face);
  face = nullptr;
  height = ascent_height = capital_height = 0;
}

bool
Font::HasGlyph(char32_t ch) const noexcept
{
  unsigned index;
  return FindGlyph(ch, index) != nullptr;
}

namespace {

/**
 * Walks the glyphs of a text as measuring and rendering place them:
 * kerning, then the glyph at pen + bearing, then the advance.
 */
template<typename F>
void
ForEachGlyph(const Font &font, std::string_view text, F &&f) noexcept
{
  FT_Face previous_face = nullptr;
  FT_UInt previous = 0;
  int pen = 0;

  /* a line with Hebrew or Arabic is laid out in its visual order */
  std::u32string visual;
  if (HasRightToLeft(text)) {
    try {
      visual = VisualOrder(text);
    } catch (...) {
    }
  }
  std::size_t position = 0;
  auto next = [&]() noexcept {
    return visual.empty() ? NextCodePoint(text) : visual[position++];
  };
  auto more = [&]() noexcept {
    return visual.empty() ? !text.empty() : position < visual.size();
  };

  while (more()) {
    const char32_t ch = next();
    unsigned index;
    const FT_Face face = font.FindGlyph(ch, index);
    if (face == nullptr)
      continue;

    if (FT_Load_Glyph(face, index, kLoadFlags) != 0)
      continue;

    /* kerning pairs exist only within one face */
    if (face == previous_face && FT_HAS_KERNING(face) && previous != 0) {
      FT_Vector delta;
      if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT,
                         &delta) == 0)
        pen += Floor64(delta.x);
    }

    const FT_Glyph_Metrics &m = face->glyph->metrics;
    const int advance = Ceil64(m.horiAdvance);
    f(face->glyph, pen, Floor64(m.horiBearingX), Ceil64(m.width), advance);
    pen += advance;
    previous = index;
    previous_face = face;
  }
}

} // namespace

PixelSize
Font::TextSize(std::string_view text) const noexcept
{
  if (face == nullptr)
    return {0, 0};

  int ink = 0, last = 0;
  ForEachGlyph(*this, text, [&](FT_GlyphSlot, int pen, int bearing, int width,
                               int advance) {
    ink = std::max(ink, pen + width + 2 * bearing);
    last = pen + bearing + advance;
  });

  return {unsigned(std::max({ink, last, 0})), height};
}

namespace {

/** ORs the glyph's coverage into the buffer, clipped to it. */
void
BlitGlyph(const FT_Bitmap &bitmap, int x0, int y0, PixelSize size,
          uint8_t *buffer) noexcept
{
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    return;

  const int rows = int(bitmap.rows), columns = int(bitmap.width);
  const int pitch = bitmap.pitch;
  const unsigned abs_pitch = unsigned(pitch < 0 ? -pitch : pitch);

  const int first_row = std::max(0, -y0);
  const int last_row = std::min(rows, int(size.height) - y0);
  const int first_column = std::max(0, -x0);
  const int last_column = std::min(columns, int(size.width) - x0);

  for (int r = first_row; r < last_row; ++r) {
    /* a negative pitch stores the bottom row first */
    const unsigned stored_row = pitch >= 0 ? unsigned(r) : unsigned(rows - 1 - r);
    const uint8_t *src = bitmap.buffer + std::size_t(stored_row) * abs_pitch;
    uint8_t *dest = buffer + std::size_t(y0 + r) * size.width;

    for (int c = first_column; c < last_column; ++c) {
      const uint8_t value = mono
        ? ((src[c >> 3] >> (7 - (c & 7))) & 1 ? 0xff : 0)
        : src[c];
      dest[x0 + c] |= value;
    }
  }
}

} // namespace

void
Font::Render(std::string_view text, PixelSize size,
             uint8_t *buffer) const noexcept
{
  std::memset(buffer, 0, std::size_t(size.width) * size.height);
  if (face == nullptr)
    return;

  const int ascent = int(ascent_height);
  ForEachGlyph(*this, text, [&](FT_GlyphSlot glyph, int pen, int bearing, int,
                               int) {
    if (FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL) != 0)
      return;

    const int x0 = pen + bearing;
    const int y0 = ascent - Floor64(glyph->metrics.horiBearingY);
    BlitGlyph(glyph->bitmap, x0, y0, size, buffer);
  });
}

void
FitFontToWidth(FontDescription &description, unsigned width,
               std::string_view text)
{
  unsigned height = width <= 43 ? 10 : width / 4;
  description.height = height;

  /* any height fits an empty text */
  if (text.empty())
    return;

  Font font;
  font.Load(description);

  /* a text that never gets wider (no glyphs, or narrower than the
     width at any sensible height) must not double forever */
  while (font.TextSize(text).width < width &&
         height <= width && height * 2 <= kMaxFitFontHeight) {
    height *= 2;
    font.Resize(height);
  }

  while (height > 6) {
    --height;
    font.Resize(height);
    if (font.TextSize(text).width <= width)
      break;
  }

  description.height = height + 1;
}
