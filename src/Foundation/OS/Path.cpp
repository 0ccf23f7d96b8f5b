#include "Path.hpp"
#include "Foundation/Util/StringCompare.hpp"

#include <algorithm>
#include <cstring>

namespace {

/* The later of the last '/' and the last '\\', or null. */
const char *
FindLastSeparator(const char *s) noexcept
{
  const char *slash = std::strrchr(s, '/');
  const char *backslash = std::strrchr(s, '\\');
  if (slash == nullptr)
    return backslash;
  if (backslash == nullptr)
    return slash;
  return slash > backslash ? slash : backslash;
}

std::unique_ptr<char[]>
Concat(std::string_view a, std::string_view b, std::string_view c)
{
  const std::size_t size = a.size() + b.size() + c.size();
  std::unique_ptr<char[]> result{new char[size + 1]};
  char *p = result.get();
  p = std::copy(a.begin(), a.end(), p);
  p = std::copy(b.begin(), b.end(), p);
  p = std::copy(c.begin(), c.end(), p);
  *p = 0;
  return result;
}

} // namespace

bool
Path::Equals(Path other) const noexcept
{
  if (value == nullptr || other.value == nullptr)
    return value == other.value;
  return std::strcmp(value, other.value) == 0;
}

Path
Path::GetBase() const noexcept
{
  if (value == nullptr)
    return nullptr;

  const char *separator = FindLastSeparator(value);
  const char *base = separator != nullptr ? separator + 1 : value;
  if (*base == 0)
    return nullptr;
  return base;
}

AllocatedPath
Path::GetParent() const
{
  if (value == nullptr)
    return nullptr;

  const char *separator = FindLastSeparator(value);
  if (separator == nullptr)
    return AllocatedPath::FromUTF8(".");

  if (separator == value)
    /* the parent of "/name" is the root; of a stored "\name" we cannot
       tell */
    return AllocatedPath::FromUTF8(*separator == '/' ? "/" : ".");

  return AllocatedPath::FromUTF8(std::string_view(value, separator - value));
}

const char *
Path::GetSuffix() const noexcept
{
  const Path base = GetBase();
  if (base == nullptr)
    return nullptr;

  const char *dot = std::strrchr(base.c_str() + 1, '.');
  return dot;
}

AllocatedPath
Path::WithSuffix(const char *suffix) const
{
  if (value == nullptr)
    return nullptr;

  const char *old = GetSuffix();
  const std::string_view head = old != nullptr
    ? std::string_view(value, old - value)
    : std::string_view(value);
  return AllocatedPath{Concat(head, Path{suffix}.ToStringView(), {})};
}

Path
Path::RelativeTo(Path base) const noexcept
{
  if (value == nullptr || base.value == nullptr || *base.value == 0)
    return nullptr;

  const std::size_t n = std::strlen(base.value);
  if (std::strncmp(value, base.value, n) != 0)
    return nullptr;

  const char *rest = value + n;
  if (!IsPathSeparator(base.value[n - 1])) {
    if (!IsPathSeparator(*rest))
      return nullptr;
    ++rest;
  }
  /* else the base was given with its trailing separator */

  if (*rest == 0)
    /* the base itself is not inside the base */
    return nullptr;
  return rest;
}

bool
Path::IsValidFilename() const noexcept
{
  if (value == nullptr || *value == 0)
    return false;

  const std::string_view name{value};
  if (name == "." || name == "..")
    return false;

  if (name.back() == '.' || name.back() == ' ')
    return false;

  for (const char ch : name) {
    if ((unsigned char)ch < 0x20)
      return false;
    if (std::strchr("<>:\"/\\|?*", ch) != nullptr)
      return false;
  }

  return true;
}

bool
Path::HasParentReference() const noexcept
{
  if (value == nullptr)
    return false;

  for (const char *p = value; (p = std::strstr(p, "..")) != nullptr; ++p) {
    const bool starts = p == value || IsPathSeparator(p[-1]);
    const bool ends = p[2] == 0 || IsPathSeparator(p[2]);
    if (starts && ends)
      return true;
  }

  return false;
}

bool
Path::IsBareName() const noexcept
{
  return value != nullptr && std::strpbrk(value, "/\\") == nullptr;
}

bool
Path::EndsWithIgnoreCase(const char *suffix) const noexcept
{
  if (value == nullptr || suffix == nullptr)
    return false;

  const std::size_t length = std::strlen(value);
  const std::size_t suffix_length = std::strlen(suffix);
  if (length < suffix_length)
    return false;

  const char *tail = value + length - suffix_length;
  for (std::size_t i = 0; i < suffix_length; ++i)
    if (ToLowerASCII(tail[i]) != ToLowerASCII(suffix[i]))
      return false;
  return true;
}

bool
IsAbsolutePath(Path path) noexcept
{
  return path.c_str() != nullptr && path.c_str()[0] == '/';
}

bool
PathBaseLess::operator()(Path a, Path b) const noexcept
{
  const Path base_a = a.GetBase(), base_b = b.GetBase();
  return base_a.ToStringView() < base_b.ToStringView();
}

AllocatedPath::AllocatedPath(Path src)
{
  if (src.c_str() != nullptr)
    value = Concat(src.ToStringView(), {}, {});
}

AllocatedPath
AllocatedPath::FromUTF8(std::string_view src)
{
  return AllocatedPath{Concat(src, {}, {})};
}

AllocatedPath
AllocatedPath::FromUTF8(const char *src)
{
  return AllocatedPath{Path{src}};
}

AllocatedPath
AllocatedPath::Build(std::string_view a, std::string_view b)
{
  return AllocatedPath{Concat(a, "/", b)};
}

AllocatedPath
AllocatedPath::Build(Path a, std::string_view b)
{
  if (a.IsNull())
    return nullptr;
  return Build(a.ToStringView(), b);
}

AllocatedPath
AllocatedPath::BuildFromCStrings(const char *a, const char *b)
{
  return Build(Path{a}.ToStringView(), Path{b}.ToStringView());
}
