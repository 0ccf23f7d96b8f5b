# Shared by the checks' own tests: each sets $check, $tree (a scratch
# folder) and fresh() (the clean tree there), then sources this file.

fail() { echo "FAILED: $*"; exit 1; }
# the tree in a sed-edited form: edit FILE SED-SCRIPT
edit() { sed -i "$2" "$tree/$1"; }

# refuse_each NAME PLANT WANTED [PLANT WANTED …]: every plant on a fresh
# copy must make the check fail with a message holding its WANTED text.
refuse_each() {
  local name=$1 plant wanted out
  shift
  local count=$(($# / 2))
  while (($# >= 2)); do
    plant=$1 wanted=$2
    shift 2
    fresh
    "$plant"
    if out=$("$check" --root "$tree" 2>&1); then
      fail "$plant: no fault reported; wanted: $wanted"
    fi
    grep -qF "$wanted" <<<"$out" || fail "$plant: wanted \"$wanted\", got: $out"
  done
  echo "$name: all $count cases refused, the clean tree passed"
}
