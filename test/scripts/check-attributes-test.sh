#!/usr/bin/env bash
# scripts/check-attributes on a small tree: const functions of plain
# values pass (alone and planted one by one); each planted declaration
# that may read memory must be refused.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check="$here/../../scripts/check-attributes"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

fresh() {
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/src/Lib" "$tree/test/Lib"
  cat >"$tree/src/Lib/Lib.hpp" <<'CPP'
#pragma once
#include <string_view>

struct Size { unsigned width, height; };

/* a pure function may read through a reference: [[gnu::const]] in a
   comment is no declaration */
[[gnu::pure]] int
Area(const Size &size) noexcept;

[[gnu::const]] Size
Scale(Size size, unsigned percent) noexcept;

namespace Lib {
class Box {
  int left = 0;
public:
  [[gnu::const]] static int Clamp(int value, int low, int high) noexcept;
  [[gnu::pure]] int GetLeft() const noexcept { return left; }
  const char *Name() const noexcept { return "[[gnu::const]] int Bad(const int &x);"; }
};
} // namespace Lib
CPP
  printf '#include "Lib/Lib.hpp"\n' >"$tree/test/Lib/LibTest.cpp"
}

. "$here/planted-faults.sh"

fresh
out=$("$check" --root "$tree" 2>&1) || fail "the clean tree was refused: $out"

add() { printf '%s\n' "$1" >>"$tree/src/Lib/Lib.hpp"; }
# accepted: value parameters of a free function, of a static member
free_int_double() { add '[[gnu::const]] double Mix(int a, double b, unsigned c = 1) noexcept;'; }
static_member_values() { add 'struct Row { [[gnu::const]] static unsigned Height(Size s, bool big) noexcept; };'; }
constexpr_inline() { add '[[gnu::const]] constexpr int Twice(int x) noexcept { return 2 * x; }'; }
for plant in free_int_double static_member_values constexpr_inline; do
  fresh
  "$plant"
  out=$("$check" --root "$tree" 2>&1) || fail "$plant: refused: $out"
done

# refused: each plants one declaration that may read memory
reference_param() { add '[[gnu::const]] int Width(const Size &size) noexcept;'; }
pointer_param() { add '[[gnu::const]] int Length(const char *s) noexcept;'; }
string_view_param() { add '[[gnu::const]] bool IsEmpty(std::string_view s) noexcept;'; }
span_param() { add '[[gnu::const]] int Sum(std::span<const int> values) noexcept;'; }
iterator_param() { add '[[gnu::const]] int Deref(std::vector<int>::const_iterator i) noexcept;'; }
path_param() { add '[[gnu::const]] bool IsLua(Path file) noexcept;'; }
string_param() { add '[[gnu::const]] unsigned Count(std::string text) noexcept;'; }
non_static_member() { add 'struct Frame { int top; [[gnu::const]] int GetTop() const noexcept; };'; }
member_in_namespace() { add 'namespace N { class C : public Lib::Box { [[gnu::const]] bool IsSet() const noexcept; }; }'; }
allocating_result() { add '[[gnu::const]] std::vector<int> Rungs(double pitch);'; }
split_declaration() {
  add '[[gnu::const]]'
  add 'unsigned'
  add 'Diagonal(unsigned w,'
  add '         const unsigned &h) noexcept;'
}
in_a_test() { printf '[[gnu::const]] int Peek(int *p) noexcept;\n' >>"$tree/test/Lib/LibTest.cpp"; }

cases=(
  reference_param     'src/Lib/Lib.hpp:23: Width is [[gnu::const]] but its parameter "const Size &size" is a reference'
  pointer_param       'Length is [[gnu::const]] but its parameter "const char *s" is a pointer'
  string_view_param   'IsEmpty is [[gnu::const]] but its parameter "std::string_view s" is a std::string_view'
  span_param          'Sum is [[gnu::const]] but its parameter "std::span<const int> values" is a std::span'
  iterator_param      'Deref is [[gnu::const]] but its parameter "std::vector<int>::const_iterator i" is an iterator'
  path_param          'IsLua is [[gnu::const]] but its parameter "Path file" is a Path'
  string_param        'Count is [[gnu::const]] but its parameter "std::string text" is a std::string'
  non_static_member   'GetTop is [[gnu::const]] but a non-static member function, which reads *this'
  member_in_namespace 'IsSet is [[gnu::const]] but a non-static member function'
  allocating_result   'Rungs is [[gnu::const]] but its result is a class that owns memory'
  split_declaration   'src/Lib/Lib.hpp:23: Diagonal is [[gnu::const]] but its parameter "const unsigned &h" is a reference'
  in_a_test           'test/Lib/LibTest.cpp:2: Peek is [[gnu::const]] but its parameter "int *p" is a pointer'
)
refuse_each check-attributes "${cases[@]}"
