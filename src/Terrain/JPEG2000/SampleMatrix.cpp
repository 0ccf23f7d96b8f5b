#include "SampleMatrix.hpp"
#include "Alloc.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

SampleMatrix::~SampleMatrix() noexcept
{
  Clear();
}

SampleMatrix::SampleMatrix(SampleMatrix &&src) noexcept
  :x0(src.x0), y0(src.y0), x1(src.x1), y1(src.y1),
   num_rows(src.num_rows), num_cols(src.num_cols),
   rows(std::exchange(src.rows, nullptr)),
   max_rows(std::exchange(src.max_rows, 0)),
   data(std::exchange(src.data, nullptr)),
   data_size(std::exchange(src.data_size, 0))
{
  src.num_rows = src.num_cols = 0;
}

SampleMatrix &
SampleMatrix::operator=(SampleMatrix &&src) noexcept
{
  if (this != &src) {
    Clear();
    x0 = src.x0;
    y0 = src.y0;
    x1 = src.x1;
    y1 = src.y1;
    num_rows = std::exchange(src.num_rows, 0);
    num_cols = std::exchange(src.num_cols, 0);
    rows = std::exchange(src.rows, nullptr);
    max_rows = std::exchange(src.max_rows, 0);
    data = std::exchange(src.data, nullptr);
    data_size = std::exchange(src.data_size, 0);
  }
  return *this;
}

void
SampleMatrix::Clear() noexcept
{
  std::free(rows);
  std::free(data);
  rows = nullptr;
  data = nullptr;
  max_rows = 0;
  data_size = 0;
  num_rows = num_cols = 0;
}

bool
SampleMatrix::Create(unsigned _rows, unsigned _cols) noexcept
{
  Clear();

  std::size_t n;
  if (!J2kMultiply(_rows, _cols, n))
    return false;

  data = static_cast<int32_t *>(J2kAlloc2(n, sizeof(int32_t)));
  rows = static_cast<int32_t **>(J2kAlloc2(_rows, sizeof(int32_t *)));
  if (data == nullptr || rows == nullptr) {
    Clear();
    return false;
  }

  std::memset(data, 0, n * sizeof(int32_t));
  data_size = n;
  max_rows = _rows;
  num_rows = _rows;
  num_cols = _cols;
  for (unsigned i = 0; i < _rows; ++i)
    rows[i] = data + std::size_t(i) * _cols;
  return true;
}

bool
SampleMatrix::BindSub(SampleMatrix &src, unsigned r0, unsigned c0,
                      unsigned r1, unsigned c1) noexcept
{
  if (&src == this || r0 > r1 || c0 > c1 ||
      r1 > src.num_rows || c1 > src.num_cols)
    return false;

  const unsigned n_rows = r1 - r0;

  std::free(data);
  data = nullptr;
  data_size = 0;

  if (n_rows > max_rows || rows == nullptr) {
    std::free(rows);
    rows = static_cast<int32_t **>(J2kAlloc2(std::max(n_rows, 1u),
                                             sizeof(int32_t *)));
    if (rows == nullptr) {
      Clear();
      return false;
    }
    max_rows = std::max(n_rows, 1u);
  }

  for (unsigned i = 0; i < n_rows; ++i)
    rows[i] = src.rows[r0 + i] + c0;

  num_rows = n_rows;
  num_cols = c1 - c0;
  return true;
}

void
SampleMatrix::Fill(int32_t value) noexcept
{
  for (unsigned i = 0; i < num_rows; ++i)
    std::fill_n(rows[i], num_cols, value);
}
