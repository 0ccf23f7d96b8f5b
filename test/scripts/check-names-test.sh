#!/usr/bin/env bash
# scripts/check-names on a small tree: two libraries with a Hooks.hpp each
# and a third that uses one of them passes; each case plants one fault in
# a fresh copy and must be refused with it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check="$here/../../scripts/check-names"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

fresh() {
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/src/Low/Sub" "$tree/src/High" "$tree/src/Top" "$tree/test/High"
  printf '#pragma once\n' >"$tree/src/Low/Sub/Hooks.hpp"
  printf '#pragma once\n' >"$tree/src/High/Hooks.hpp"
  printf '#include "Hooks.hpp"\n' >"$tree/src/High/High.cpp"
  # a library's own tests are inside it
  printf '#include "High/Hooks.hpp"\n' >"$tree/test/High/HighTest.cpp"
  printf '#include "Low/Sub/Hooks.hpp"\n' >"$tree/src/Top/Top.cpp"
}

. "$here/planted-faults.sh"

fresh
out=$("$check" --root "$tree" 2>&1) || fail "the tree was refused: $out"

both_from_outside() { printf '#include <High/Hooks.hpp>\n' >>"$tree/src/Top/Top.cpp"; }
from_a_benchmark() { mkdir -p "$tree/bench" && printf '#include "High/Hooks.hpp"\n' >"$tree/bench/HighBench.cpp"; }
test_prefix() { touch "$tree/test/High/TestHigh.cpp"; }

cases=(
  both_from_outside 'Hooks.hpp:'
  from_a_benchmark  'Hooks.hpp:'
  test_prefix       'TestHigh.cpp: test sources are named XTest.cpp'
)
refuse_each check-names "${cases[@]}"
