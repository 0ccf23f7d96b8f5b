#pragma once

/*
 * Line speed of a serial device on Linux.  Any rate the driver accepts
 * can be set, not only the standard ones, through the kernel's termios2
 * interface (which cannot share a source file with <termios.h>).
 */

/**
 * Sets input and output speed of the serial device @p fd to @p baud_rate.
 *
 * @return false on failure (errno tells why)
 */
bool
SetSerialLineSpeed(int fd, unsigned baud_rate) noexcept;

/** The output speed that the device reports now; 0 on failure. */
unsigned
GetSerialLineSpeed(int fd) noexcept;
