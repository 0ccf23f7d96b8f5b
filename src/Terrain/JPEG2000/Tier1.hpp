#pragma once

#include <cstddef>
#include <cstdint>

struct J2kDecoder;
struct J2kTile;
struct J2kCodeBlock;

/*
 * Tier-1: the MQ arithmetic decoder, the context modelling and the
 * coding passes that turn the coded segments of each code block into
 * coefficients (ISO/IEC 15444-1 Annexes C and D).
 */

/* the neighbourhood of one coefficient as the context functions below
   take it (the coding passes keep a packed form of their own and map
   it onto these tables) */
namespace J2kFlag {
constexpr uint32_t SIG_NE = 1 << 0, SIG_SE = 1 << 1, SIG_SW = 1 << 2,
  SIG_NW = 1 << 3, SIG_N = 1 << 4, SIG_E = 1 << 5, SIG_S = 1 << 6,
  SIG_W = 1 << 7;
constexpr uint32_t NEG_N = 1 << 8, NEG_E = 1 << 9, NEG_S = 1 << 10,
  NEG_W = 1 << 11;
constexpr uint32_t SIG = 1 << 12, REFINED = 1 << 13, VISITED = 1 << 14;

/** this coefficient is negative */
constexpr uint32_t NEG = 1 << 15;

/** with vertically causal contexts, what the last row of a stripe may
    not see of the stripe below */
constexpr uint32_t CAUSAL_MASK = ~(SIG_SE | SIG_SW | SIG_S | NEG_S);
} // namespace J2kFlag

/* context numbers */
namespace J2kContext {
constexpr unsigned RUN_LENGTH = 0;
constexpr unsigned ZERO_CODING = 1; /* 1 to 9 */
constexpr unsigned REFINEMENT = 10; /* 10 to 12 */
constexpr unsigned SIGN = 13; /* 13 to 17 */
constexpr unsigned UNIFORM = 18;
constexpr unsigned COUNT = 19;
} // namespace J2kContext

/** The zero-coding context (1 to 9) of a flag word in a band of the
    given orientation. */
unsigned
J2kZeroCodingContext(unsigned orientation, uint32_t flags) noexcept;

/** The sign-coding context (13 to 17) of a flag word; @p xor_bit gets
    the bit to XOR the decision with. */
unsigned
J2kSignContext(uint32_t flags, unsigned &xor_bit) noexcept;

/** The magnitude-refinement context (10 to 12) of a flag word. */
constexpr unsigned
J2kRefinementContext(uint32_t flags) noexcept
{
  return flags & J2kFlag::REFINED
    ? J2kContext::REFINEMENT + 2
    : (flags & 0xff) != 0 ? J2kContext::REFINEMENT + 1 : J2kContext::REFINEMENT;
}

/**
 * What a context holds: Qe in bits 0 to 15, and from bit 16 the state's
 * index 2 × state + MPS in the table below (so the MPS is bit 16).  Qe
 * and the MPS come with the context itself; only the next states need
 * a load, which does not wait for the decision.
 */
using J2kMqContext = uint64_t;

constexpr J2kMqContext
J2kMqPack(unsigned qe, unsigned index) noexcept
{
  return J2kMqContext(qe) | J2kMqContext(index) << 16;
}

/** Table C.2, held twice (entry 2 × state + MPS): per entry the packed
    next state after an MPS decision (low 32 bits) and after an LPS one
    (high 32 bits), a pair that a shift by the decision picks from. */
struct J2kMqStateTable {
  uint64_t next[94];

  /** Qe per entry */
  uint16_t qe[94];
};

extern const J2kMqStateTable j2k_mq_state_table;

/**
 * The MQ decoder of ISO/IEC 15444-1 C.3 over a segment in memory.  When
 * the data is used up it feeds 1 bits; it never fails.
 */
class J2kMqDecoder {
public:
  /**
   * The registers and the input position.  The coding passes copy them
   * into a local for the length of a pass, so that they stay in machine
   * registers while the flag words around them are written.
   */
  struct Registers {
    uint32_t a = 0;

    /**
     * The register C of the standard in the upper 32 bits, and below it
     * the bytes read ahead, so that a byte is fetched once per 32 bits
     * or so rather than once per 8.  @a ct counts all the bits shifts
     * may take before more input is needed.
     */
    uint64_t c = 0;
    int ct = 0;

    /** the input position, in memory (the decoder's): it is needed
        once in many decisions, so it need not hold machine registers */
    struct Input {
      const uint8_t *p = nullptr, *end = nullptr;
    } *in = nullptr;

    /** DECODE: one decision in the context @p cx. */
    [[gnu::always_inline]]
    unsigned Decode(J2kMqContext &cx) noexcept {
      const J2kMqContext s = cx;
      const uint32_t qe = uint32_t(s) & 0xffff;
      const unsigned mps = unsigned(s >> 16) & 1;
      const uint64_t next = j2k_mq_state_table.next[s >> 16];
      a -= qe;

      if ((c >> 48) < qe) {
        /* LPS sub-interval, with the conditional exchange */
        unsigned d;
        if (a < qe) {
          d = mps;
          cx = uint32_t(next);
        } else {
          d = mps ^ 1;
          cx = next >> 32;
        }
        a = qe;
        Renormalise();
        return d;
      }

      c -= uint64_t(qe) << 48;
      if (a & 0x8000)
        /* the common case: no renormalisation */
        return mps;

      unsigned d;
      if (a < qe) {
        d = mps ^ 1;
        cx = next >> 32;
      } else {
        d = mps;
        cx = uint32_t(next);
      }
      Renormalise();
      return d;
    }

