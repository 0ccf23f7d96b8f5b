#pragma once

#include <span>
#include <string_view>

class BufferedReader;

namespace CSVReader {

/**
 * Reads one comma-separated record and splits it in place: the views
 * point into the reader's buffer and stay valid until its next read.
 * Quotes are removed, doubled quotes collapsed, and a quoted field may
 * span lines.  Slots beyond the record's field count are set to empty
 * views.  A record that does not fit into the largest buffer is skipped
 * and reported through the reader (see BufferedReader).
 *
 * @return the number of fields of the record (may exceed the number of
 * slots); 0 at the end of the input
 * @throws std::runtime_error "CSV file ended in middle of quoted field"
 */
unsigned
ReadRow(BufferedReader &reader, std::span<std::string_view> fields);

} // namespace CSVReader
