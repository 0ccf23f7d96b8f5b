// Replaces the global allocation functions with counting ones, so that a
// benchmark can show a loop allocates nothing.  Include it in exactly one
// source file of a benchmark program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {

/** Heap allocations made through operator new so far. */
inline std::atomic<unsigned long> allocations{0};

} // namespace bench

/* both sides use malloc and free, which GCC cannot see through */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *
operator new(std::size_t size)
{
  ++bench::allocations;
  if (void *p = std::malloc(size != 0 ? size : 1))
    return p;
  throw std::bad_alloc();
}

void *
operator new(std::size_t size, const std::nothrow_t &) noexcept
{
  ++bench::allocations;
  return std::malloc(size != 0 ? size : 1);
}

void
operator delete(void *p) noexcept
{
  std::free(p);
}

void
operator delete(void *p, std::size_t) noexcept
{
  std::free(p);
}

#pragma GCC diagnostic pop
