#pragma once

#include "Foundation/Util/StaticString.hpp"

/** How an instrument identified itself. */
struct DeviceInfo {
  StaticString<16> product;
  StaticString<16> serial;
  StaticString<16> hardware_version;
  StaticString<16> software_version;

  /** Any further text the instrument gives (a licence, a model note). */
  StaticString<32> extra_text;

  void Clear() noexcept {
    product.clear();
    serial.clear();
    hardware_version.clear();
    software_version.clear();
    extra_text.clear();
  }
};
