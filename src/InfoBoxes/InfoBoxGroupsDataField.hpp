#pragma once

#include "Forms/DataField/String.hpp"

#include <cstdint>

/** A read-only field that shows a set of InfoBox groups as text. */
class InfoBoxGroupsDataField final : public DataFieldString {
  std::uint32_t mask;

public:
  explicit InfoBoxGroupsDataField(std::uint32_t _mask,
                                  DataFieldListener *listener = nullptr)
    :DataFieldString("", listener), mask(_mask) {
    UpdateText();
  }

  std::uint32_t GetMask() const noexcept {
    return mask;
  }

  void SetMask(std::uint32_t _mask) {
    mask = _mask;
    UpdateText();
  }

private:
  void UpdateText();
};
