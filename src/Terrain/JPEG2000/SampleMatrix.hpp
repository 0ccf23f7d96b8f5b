#pragma once

#include <cstddef>
#include <cstdint>

/**
 * A two-dimensional array of 32-bit samples, in which a tile component is
 * decoded and delivered.  It either owns its sample block or is a window
 * onto a rectangle of another matrix (as bands and code blocks are).
 * The extent (x0, y0)-(x1, y1) places it on the component's sample grid.
 */
class SampleMatrix {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  unsigned num_rows = 0, num_cols = 0;

  /** one pointer per row; capacity max_rows */
  int32_t **rows = nullptr;
  unsigned max_rows = 0;

  /** the owned sample block (null for a window) */
  int32_t *data = nullptr;
  std::size_t data_size = 0;

public:
  SampleMatrix() noexcept = default;
  ~SampleMatrix() noexcept;

  SampleMatrix(const SampleMatrix &) = delete;
  SampleMatrix &operator=(const SampleMatrix &) = delete;

  SampleMatrix(SampleMatrix &&src) noexcept;
  SampleMatrix &operator=(SampleMatrix &&src) noexcept;

  /**
   * Allocates a zeroed matrix, releasing what it held.
   *
   * @return false on overflow or when memory runs out (the matrix is
   * then empty)
   */
  bool Create(unsigned rows, unsigned cols) noexcept;

  /**
   * Makes this a window onto rows [r0, r1) and columns [c0, c1) of
   * @p src (which must outlive it).
   *
   * @return false when the rectangle does not lie in @p src or memory
   * runs out
   */
  bool BindSub(SampleMatrix &src, unsigned r0, unsigned c0,
               unsigned r1, unsigned c1) noexcept;

  void Clear() noexcept;

  void SetExtent(int32_t _x0, int32_t _y0, int32_t _x1, int32_t _y1) noexcept {
    x0 = _x0;
    y0 = _y0;
    x1 = _x1;
    y1 = _y1;
  }

  int32_t GetX0() const noexcept { return x0; }
  int32_t GetY0() const noexcept { return y0; }
  int32_t GetX1() const noexcept { return x1; }
  int32_t GetY1() const noexcept { return y1; }

  unsigned GetNumRows() const noexcept {
    return num_rows;
  }

  unsigned GetNumCols() const noexcept {
    return num_cols;
  }

  bool IsWindow() const noexcept {
    return data == nullptr && rows != nullptr;
  }

  int32_t *GetRow(unsigned i) noexcept {
    return rows[i];
  }

  const int32_t *GetRow(unsigned i) const noexcept {
    return rows[i];
  }

  int32_t Get(unsigned i, unsigned j) const noexcept {
    return rows[i][j];
  }

  void Set(unsigned i, unsigned j, int32_t value) noexcept {
    rows[i][j] = value;
  }

  void Fill(int32_t value) noexcept;
};
