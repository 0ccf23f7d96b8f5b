#include "TextAtlas.hpp"
#include "Font.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace TextAtlas {

namespace {

struct Key {
  const Font *font;
  std::string text;

  bool operator==(const Key &) const = default;
};

struct KeyHash {
  std::size_t operator()(const Key &k) const noexcept {
    return std::hash<std::string>{}(k.text) ^
      (std::hash<const void *>{}(k.font) * 31);
  }
};

struct State {
  std::unique_ptr<GLTexture> texture;
  std::unordered_map<Key, PixelRect, KeyHash> entries;
  /* the row being filled: its top, its height so far, the next column */
  unsigned row_top = 0, row_height = 0, x = 0;
  std::vector<std::uint8_t> buffer;

  void Reset() noexcept {
    entries.clear();
    row_top = row_height = x = 0;
  }
};

State &
GetState() noexcept
{
  static State *const state = new State();
  return *state;
}

} // namespace

std::optional<PixelRect>
Get(const Font &font, std::string_view text) noexcept
try {
  if (text.empty())
    return std::nullopt;

  State &s = GetState();
  Key key{&font, std::string(text)};
  if (const auto i = s.entries.find(key); i != s.entries.end())
    return i->second;

  const PixelSize size = font.TextSize(text);
  if (size.width == 0 || size.height == 0 || size.width > SIZE ||
      size.height > SIZE || s.entries.size() >= MAX_ENTRIES)
    return std::nullopt;

  /* a texel of space to the right and below keeps filtering apart */
  if (s.x + size.width > SIZE) {
    s.row_top += s.row_height + 1;
    s.row_height = 0;
    s.x = 0;
  }
  if (s.row_top + size.height > SIZE)
    return std::nullopt;

  if (s.texture == nullptr) {
    s.texture.reset(new (std::nothrow)
                    GLTexture(GL_ALPHA, {SIZE, SIZE}, GL_ALPHA,
                              GL_UNSIGNED_BYTE));
    if (s.texture == nullptr)
      return std::nullopt;
    /* the gaps read as nothing */
    s.buffer.assign(std::size_t(SIZE) * SIZE, 0);
    s.texture->Bind();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SIZE, SIZE, GL_ALPHA,
                    GL_UNSIGNED_BYTE, s.buffer.data());
  }

  s.buffer.assign(std::size_t(size.width) * size.height, 0);
  font.Render(text, size, s.buffer.data());
  s.texture->Bind();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(s.x), GLint(s.row_top),
                  GLsizei(size.width), GLsizei(size.height), GL_ALPHA,
                  GL_UNSIGNED_BYTE, s.buffer.data());

  const PixelRect rect{int(s.x), int(s.row_top), int(s.x + size.width),
                       int(s.row_top + size.height)};
  s.x += size.width + 1;
  s.row_height = std::max(s.row_height, size.height);
  s.entries.emplace(std::move(key), rect);
  return rect;
} catch (...) {
  return std::nullopt;
}

const GLTexture *
GetTexture() noexcept
{
  return GetState().texture.get();
}

void
Clear() noexcept
{
  State &s = GetState();
  s.Reset();
  /* stale texels in the gaps would bleed into new neighbours */
  if (s.texture != nullptr) {
    s.buffer.assign(std::size_t(SIZE) * SIZE, 0);
    s.texture->Bind();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SIZE, SIZE, GL_ALPHA,
                    GL_UNSIGNED_BYTE, s.buffer.data());
  }
}

void
Flush() noexcept
{
  State &s = GetState();
  s.Reset();
  s.texture.reset();
}

void
Forget(const Font &font) noexcept
{
  /* the room stays taken until the next Clear() */
  std::erase_if(GetState().entries,
                [&font](const auto &e) { return e.first.font == &font; });
}

unsigned
CountEntries() noexcept
{
  return unsigned(GetState().entries.size());
}

} // namespace TextAtlas
