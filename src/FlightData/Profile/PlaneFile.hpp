#pragma once

#include "FlightData/Settings/Plane.hpp"
#include "TaskGlide/PolarRecord.hpp"
#include "Foundation/OS/Path.hpp"

#include <optional>
#include <string>
#include <string_view>

struct ComputerSettings;
class ProfileMap;
class GlidePolar;
class NLineReader;
class BufferedOutputStream;

/*
 * Plane files ("*.zpp" in the "planes" directory): the profile line
 * grammar with the plane's keys.
 */

/** "v1,w1,v2,w2,v3,w3": speeds in km/h, vertical speeds in m/s
    (negative in sink), ten significant digits each; parsing converts
    the speeds back to m/s. */
std::string
FormatPolarShape(const PolarShape &shape);

[[gnu::pure]] std::optional<PolarShape>
ParsePolarShape(std::string_view text) noexcept;

/** Are the shape's coefficients usable (a > 0, b < 0, c > 0)? */
[[gnu::pure]] bool
IsPolarShapeUsable(const PolarShape &shape) noexcept;

namespace PlaneFile {

/** The built-in default polar, never sent to instruments. */
inline constexpr PolarCoefficients DEFAULT_POLAR{0.00157, -0.0734, 1.48};

/**
 * Reads the plane keys (only the first line of each counts) and fills in
 * the missing ones.  Returns whether the record is valid (both
 * "PolarInformation" and "PolarReferenceMass" were read).
 */
bool
ReadKeys(Plane &plane, NLineReader &reader);

void
WriteKeys(const Plane &plane, BufferedOutputStream &os);

/** Reads a plane file; `loaded` tells whether it was valid.  Errors are
    logged and give `loaded` false. */
void
ReadFile(Plane &plane, Path path) noexcept;

/**
 * Writes a plane file through a temporary file, creating the parent
 * directory.
 *
 * @throws std::system_error
 */
void
WriteFile(const Plane &plane, Path path);

/** LocalPath("planes"). */
AllocatedPath
GetDirectory();

/**
 * The first valid plane file whose registration equals @p registration
 * (byte-wise): among the plane files of all data directories in visiting
 * order, or only those in @p directory when it is given.  Files after
 * the first match are not read.  Null for none or an empty registration.
 */
AllocatedPath
FindByRegistration(std::string_view registration, Path directory = nullptr);

/**
 * Writes a new plane file for the registration into @p directory
 * (created when missing).  Null when the registration is empty or gives
 * no file name, the polar is unusable, all candidate names exist, or
 * writing failed.
 */
AllocatedPath
Create(Path directory, std::string_view registration,
       std::string_view competition_id, std::string_view type,
       const GlidePolar &polar);

/**
 * Applies the plane to the settings and, when its polar is usable and its
 * reference mass positive, to @p polar.
 */
void
ApplyToSettings(const Plane &plane, ComputerSettings &settings,
                GlidePolar &polar) noexcept;

/** The polar that old profiles kept under "PolarInformation" in the
    polar line form; nothing when absent or unparsable. */
std::optional<PolarRecord>
LoadOldProfilePolar(const ProfileMap &profile) noexcept;

/**
 * The plane in use: the file named by "PlanePath" when it reads as
 * valid, otherwise a plane built from the old profile keys (with
 * `loaded` false).
 */
void
LoadFromProfile(Plane &plane, const ProfileMap &profile) noexcept;

} // namespace PlaneFile
