#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <memory>
#include <string_view>

class AllocatedPath;

/*
 * File-system paths are UTF-8 strings.  The separator written is '/';
 * stored paths written on another system may use '\\', so taking a path
 * apart accepts either.
 */

/** True for '/' and '\\'. */
constexpr bool
IsPathSeparator(char ch) noexcept
{
  return ch == '/' || ch == '\\';
}

/**
 * A borrowed pointer to a NUL-terminated UTF-8 path.  A null pointer means
 * that there is no path, which differs from the empty path.
 */
class Path {
  const char *value = nullptr;

public:
  constexpr Path() noexcept = default;
  constexpr Path(std::nullptr_t) noexcept {}
  constexpr Path(const char *_value) noexcept : value(_value) {}

  constexpr bool IsNull() const noexcept { return value == nullptr; }
  constexpr bool empty() const noexcept { return value == nullptr || *value == 0; }
  constexpr explicit operator bool() const noexcept { return value != nullptr; }

  /** The text; null for a null path. */
  constexpr const char *c_str() const noexcept { return value; }

  /** The text as a view; empty for a null path. */
  std::string_view ToStringView() const noexcept {
    return value != nullptr ? std::string_view{value} : std::string_view{};
  }

  std::size_t length() const noexcept { return ToStringView().size(); }

  /** Two null paths are equal; otherwise byte-wise (case-sensitive). */
  [[gnu::pure]] bool Equals(Path other) const noexcept;

  bool operator==(Path other) const noexcept { return Equals(other); }

  /** The part after the last separator; the whole path without one; null
      when that part is empty or the path is null. */
  [[gnu::pure]] Path GetBase() const noexcept;

  /** The part before the last separator; "." when there is none or when
      it is the first character ("/" for the root of an absolute path). */
  AllocatedPath GetParent() const;

  /** The last dot of the base name (not its first character), or null. */
  [[gnu::pure]] const char *GetSuffix() const noexcept;

  /** The path with its suffix replaced by @p suffix, or @p suffix appended
      when it has none. */
  AllocatedPath WithSuffix(const char *suffix) const;

  /** When the path lies inside @p base (base, a separator, the rest), the
      rest; otherwise null. */
  [[gnu::pure]] Path RelativeTo(Path base) const noexcept;

  /** A single file name that the file system accepts: not empty, not
      "." or "..", no trailing dot or space, no control character and none
      of < > : " / \ | ? *. */
  [[gnu::pure]] bool IsValidFilename() const noexcept;

  /** True when ".." occurs as a whole component. */
  [[gnu::pure]] bool HasParentReference() const noexcept;

  /** True when the path holds neither '/' nor '\\'. */
  [[gnu::pure]] bool IsBareName() const noexcept;

  [[gnu::pure]] bool EndsWithIgnoreCase(const char *suffix) const noexcept;
};

/** True for a path starting with '/'. */
[[gnu::pure]] bool
IsAbsolutePath(Path path) noexcept;

/** Orders paths by byte-wise comparison of their base names. */
struct PathBaseLess {
  [[gnu::pure]] bool operator()(Path a, Path b) const noexcept;
};

/**
 * An owned path: one heap block holding the NUL-terminated text.  A null
 * AllocatedPath (no block) means that there is no path.  Movable; copied
 * only explicitly.
 */
class AllocatedPath {
  std::unique_ptr<char[]> value;

  explicit AllocatedPath(std::unique_ptr<char[]> &&_value) noexcept
    : value(std::move(_value)) {}

  friend class Path;

public:
  AllocatedPath() noexcept = default;
  AllocatedPath(std::nullptr_t) noexcept {}

  /** An owned copy; null for a null path. */
  explicit AllocatedPath(Path src);

  AllocatedPath(AllocatedPath &&) noexcept = default;
  AllocatedPath &operator=(AllocatedPath &&) noexcept = default;
  AllocatedPath(const AllocatedPath &) = delete;
  AllocatedPath &operator=(const AllocatedPath &) = delete;

  /** An owned copy of a UTF-8 text. */
  static AllocatedPath FromUTF8(std::string_view src);
  /** An owned copy; null for null. */
  static AllocatedPath FromUTF8(const char *src);

  /** @p a, '/', @p b; the separator is always inserted. */
  static AllocatedPath Build(std::string_view a, std::string_view b);
  /** The same; a null @p a gives a null path. */
  static AllocatedPath Build(Path a, std::string_view b);
  static AllocatedPath Build(const char *a, std::string_view b) {
    return Build(Path{a}, b);
  }
  static AllocatedPath BuildFromCStrings(const char *a, const char *b);

  AllocatedPath Clone() const { return AllocatedPath{Path(*this)}; }

  bool IsNull() const noexcept { return value == nullptr; }
  bool empty() const noexcept { return Path(*this).empty(); }
  explicit operator bool() const noexcept { return value != nullptr; }

  const char *c_str() const noexcept { return value.get(); }

  operator Path() const noexcept { return value.get(); }

  std::string_view ToStringView() const noexcept {
    return Path(*this).ToStringView();
  }

  bool operator==(Path other) const noexcept {
    return Path(*this).Equals(other);
  }

  Path GetBase() const noexcept { return Path(*this).GetBase(); }
  AllocatedPath GetParent() const { return Path(*this).GetParent(); }
  const char *GetSuffix() const noexcept { return Path(*this).GetSuffix(); }
  AllocatedPath WithSuffix(const char *suffix) const {
    return Path(*this).WithSuffix(suffix);
  }
  Path RelativeTo(Path base) const noexcept {
    return Path(*this).RelativeTo(base);
  }
  bool IsValidFilename() const noexcept { return Path(*this).IsValidFilename(); }
  bool HasParentReference() const noexcept {
    return Path(*this).HasParentReference();
  }
  bool IsBareName() const noexcept { return Path(*this).IsBareName(); }
  bool EndsWithIgnoreCase(const char *suffix) const noexcept {
    return Path(*this).EndsWithIgnoreCase(suffix);
  }
};

/* "{}" prints the path's text (nothing for a null path). */
template<>
struct fmt::formatter<Path> : fmt::formatter<std::string_view> {
  template<typename FormatContext>
  auto format(Path path, FormatContext &ctx) const {
    return fmt::formatter<std::string_view>::format(path.ToStringView(), ctx);
  }
};

template<>
struct fmt::formatter<AllocatedPath> : fmt::formatter<Path> {
  template<typename FormatContext>
  auto format(const AllocatedPath &path, FormatContext &ctx) const {
    return fmt::formatter<Path>::format(Path(path), ctx);
  }
};
