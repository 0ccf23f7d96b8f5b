#!/usr/bin/env bash
# scripts/check-names on a small tree: two libraries with a Hooks.hpp each
# and a third that uses one of them passes, as does a name twin in an
# ignored build folder; each case plants one fault in a fresh copy and
# must be refused with it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check="$here/../../scripts/check-names"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# the names are those git tracks or would add
git -C "$tree" init -q

fresh() {
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/src/Low/Sub" "$tree/src/High" "$tree/src/Top" "$tree/test/High"
  printf '#pragma once\n' >"$tree/src/Low/Sub/Hooks.hpp"
  printf '#pragma once\n' >"$tree/src/High/Hooks.hpp"
  printf '#include "Hooks.hpp"\n' >"$tree/src/High/High.cpp"
  # a library's own tests are inside it
  printf '#include "High/Hooks.hpp"\n' >"$tree/test/High/HighTest.cpp"
  printf '#include "Low/Sub/Hooks.hpp"\n' >"$tree/src/Top/Top.cpp"
  printf '/build/\n' >"$tree/.gitignore"
  mkdir -p "$tree/build/src/High"
  touch "$tree/build/src/High/HOOKS.hpp"
}

. "$here/planted-faults.sh"

fresh
out=$("$check" --root "$tree" 2>&1) || fail "the tree was refused: $out"

both_from_outside() { printf '#include <High/Hooks.hpp>\n' >>"$tree/src/Top/Top.cpp"; }
from_a_benchmark() { mkdir -p "$tree/bench" && printf '#include "High/Hooks.hpp"\n' >"$tree/bench/HighBench.cpp"; }
test_prefix() { touch "$tree/test/High/TestHigh.cpp"; }
# a case-insensitive checkout holds one of each pair
file_beside() { printf '#pragma once\n' >"$tree/src/High/hooks.hpp"; }
folder_beside() { mkdir -p "$tree/src/high" && touch "$tree/src/high/Other.cpp"; }
folder_at_the_top() { mkdir -p "$tree/Test" && touch "$tree/Test/notes.txt"; }
# there a wrongly cased include or search finds the other file
names_apart() { touch "$tree/src/Low/Sub/TopGlue.hpp" "$tree/src/Top/TOPGlue.hpp"; }
pages_apart() { touch "$tree/README.md" "$tree/src/High/Readme.md"; }

cases=(
  both_from_outside 'Hooks.hpp:'
  from_a_benchmark  'Hooks.hpp:'
  test_prefix       'TestHigh.cpp: test sources are named XTest.cpp'
  file_beside       'src/High/Hooks.hpp, src/High/hooks.hpp: paths that differ only in letter case'
  folder_beside     'src/High, src/high: paths that differ only in letter case'
  folder_at_the_top 'Test, test: paths that differ only in letter case'
  names_apart       'src/Top/TOPGlue.hpp, src/Low/Sub/TopGlue.hpp: file names that differ only in letter case'
  pages_apart       'README.md, src/High/Readme.md: file names that differ only in letter case'
)
refuse_each check-names "${cases[@]}"
