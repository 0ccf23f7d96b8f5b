#pragma once

#include <string_view>

class BufferedReader;
class BufferedOutputStream;
class FlarmNameDatabase;

/**
 * Reads the names file: lines "ID=name" with a hexadecimal id; UTF-8 or
 * Latin-1.  Unusable lines are skipped and logged under @p name.
 *
 * @return the number of names stored
 */
unsigned
ReadFlarmNameFile(BufferedReader &reader, FlarmNameDatabase &db,
                  std::string_view name);

/** Writes one line "ID=name" per record, in record order. */
void
WriteFlarmNameFile(BufferedOutputStream &out, const FlarmNameDatabase &db);
