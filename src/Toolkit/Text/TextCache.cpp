#include "TextCache.hpp"
#include "Font.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Toolkit/Text/TextAtlas.hpp"

#include <GLES2/gl2.h>

#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace TextCache {

uint32_t
HashText(std::string_view text) noexcept
{
  uint32_t h = 0;
  for (const char ch : text)
    h = h * 5 + uint32_t(int32_t(static_cast<signed char>(ch)));
  return h;
}

unsigned
GetBucket(const Font &font, std::string_view text, unsigned buckets) noexcept
{
  const uint64_t address = reinterpret_cast<uintptr_t>(&font);
  return unsigned((address ^ uint64_t(HashText(text))) % buckets);
}

} // namespace TextCache

namespace {

/**
 * A fixed number of entries on hash chains, one least-recently-used list
 * of the used entries and a free list.
 */
template<typename Value, unsigned N, unsigned BUCKETS>
class Cache {
  struct Entry {
    const Font *font = nullptr;
    std::unique_ptr<char[]> text;
    std::size_t length = 0;
    unsigned bucket = 0;
    Value value{};

    /* hash chain */
    Entry *chain_prev = nullptr, *chain_next = nullptr;
    /* least-recently-used list, or the free list */
    Entry *lru_prev = nullptr, *lru_next = nullptr;

    bool Matches(const Font &f, std::string_view t) const noexcept {
      return font == &f && length == t.size() &&
        std::memcmp(text.get(), t.data(), length) == 0;
    }
  };

  std::array<Entry, N> entries;
  std::array<Entry *, BUCKETS> buckets{};

  /* most recently used first */
  Entry *lru_head = nullptr, *lru_tail = nullptr;
  Entry *free_head = nullptr;
  unsigned used = 0;

public:
  Cache() noexcept {
    for (auto &e : entries) {
      e.lru_next = free_head;
      free_head = &e;
    }
  }

  unsigned GetCount() const noexcept {
    return used;
  }

  /** Without counting as use. */
  Value *Peek(const Font &font, std::string_view text) noexcept {
    const unsigned b = TextCache::GetBucket(font, text, BUCKETS);
    for (Entry *e = buckets[b]; e != nullptr; e = e->chain_next)
      if (e->Matches(font, text))
        return &e->value;
    return nullptr;
  }

  Value *Get(const Font &font, std::string_view text) noexcept {
    const unsigned b = TextCache::GetBucket(font, text, BUCKETS);
    for (Entry *e = buckets[b]; e != nullptr; e = e->chain_next) {
      if (e->Matches(font, text)) {
        UnlinkLRU(*e);
        PushFront(*e);
        return &e->value;
      }
    }
    return nullptr;
  }

  /**
   * Stores a new entry, evicting the least recently used one when full.
   * Null (and @p value dropped) when the key copy cannot be allocated.
   */
  Value *Put(const Font &font, std::string_view text, Value &&value) noexcept {
    std::unique_ptr<char[]> copy{new (std::nothrow) char[text.size() + 1]};
    if (!copy)
      return nullptr;
    if (!text.empty())
      std::memcpy(copy.get(), text.data(), text.size());

    Entry *e = free_head;
    if (e != nullptr) {
      free_head = e->lru_next;
    } else {
      e = lru_tail;
      UnlinkLRU(*e);
      UnlinkChain(*e);
      --used;
    }

    e->font = &font;
    e->text = std::move(copy);
    e->length = text.size();
    e->value = std::move(value);
    e->bucket = TextCache::GetBucket(font, text, BUCKETS);

    e->chain_prev = nullptr;
    e->chain_next = buckets[e->bucket];
    if (e->chain_next != nullptr)
      e->chain_next->chain_prev = e;
    buckets[e->bucket] = e;

    PushFront(*e);
    ++used;
    return &e->value;
  }

  /** Drops the entries for which @p f is true. */
  template<typename F>
  void RemoveIf(F &&f) noexcept {
    for (Entry *e = lru_head; e != nullptr;) {
      Entry *next = e->lru_next;
      if (f(e->font))
        Remove(*e);
      e = next;
    }
  }

  void Clear() noexcept {
    RemoveIf([](const Font *) { return true; });
  }

private:
  void PushFront(Entry &e) noexcept {
    e.lru_prev = nullptr;
    e.lru_next = lru_head;
    if (lru_head != nullptr)
      lru_head->lru_prev = &e;
    else
      lru_tail = &e;
    lru_head = &e;
  }

