#pragma once

#include "Validity.hpp"

#include <algorithm>
#include <array>

/** The last 30 brutto and netto vario samples, oldest first. */
struct VarioHistory {
  static constexpr unsigned CAPACITY = 30;

  std::array<double, CAPACITY> brutto, netto;
  unsigned size;
  Validity available;

  void Clear() noexcept {
    size = 0;
    available.Clear();
  }

  void Push(double b, double n) noexcept {
    if (size == CAPACITY) {
      std::copy(brutto.begin() + 1, brutto.end(), brutto.begin());
      std::copy(netto.begin() + 1, netto.end(), netto.begin());
      --size;
    }
    brutto[size] = b;
    netto[size] = n;
    ++size;
  }
};
