#pragma once

#include "OutputStream.hpp"
#include "SizeLimit.hpp"

#include <boost/json/stream_parser.hpp>
#include <boost/json/value.hpp>

#include <cstdint>

namespace Json {

/**
 * Parses JSON incrementally from the bytes written into it (a document
 * may arrive split at any byte).
 */
class ParserOutputStream final : public OutputStream {
  boost::json::stream_parser parser;
  const std::uint64_t limit;
  std::uint64_t received = 0;

public:
  /** A document longer than @p limit bytes is refused. */
  explicit ParserOutputStream(std::uint64_t _limit = SizeLimit::JSON) noexcept
    :limit(_limit) {}

  /**
   * @throws boost::system::system_error on a syntax error,
   * InputTooLargeError beyond the limit
   */
  void Write(std::span<const std::byte> src) override;

  /**
   * Finishes the parse after the last write and takes the value.
   *
   * @throws boost::system::system_error when the document is incomplete
   */
  boost::json::value Finish();
};

/**
 * Serialises @p value into @p os in pieces of at most 4,096 bytes.  The
 * stream's errors pass through; nothing is committed.
 */
void
Serialize(OutputStream &os, const boost::json::value &value);

} // namespace Json
