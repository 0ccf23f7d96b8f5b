#pragma once

#include <string>
#include <string_view>

struct Plane;
class Path;
namespace PolarStore { struct Item; }

/**
 * May the typed @p name be joined to a data folder as it is: not empty,
 * no "/" or "\", not "." or "..", no control character.
 */
[[gnu::pure]] bool
IsPlainFileName(std::string_view name) noexcept;

/**
 * What names the plane's file: the registration, else the type, else the
 * polar's name (a "/" or "\\" in those two becomes "-"); empty when all
 * three are.
 */
std::string
PlaneFileName(const Plane &plane);

/** The plane takes a built-in polar: masses, ballast and points, wing
    area when known, the maximum speed (the fastest point when unknown), the handicap when not 0, and the
    polar's name. */
void
ApplyPolarStoreItem(Plane &plane, const PolarStore::Item &item) noexcept;

/**
 * The plane takes the polar of a polar file ("*.plr"), named after the
 * file (with its extension).  False when the file cannot be read or holds
 * no polar line: then nothing changes.
 */
bool
ImportPolarFile(Plane &plane, Path path) noexcept;

/** "Plane Polar": true when the pilot confirmed (the plane was changed). */
bool
ShowPlanePolarDialog(Plane &plane);

/** "Plane Details": true when the pilot confirmed (the plane was changed). */
bool
ShowPlaneEditDialog(Plane &plane);

/** "Planes": lists, creates, edits, copies, deletes and activates plane
    files. */
void
ShowPlaneListDialog();
