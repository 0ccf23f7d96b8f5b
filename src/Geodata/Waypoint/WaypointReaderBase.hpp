#pragma once

#include "Factory.hpp"
#include "Foundation/IO/Latin1Decoder.hpp"

#include <string>
#include <string_view>

class Waypoints;
class BufferedReader;

/**
 * A reader of one line-based waypoint file: the factory of its waypoints
 * and the file's text decoder.
 */
class WaypointReaderBase {
protected:
  const WaypointFactory factory;

  Latin1Decoder decoder;

public:
  explicit WaypointReaderBase(const WaypointFactory &_factory) noexcept
    :factory(_factory) {}

  virtual ~WaypointReaderBase() noexcept = default;

  WaypointReaderBase(const WaypointReaderBase &) = delete;
  WaypointReaderBase &operator=(const WaypointReaderBase &) = delete;

  /**
   * Reads one line (without its line end).
   *
   * @return false when the line could not be read as a waypoint
   */
  virtual bool ParseLine(std::string_view line, Waypoints &waypoints) = 0;

  /**
   * Reads every line to the end.  Lines that fail are skipped and logged
   * with @p source_name and their numbers.
   *
   * @throws on read and decoding errors (waypoints read before stay)
   */
  void Parse(Waypoints &waypoints, BufferedReader &reader,
             std::string_view source_name = {});

protected:
  /** a name or text field through the file's text decoder */
  std::string Decode(std::string_view text) {
    return std::string{DecodeTextLine(decoder, text)};
  }

  /** A new waypoint at the (normalised) location. */
  Waypoint Create(const GeoPoint &location) const noexcept {
    return factory.Create(location.Normalize());
  }
};

/** WinPilot-style ".dat" and ".zpw" files. */
class WaypointReaderWinPilot final : public WaypointReaderBase {
public:
  using WaypointReaderBase::WaypointReaderBase;
  bool ParseLine(std::string_view line, Waypoints &waypoints) override;
};

/** Zander ".wpz" files (fixed columns). */
class WaypointReaderZander final : public WaypointReaderBase {
public:
  using WaypointReaderBase::WaypointReaderBase;
  bool ParseLine(std::string_view line, Waypoints &waypoints) override;
};

/** FS ".wpt" files ("$FormatGEO" or "$FormatUTM"). */
class WaypointReaderFS final : public WaypointReaderBase {
  bool is_utm = false;

public:
  using WaypointReaderBase::WaypointReaderBase;
  bool ParseLine(std::string_view line, Waypoints &waypoints) override;
};

/** OziExplorer ".wpt" files. */
class WaypointReaderOzi final : public WaypointReaderBase {
  unsigned header_lines = 4;

public:
  using WaypointReaderBase::WaypointReaderBase;
  bool ParseLine(std::string_view line, Waypoints &waypoints) override;
};

/** CompeGPS ".wpt" files. */
class WaypointReaderCompeGPS final : public WaypointReaderBase {
  bool is_utm = false;

public:
  using WaypointReaderBase::WaypointReaderBase;
  bool ParseLine(std::string_view line, Waypoints &waypoints) override;
};
