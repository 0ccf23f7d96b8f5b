#pragma once

#include "CodeStreamState.hpp"
#include "J2kDecoder.hpp"

#include <memory>
#include <span>

/** The decoder reads code streams with the actions below. */
using J2kCodeStreamDecoder = J2kDecoder;

inline J2kCodeStream &
J2kGetCodeStream(J2kDecoder &decoder) noexcept
{
  return decoder.code_stream;
}

/** A decoder for the code stream at the stream's current position;
    null when memory runs out. */
std::unique_ptr<J2kCodeStreamDecoder>
J2kCreateCodeStreamDecoder(const J2kDecoderOptions &options,
                           J2kStream &in) noexcept;

/**
 * Delivers the tiles still being decoded by the worker threads, in
 * order; nothing to do without workers.
 *
 * @return -1 when one of them failed
 */
int
J2kFlushTiles(J2kDecoder &decoder) noexcept;

/* the actions, each: 0 to go on, 1 at the end of the code stream, -1 on
   failure */

int
J2kSocAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

int
J2kSizAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

int
J2kSotAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

int
J2kSodAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

int
J2kEocAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

/** COD, COC, RGN, QCD, QCC and POC */
int
J2kParamAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

int
J2kComAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

/** PPM and PPT: packed packet headers are not read */
int
J2kRefuseAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;
