#pragma once

class NLineReader;
class ZipArchive;
class GeoBounds;

/**
 * Reads the next line and parses a number at its start (leading blanks
 * are skipped, trailing text is ignored; no locale).
 *
 * @return false when there is no line or no number
 */
bool
ReadDoubleLine(NLineReader &reader, double &value);

/**
 * Reads the world file (six lines: A, D, B, E, C, F in degrees) of a
 * raster from a member of the map file and returns the raster's bounds;
 * the invalid box when the member cannot be read, is incomplete or the
 * raster is rotated.
 */
GeoBounds
ReadWorldFile(const ZipArchive &archive, const char *path,
              unsigned width, unsigned height) noexcept;
