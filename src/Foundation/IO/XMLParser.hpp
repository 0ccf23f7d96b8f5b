#pragma once

#include "XMLNode.hpp"

#include <string>
#include <string_view>

class Path;

/** Where a document that the parser accepted was cut short. */
struct XMLTruncation {
  /** the innermost element still open at the end; empty when none */
  std::string open_element;
  /** the end came inside a quoted value */
  bool open_quote = false;

  bool IsCut() const noexcept {
    return !open_element.empty() || open_quote;
  }
};

/**
 * Parses a practical subset of XML: elements, attributes (quoted or not),
 * text, the five predefined entities, decimal character references and
 * one leading "<?" declaration.  The text ends at its end or at a NUL byte.
 *
 * @return the top element (the first element inside a leading declaration)
 * @throws std::runtime_error "No elements found", "Unmatched end tag",
 * "Missing start tag name", "Missing end tag name", "Unexpected token found"
 * or "Too deeply nested"
 *
 * @param truncation where a cut document (which is accepted) ended, when
 * given
 */
XMLNode
ParseXMLString(std::string_view text, XMLTruncation *truncation = nullptr);

/**
 * The same for a file of at most 65,536 bytes.
 *
 * @throws the errors of FileReader, InputTooLargeError "PATH is too large
 * (SIZE bytes; the limit is 64 KiB)", std::runtime_error "Short read" and
 * those of ParseXMLString()
 */
XMLNode
ParseXMLFile(Path path, XMLTruncation *truncation = nullptr);
