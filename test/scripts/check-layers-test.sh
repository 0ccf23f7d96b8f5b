#!/usr/bin/env bash
# scripts/check-layers on a small tree (Base 0; Low 1; High and Side 2; the
# program app 3, with its layers and links in docs/architecture.md): passes as
# it stands, and refuses each fault one case plants in a fresh copy.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check="$here/../../scripts/check-layers"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

fresh() { rm -rf "$tree"/* && cp -r "$here/layers/." "$tree/"; }

. "$here/planted-faults.sh"

fresh
out=$("$check" --root "$tree" 2>&1) || fail "the layered tree was refused: $out"

# Each case: a function that plants one fault, then the fault it must give.
include_up() { printf '#include "High/High.hpp"\n' >>"$tree/src/Low/Low.hpp"; }
relative_include_up() { printf '#include "../High/High.hpp"\n' >>"$tree/src/Base/Base.hpp"; }
angle_include_up() { printf '#include <High/High.hpp>\n' >>"$tree/src/Low/Low.hpp"; }
angle_include_sideways() { printf '#include <Side/Side.hpp>\n' >>"$tree/src/High/High.hpp"; }
folder_inside_linker() {
  mv "$tree/src/Low" "$tree/src/High/Low"
  printf 'zeplor_add_library(Low LAYER 1 DIR High/Low LINKS Base)\n' >"$tree/src/High/Low/CMakeLists.txt"
}
# no cycle: only the layers refuse these links
link_same_layer() { edit src/High/CMakeLists.txt 's/LINKS Low/LINKS Low Side/'; }
link_higher_layer() { printf 'target_link_libraries(Low PUBLIC Side)\n' >>"$tree/src/Low/CMakeLists.txt"; }
program_links_its_layer() { edit docs/architecture.md 's/^| 3 | `app`/| 2 | `app`/'; }
layer_not_in_table() { edit src/Low/CMakeLists.txt 's/LAYER 1/LAYER 2/'; }
table_not_in_build() { edit docs/architecture.md 's/^| 1 | `Low`/| 0 | `Low`/'; }
no_layer() { edit src/Side/CMakeLists.txt 's/ LAYER 2//'; }
layer_no_number() { edit src/Side/CMakeLists.txt 's/LAYER 2/LAYER two/'; }
no_row() { edit docs/architecture.md '/`Side`/d'; }
row_of_nothing() { printf '| 4 | `Gone` | Base |\n' >>"$tree/docs/architecture.md"; }
no_table() { rm "$tree/docs/architecture.md"; }
# the links column against the build files, both ways
link_not_in_row() { printf 'target_link_libraries(Side PUBLIC Low)\n' >>"$tree/src/Side/CMakeLists.txt"; }
row_names_unlinked() { edit docs/architecture.md '/`Side`/s/| Base |$/| Base Low |/'; }
program_row_names_unlinked() { edit docs/architecture.md '/`app`/s/| High |$/| High Low |/'; }

cases=(
  include_up              'Low includes "High/High.hpp" of High, which Low does not link'
  relative_include_up     'Base includes "../High/High.hpp" of High'
  angle_include_up        'src/Low/Low.hpp:9: Low includes <High/High.hpp> of High, which Low does not link'
  angle_include_sideways  'High includes <Side/Side.hpp> of Side, which High does not link'
  folder_inside_linker    'src/High/Low: Low lies inside the folder of High, which links it'
  link_same_layer         'src/High/CMakeLists.txt: High (layer 2) links Side (layer 2), which is not in a lower layer'
  link_higher_layer       'src/Low/CMakeLists.txt: Low (layer 1) links Side (layer 2), which is not in a lower layer'
  program_links_its_layer 'app (layer 2) links High (layer 2), which is not in a lower layer'
  layer_not_in_table      'src/Low/CMakeLists.txt: Low is in layer 2, but docs/architecture.md puts it in layer 1'
  table_not_in_build      'Low is in layer 1, but docs/architecture.md puts it in layer 0'
  no_layer                'src/Side/CMakeLists.txt: Side has no LAYER'
  layer_no_number         'Side has LAYER "two", not a number'
  no_row                  'Side is in layer 2, but docs/architecture.md has no row for it'
  row_of_nothing          'docs/architecture.md: a row for Gone, which no build file under src/ defines'
  no_table                'docs/architecture.md: missing'
  link_not_in_row         'docs/architecture.md: src/Side/CMakeLists.txt links Low to Side, which the row of Side does not name'
  row_names_unlinked      'docs/architecture.md: the row of Side names Low, which src/Side/CMakeLists.txt does not link to Side'
  program_row_names_unlinked 'the row of app names Low, which src/High/CMakeLists.txt does not link to app'
)
refuse_each check-layers "${cases[@]}"
