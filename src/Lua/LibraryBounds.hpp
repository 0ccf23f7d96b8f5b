#pragma once

#include <cstddef>
#include <span>

struct lua_State;

namespace Lua {

/**
 * The largest chunk a script may load (a string, a reader's pieces, a
 * file): the parser runs without the count hook, at some 30 MB/s on
 * dense code.
 */
constexpr std::size_t CHUNK_LIMIT = 4 * 1024 * 1024;

/** The most elements a table of one state can hold; a length past it
    is a "__len" that lies. */
constexpr long long MAX_ELEMENTS = (64LL * 1024 * 1024) / 16;

/** How a library call that the count hook does not reach is bounded. */
enum class CallBound {
  /** our own implementation counts its steps against the budget */
  STEPS,
  /** refused past MAX_ELEMENTS elements, the rest counted */
  ELEMENTS,
  /** refused past CHUNK_LIMIT bytes */
  CHUNK,
  /** its result is bounded by the memory cap, which it fills fast */
  MEMORY,
};

struct BoundedCall {
  /** "library.function", or the global's name */
  const char *name;
  CallBound bound;
};

/** Every library call of a script's state that can run long without
    the count hook, with its bound. */
std::span<const BoundedCall> GetBoundedCalls() noexcept;

/** Puts the bounded versions into @p L (NewBasicState()). */
void InstallLibraryBounds(lua_State *L);

/**
 * luaL_loadfilex() in text mode of a regular file of at most CHUNK_LIMIT
 * bytes; on failure the message is on the stack, as there.
 */
int LoadBoundedFile(lua_State *L, const char *path);

} // namespace Lua
