#pragma once

#include <cstddef>

struct NMEAInfo;
struct GeoPoint;

/*
 * Builders of the NMEA sentences that instruments expect from us.  Each
 * writes one sentence body into @p buffer: without the dollar sign, the
 * checksum and the line end (PortWriteNMEA() adds them).
 *
 * They return false when the body did not fit into @p size bytes (the
 * buffer then holds a truncated text that must not be sent).
 */

/** Time, position, speed, track, date and magnetic variation. */
bool
FormatGPRMC(char *buffer, std::size_t size, const NMEAInfo &info) noexcept;

/** Time, position, fix quality, satellites, HDOP and altitude. */
bool
FormatGPGGA(char *buffer, std::size_t size, const NMEAInfo &info) noexcept;

/** Fix mode, the twelve satellite ids, PDOP, HDOP and VDOP. */
bool
FormatGPGSA(char *buffer, std::size_t size, const NMEAInfo &info) noexcept;

/**
 * The navigation target: its name, position, range and bearing from
 * @p here, and whether it is reached (closer than 1000 m).  Without a name
 * (null or empty) the target's name and position stay empty.
 *
 * @return false (and nothing written) when either position is invalid
 */
bool
FormatGPRMB(char *buffer, std::size_t size, const GeoPoint &here,
            const GeoPoint &target, const char *name) noexcept;
