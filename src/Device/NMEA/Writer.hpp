#pragma once

#include <string_view>

class Port;
class OperationEnvironment;

/**
 * Sends "$", @p body and "*XX\r\n" (the checksum of the body in upper-case
 * hexadecimal) with one Port::FullWrite() and a time-out of 1000 ms.
 * @p body is the text between the dollar sign and the asterisk.
 *
 * @throws DeviceTimeout "Port write timeout", OperationCancelled, the
 * port's own errors
 */
void
PortWriteNMEA(Port &port, std::string_view body, OperationEnvironment &env);

/**
 * A setting command of the form "!COMMAND,NAME,VALUE*XX\r\n": the "!",
 * the body and the checksum with line end, each with one Port::Write(),
 * without waiting.
 *
 * @return false if the port did not take all of it
 */
bool
PortWriteSettingSentence(Port &port, std::string_view command,
                         std::string_view name, unsigned value);