  void UnlinkLRU(Entry &e) noexcept {
    if (e.lru_prev != nullptr)
      e.lru_prev->lru_next = e.lru_next;
    else
      lru_head = e.lru_next;
    if (e.lru_next != nullptr)
      e.lru_next->lru_prev = e.lru_prev;
    else
      lru_tail = e.lru_prev;
    e.lru_prev = e.lru_next = nullptr;
  }

  void UnlinkChain(Entry &e) noexcept {
    if (e.chain_prev != nullptr)
      e.chain_prev->chain_next = e.chain_next;
    else
      buckets[e.bucket] = e.chain_next;
    if (e.chain_next != nullptr)
      e.chain_next->chain_prev = e.chain_prev;
    e.chain_prev = e.chain_next = nullptr;
  }

  void Remove(Entry &e) noexcept {
    UnlinkLRU(e);
    UnlinkChain(e);
    e.font = nullptr;
    e.text.reset();
    e.length = 0;
    e.value = Value{};
    e.lru_next = free_head;
    free_head = &e;
    --used;
  }
};

using SizeCache = Cache<PixelSize, TextCache::SIZE_ENTRIES,
                        TextCache::SIZE_BUCKETS>;
using RenderedCache = Cache<std::unique_ptr<GLTexture>,
                            TextCache::RENDERED_ENTRIES,
                            TextCache::RENDERED_BUCKETS>;

/* Created once and never destroyed: destroying textures at process exit
   would call GL without a context.  Flush() empties them at GL shutdown. */
SizeCache &
GetSizeCache() noexcept
{
  static SizeCache *const cache = new SizeCache();
  return *cache;
}

RenderedCache &
GetRenderedCache() noexcept
{
  static RenderedCache *const cache = new RenderedCache();
  return *cache;
}

} // namespace

namespace TextCache {

PixelSize
GetSize(const Font &font, std::string_view text) noexcept
{
  auto &cache = GetSizeCache();
  if (const PixelSize *size = cache.Get(font, text))
    return *size;

  const PixelSize size = font.TextSize(text);
  cache.Put(font, text, PixelSize{size});
  return size;
}

std::optional<PixelSize>
LookupSize(const Font &font, std::string_view text) noexcept
{
  if (const auto *texture = GetRenderedCache().Get(font, text))
    return (*texture)->GetSize();
  return std::nullopt;
}

const GLTexture *
Get(const Font &font, std::string_view text) noexcept
{
  if (text.empty())
    return nullptr;

  auto &cache = GetRenderedCache();
  if (const auto *texture = cache.Get(font, text))
    return texture->get();

  const PixelSize size = GetSize(font, text);
  const std::size_t bytes = std::size_t(size.width) * size.height;
  if (bytes == 0)
    return nullptr;

  std::unique_ptr<uint8_t[]> buffer{new (std::nothrow) uint8_t[bytes]};
  if (!buffer)
    return nullptr;

  font.Render(text, size, buffer.get());

  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::unique_ptr<GLTexture> texture{
    new (std::nothrow) GLTexture(GL_ALPHA, size, GL_ALPHA, GL_UNSIGNED_BYTE,
                                 buffer.get(), false)};
  if (!texture)
    return nullptr;

  auto *stored = cache.Put(font, text, std::move(texture));
  return stored != nullptr ? stored->get() : nullptr;
}

void
Flush() noexcept
{
  GetSizeCache().Clear();
  GetRenderedCache().Clear();
  TextAtlas::Flush();
}

void
Forget(const Font &font) noexcept
{
  /* compares addresses only: the font may be half destroyed */
  const auto same = [&font](const Font *f) { return f == &font; };
  GetSizeCache().RemoveIf(same);
  GetRenderedCache().RemoveIf(same);
  TextAtlas::Forget(font);
}

bool
HasSize(const Font &font, std::string_view text) noexcept
{
  return GetSizeCache().Peek(font, text) != nullptr;
}

bool
HasRendered(const Font &font, std::string_view text) noexcept
{
  return GetRenderedCache().Peek(font, text) != nullptr;
}

unsigned
CountSizes() noexcept
{
  return GetSizeCache().GetCount();
}

unsigned
CountRendered() noexcept
{
  return GetRenderedCache().GetCount();
}

} // namespace TextCache
