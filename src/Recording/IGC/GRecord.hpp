#pragma once

#include "Foundation/OS/Path.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class BufferedOutputStream;

/**
 * The key of the security record: the initial chaining values of the
 * four digest contexts (four 32-bit words each).
 */
using IGCKey = std::array<std::uint32_t, 16>;

/** The key of every flight: built in and the same in every Zeplor, so
    that any Zeplor verifies any flight; never stored, never logged. */
extern const IGCKey DEFAULT_IGC_KEY;

/** 128 hexadecimal digits, each word most significant digit first. */
std::string
FormatIGCKey(const IGCKey &key) noexcept;

/** False unless @p text is exactly 128 hexadecimal digits. */
bool
ParseIGCKey(std::string_view text, IGCKey &key) noexcept;

/** One MD5 computation (RFC 1321) from a chosen initial state. */
class KeyedMD5 {
  std::uint32_t state[4];
  std::uint64_t count;
  std::uint8_t block[64];

public:
  void Init(const std::uint32_t initial[4]) noexcept;
  void Append(std::uint8_t ch) noexcept;
  void Finalize() noexcept;

  /** 32 lower-case hexadecimal digits */
  void GetDigest(char *dest) const noexcept;

private:
  void Transform() noexcept;
};

/**
 * The security record of an IGC file: four keyed digests over the
 * file's lines, written as eight G lines.  It shows that a file was
 * changed after the flight to whoever knows the key; it is no
 * signature.
 */
class GRecord {
public:
  static constexpr std::size_t DIGEST_LENGTH = 128;

private:
  KeyedMD5 md5[4];
  bool ignore_comma;
  IGCKey key;

public:
  explicit GRecord(const IGCKey &_key = DEFAULT_IGC_KEY) noexcept
    :key(_key) {
    Initialize();
  }

  void Initialize() noexcept;

  /** One line without its line end; applies the line rules. */
  void AppendRecordToBuffer(std::string_view line) noexcept;

  void FinalizeBuffer() noexcept;

  /** The 128-character digest text. */
  std::string GetDigest() const noexcept;

  /** Writes the digest as eight G lines. */
  void WriteTo(BufferedOutputStream &os) const;

  /** Feeds every line of a file. */
  void LoadFileToBuffer(Path path);

  /**
   * @throws std::runtime_error "Invalid G record" or "G record too
   * large", or a file error
   */
  void VerifyGRecordInFile(Path path);

  /** Appends the G lines to an existing file. */
  void AppendGRecordToFile(Path path);
};

/** The G text of a file, at most 128 characters. */
std::string
ReadGRecordFromFile(Path path);
