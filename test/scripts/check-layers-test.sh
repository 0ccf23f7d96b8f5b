#!/usr/bin/env bash
# scripts/check-layers on a three-library tree: passes as it stands, and
# fails on an include that runs up the layers and on a library whose
# folder lies inside the folder of a library that links it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check="$here/../../scripts/check-layers"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

fail() { echo "FAILED: $*"; exit 1; }
expect_fault() {   # expect_fault TEXT
  local out
  if out=$("$check" --root "$tree" 2>&1); then
    fail "no fault reported; wanted: $1"
  fi
  grep -qF "$1" <<<"$out" || fail "wanted \"$1\", got: $out"
}

cp -r "$here/layers/src" "$tree/"
"$check" --root "$tree" >/dev/null || fail "the layered tree was refused"

# an include up the layers
printf '#include "High/High.hpp"\n' >>"$tree/src/Low/Low.hpp"
expect_fault 'Low includes "High/High.hpp" of High, which Low does not link'

# a relative include into a library not linked is the same fault
cp -r "$here/layers/src" "$tree/"
printf '#include "../High/High.hpp"\n' >>"$tree/src/Base/Base.hpp"
expect_fault 'Base includes "../High/High.hpp" of High'

# a low library inside the folder of a library that links it
rm -rf "$tree/src" && cp -r "$here/layers/src" "$tree/"
mv "$tree/src/Low" "$tree/src/High/Low"
printf 'zeplor_add_library(Low DIR High/Low LINKS Base)\n' >"$tree/src/High/Low/CMakeLists.txt"
expect_fault 'src/High/Low: Low lies inside the folder of High, which links it'
echo "check-layers: all cases passed"
