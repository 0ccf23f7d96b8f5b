#pragma once

#include "TaskGlide/PolarCoefficients.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

class Path;
class NLineReader;

/** A polar as a polar file, the profile or the built-in list gives it. */
struct PolarRecord {
  /** Maximum water ballast, litres. */
  double max_ballast;
  /** Speeds in m/s, vertical speeds in m/s (negative in sink). */
  PolarShape shape;
  /** kg */
  double reference_mass;
  /** m², 0 when unknown. */
  double wing_area;
  /** Maximum speed, m/s; 0 when none. */
  double v_no;

  PolarCoefficients CalculateCoefficients() const noexcept {
    return PolarFromThreePoints(shape);
  }

  bool IsValid() const noexcept { return CalculateCoefficients().IsValid(); }
};

/**
 * Writes the one-line text form "mass,ballast,v1,w1,v2,w2,v3,w3,area[,v_no]" (speeds in km/h)
 * into @p buffer, NUL-terminated and cut to its size.
 *
 * @return the length of the text written
 */
std::size_t FormatPolarLine(const PolarRecord &record, std::span<char> buffer,
                            bool include_v_no) noexcept;

/**
 * Parses the text form.  Lines beginning with "*" are comments; the first eight numbers are
 * required, each of the first seven followed directly by a comma; missing wing area and
 * maximum speed are 0.
 */
std::optional<PolarRecord> ParsePolarLine(std::string_view line) noexcept;

/** The first line of the reader that parses as a polar. */
std::optional<PolarRecord> ReadPolarLines(NLineReader &reader);

/**
 * The first polar line of a polar file ("*.plr").
 *
 * @throws std::system_error when the file cannot be opened or read
 */
std::optional<PolarRecord> ReadPolarFile(Path path);

/**
 * Writes the record's nine-number line and a newline to a polar file, replacing it only once
 * everything was written.
 *
 * @throws std::system_error
 */
void WritePolarFile(const PolarRecord &record, Path path);
