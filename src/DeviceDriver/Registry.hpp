#pragma once

#include "Device/Interface/DriverRegistry.hpp"

#include <string_view>
#include <vector>

/** The number of rows of the driver registry. */
inline constexpr unsigned DRIVER_REGISTRY_SIZE = 50;

/** The null-terminated table of every driver, in picker order. */
const DriverRegistryEntry *const *
GetDriverRegistry() noexcept;

/** The row at @p index; null at and past the end. */
[[gnu::pure]] const DriverRegistryEntry *
GetDriverByIndex(unsigned index) noexcept;

/** The row named @p name exactly; "Generic" when none is. */
[[gnu::pure]] const DriverRegistryEntry &
FindDriverInRegistry(std::string_view name) noexcept;

/** The display name of the row named @p name, or @p name itself. */
[[gnu::pure]] std::string_view
GetDriverDisplayName(std::string_view name) noexcept;

/** The rows of the "Driver" picker: every row but the DivAre controls. */
std::vector<const DriverRegistryEntry *>
GetDriverPickerRows();

/** The rows of the "Second Driver" picker: every row. */
std::vector<const DriverRegistryEntry *>
GetSecondDriverPickerRows();