    /** Decode() without a branch on the decision, for contexts whose
        decisions are close to random: a wrong guess costs more than
        computing both outcomes. */
    [[gnu::always_inline]]
    unsigned DecodeEven(J2kMqContext &cx) noexcept {
      const J2kMqContext s = cx;
      const uint32_t qe = uint32_t(s) & 0xffff;
      const uint64_t pair = j2k_mq_state_table.next[s >> 16];
      const uint64_t cq = uint64_t(qe) << 48;
      const uint32_t a1 = a - qe;

      /* masks rather than conditions (the compiler turns those into
         branches), each from a borrow: all ones in the LPS
         sub-interval, and all ones where the decision is the LPS */
      const uint64_t in_lps = -uint64_t(c < cq);
      const uint64_t lps = in_lps ^ -uint64_t(a1 < qe);

      a = a1 ^ ((a1 ^ qe) & uint32_t(in_lps));
      c -= cq & ~in_lps;
      const uint64_t next = uint32_t(pair >> (lps & 32));
      const uint64_t moved = -uint64_t(a < 0x8000);
      cx = s ^ ((s ^ next) & moved);
      const unsigned d = unsigned((s >> 16) ^ lps) & 1;
      Renormalise();
      return d;
    }

    /** RENORMD: all the shifts at once */
    [[gnu::always_inline]]
    void Renormalise() noexcept {
      /* a is never 0 here: at least Qe, or a 16-bit value below 0x8000
         that is at least 0x8000 - 0x5601 */
      int n = __builtin_clz(a) - 16;
      if (n > ct) [[unlikely]] {
        do {
          a <<= ct;
          c <<= ct;
          n -= ct;
          ct = 0;
          Fill();
        } while (n > ct);
      }
      a <<= n;
      c <<= n;
      ct -= n;
    }

    /**
     * BYTEIN as often as C has room, each byte added at the place where
     * the standard's decoder would add it once the bits before it are
     * shifted out.  A byte after 0xFF whose top bit is set carries into
     * the bits before it, which must not happen before they are
     * decided: that byte waits until @a ct is 0.
     */
    void Fill() noexcept {
      const uint8_t *p = in->p, *const end = in->end;
      while (ct <= 32) {
        if (end - p > 1) {
          const unsigned b = p[0], b1 = p[1];
          if (b == 0xff) {
            if (b1 > 0x8f) {
              /* a marker code: ones instead, but the byte is consumed */
              c += uint64_t(0xff) << (40 - ct);
              ct += 8;
            } else {
              if (b1 >= 0x80 && ct > 0)
                break;
              c += uint64_t(b1) << (41 - ct);
              ct += 7;
            }
          } else {
            c += uint64_t(b1) << (40 - ct);
            ct += 8;
          }
          ++p;
        } else {
          /* the data is used up: ones from now on */
          p = end;
          c += uint64_t(0xff) << (40 - ct);
          ct += 8;
        }
      }
      in->p = p;
    }
  };

private:
  Registers::Input input;
  Registers r;

  /** per context (64 bits wide: a store of a char or a 32-bit type
      could alias the flag words or the coefficients and force them to
      be reloaded) */
  J2kMqContext contexts[J2kContext::COUNT];

public:
  J2kMqDecoder() noexcept {
    r.in = &input;
    ResetContexts();
  }

  /* the registers point into the decoder */
  J2kMqDecoder(const J2kMqDecoder &) = delete;
  J2kMqDecoder &operator=(const J2kMqDecoder &) = delete;

  /** The initial states of Table D.7. */
  void ResetContexts() noexcept;

  void SetContext(unsigned context, unsigned state, unsigned mps) noexcept {
    const unsigned index = 2 * state + mps;
    contexts[context] = J2kMqPack(j2k_mq_state_table.qe[index], index);
  }

  /** @return the state (0 to 46) of a context */
  unsigned GetState(unsigned context) const noexcept {
    return unsigned(contexts[context] >> 17);
  }

  unsigned GetMps(unsigned context) const noexcept {
    return unsigned(contexts[context] >> 16) & 1;
  }

  /** INITDEC over @p length bytes at @p data (which must outlive the
      decoding); the contexts keep their states. */
  void Init(const uint8_t *data, std::size_t length) noexcept;

  /** DECODE: one decision in @p context. */
  [[gnu::always_inline]]
  unsigned Decode(unsigned context) noexcept {
    return r.Decode(contexts[context]);
  }

  /** true once the data is read to its end */
  bool IsEnd() const noexcept {
    return input.p >= input.end;
  }

  const Registers &GetRegisters() const noexcept {
    return r;
  }

  void SetRegisters(const Registers &_r) noexcept {
    r = _r;
  }

  J2kMqContext *GetContexts() noexcept {
    return contexts;
  }
};

/**
 * Decodes every segment of one code block into its window of the
 * tile-component matrix, and frees the segments.
 *
 * @param orientation the band's orientation (J2kOrientation)
 * @param num_bitplanes Mb of the band
 * @param roi_shift the band's ROI shift
 * @param style the code-block style bits
 * @param max_layers segments of this layer and above are not decoded
 * @return 0, or -1 when a raw pass fails or memory runs out
 */
int
J2kDecodeCodeBlock(J2kCodeBlock &cb, unsigned orientation, int num_bitplanes,
                   int roi_shift, unsigned style, unsigned max_layers) noexcept;

/**
 * Decodes every code block of the tile (component, resolution level,
 * band, precinct, code block).
 *
 * @return 0 or -1
 */
int
J2kDecodeCodeBlocks(J2kDecoder &decoder, J2kTile &tile) noexcept;
