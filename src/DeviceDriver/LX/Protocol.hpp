#pragma once

class Port;
class OperationEnvironment;
struct Declaration;

/* the binary logger protocol's control bytes */
namespace LX {
inline constexpr char SYN = 0x16, ACK = 0x06, STX = 0x02;

/**
 * Brings the logger into command mode: SYN until it answers ACK.
 *
 * @throws DeviceTimeout after 101 unanswered SYN
 */
void CommandMode(Port &port, OperationEnvironment &env);

/** Three SYN, 500 ms apart: keeps the logger in command mode. */
void SendSyncBurst(Port &port, OperationEnvironment &env);

/** The line declaration of the LXNAV loggers. */
bool NanoDeclare(Port &port, const Declaration &declaration,
                 OperationEnvironment &env);
}

#include <string>
#include <vector>
struct BrokenDateTime;
namespace LX {
/** The texts of a line declaration, in order (2 n + 10 lines). */
std::vector<std::string> NanoDeclarationLines(const Declaration &declaration,
                                              const BrokenDateTime &now);
std::string FormatLXNAVZoneLine(const Declaration &declaration, unsigned i);
}
