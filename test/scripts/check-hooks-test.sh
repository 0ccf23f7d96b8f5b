#!/usr/bin/env bash
# scripts/check-hooks on a small tree: passes as it stands, and refuses
# each fault one case plants in a fresh copy.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check="$here/../../scripts/check-hooks"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

fresh() {
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/src/Low" "$tree/docs"
  cat >"$tree/src/Low/Hooks.hpp" <<'CODE'
#pragma once
// Hook<void()> not_a_declaration;
inline Hook<void(std::function<void(int)>)> run_later{[](auto) {}};
namespace Low {
inline Hook<const char *()> name{[] { return "low"; }};
}
inline TestSeam<int()> clock{[] { return 0; }};
CODE
  cat >"$tree/docs/hooks.md" <<'DOC'
# Hooks

## Every hook and who installs it

| Hook (header under `src/`) | Installed by | Default |
|---|---|---|
| `run_later` (Low/Hooks.hpp) | the shell | nothing |
| `Low::name` (Low/Hooks.hpp) | the shell | "low" |

## Test seams

| Seam (header under `src/`) | What the program runs | Replaced by |
|---|---|---|
| `clock` (Low/Hooks.hpp) | 0 | tests |
DOC
}

. "$here/planted-faults.sh"

fresh
out=$("$check" --root "$tree" 2>&1) || fail "the clean tree was refused: $out"

undocumented() { printf 'inline Hook<void()> forgotten{[] {}};\n' >>"$tree/src/Low/Hooks.hpp"; }
row_of_nothing() { edit docs/hooks.md 's/`run_later`/`run_soon`/'; }
namespace_missing() { edit docs/hooks.md 's/`Low::name`/`name`/'; }
seam_as_hook() { edit src/Low/Hooks.hpp 's/TestSeam<int()>/Hook<int()>/'; }
seam_undocumented() { edit docs/hooks.md '/`clock`/d'; }

cases=(
  undocumented       'Hook forgotten is not in "Every hook and who installs it"'
  row_of_nothing     '"Every hook and who installs it" names run_soon, which is no declared Hook'
  namespace_missing  'Hook Low::name is not in "Every hook and who installs it"'
  seam_as_hook       'Hook clock is not in "Every hook and who installs it"'
  seam_undocumented  'TestSeam clock is not in "Test seams"'
)
refuse_each check-hooks "${cases[@]}"
