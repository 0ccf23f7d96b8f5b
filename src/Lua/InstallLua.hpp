#pragma once

/**
 * Connects the user scripts to the shell: the start-up's "init.lua", the
 * shutdown, the key, gesture, glide-computer and NMEA handlers and the
 * input event "RunLuaFile".  Called once before the program starts (by
 * src/Program/Main.cpp and by the end-to-end harness).
 */
void InstallLua() noexcept;
