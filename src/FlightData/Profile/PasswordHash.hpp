#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

/*
 * Salted, iterated password hashes: PBKDF2-HMAC-SHA-256 (RFC 8018) with a
 * random 16-byte salt.  The stored form is
 * "$pbkdf2-sha256$<iterations>$<salt hex>$<digest hex>".
 */

/** The prefix that tells a stored hash from any other text. */
constexpr std::string_view PASSWORD_HASH_PREFIX = "$pbkdf2-sha256$";

constexpr unsigned PASSWORD_HASH_ITERATIONS = 100000;

/** PBKDF2-HMAC-SHA-256 into @p out (any length). */
void
Pbkdf2HmacSha256(std::string_view password, std::span<const std::byte> salt,
                 unsigned iterations, std::span<std::byte> out) noexcept;

/**
 * The stored form of a password hash with a new random salt.
 *
 * @throws std::system_error when no random bytes are available
 */
std::string
HashPassword(std::string_view password,
             unsigned iterations = PASSWORD_HASH_ITERATIONS);

[[gnu::pure]] inline bool
IsPasswordHash(std::string_view stored) noexcept
{
  return stored.starts_with(PASSWORD_HASH_PREFIX);
}

/**
 * Does @p password give the stored hash?  False for a malformed stored
 * form (also one whose iteration count is out of bounds).  The digests
 * are compared in constant time.
 */
[[gnu::pure]] bool
VerifyPasswordHash(std::string_view stored, std::string_view password) noexcept;
