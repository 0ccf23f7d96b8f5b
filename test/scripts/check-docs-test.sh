#!/usr/bin/env bash
# scripts/check-docs on a small tree (a library Low with its page, its
# tests, a top page and docs/guide.md): passes as it stands; then each
# case adds one line to a page of a fresh copy, and the check must pass
# or refuse that line.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check="$here/../../scripts/check-docs"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

fresh() {
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/src/Low/Part" "$tree/test/Low" "$tree/test/support" \
    "$tree/docs" "$tree/scripts"
  cat >"$tree/src/Low/Low.hpp" <<'CODE'
#pragma once
namespace Outer {
class Low {
public:
  Low() noexcept;
  void Run() noexcept;
  void Stop() noexcept { Called(); }
};
}
CODE
  cat >"$tree/src/Low/Low.cpp" <<'CODE'
#include "Low.hpp"
// void Commented();
static const int limit = Limit();
static void
Helper()
{
  Called();
  const char *text = "void Quoted()";
}

void
Outer::Low::Run() noexcept
{
  Helper();
}
CODE
  cat >"$tree/src/Low/Part/Thing.cpp" <<'CODE'
namespace Part {
void
Make()
{
}
}
CODE
  printf 'void\nCalled()\n{\n}\n' >"$tree/src/Low/Part/Called.cpp"
  printf '#include "Low/Low.hpp"\n' >"$tree/test/Low/LowTest.cpp"
  printf '#pragma once\n' >"$tree/test/support/Fake.hpp"
  printf '#!/bin/sh\n' >"$tree/scripts/tool"
  printf '# Low\n\n`Low.hpp` holds `Low`; see [the guide](../../docs/guide.md).\n' \
    >"$tree/src/Low/README.md"
  printf '# Tree\n\n[docs/guide.md](docs/guide.md)\n' >"$tree/README.md"
  cat >"$tree/docs/guide.md" <<'DOC'
# Guide

`scripts/tool` reads `tasks/Default.tsk` (Low/Part/Thing.cpp); [top](../README.md).

```cpp
auto x = `Gone.hpp`;
```

```
Low/Low.hpp:Low::Low, Low::Run, Low::Stop
Low/Low.cpp:Outer::Low::Run   (and Low/Low.cpp:Helper)
```
DOC
}

. "$here/planted-faults.sh"

fresh
out=$("$check" --root "$tree" 2>&1) || fail "the clean tree was refused: $out"

# Each case: the page, the line it gains, and what the check says of it:
# "pass", or the fault it reports for that line (after "PAGE:LINE: ").
cases=(
  # where a path resolves: the page's folder, src/, the root, the
  # library's tests; from another page the same name is not there
  src/Low/README.md '`Part/Thing.cpp`'          pass
  docs/guide.md     '`Part/Thing.cpp`'          'Part/Thing.cpp: no such file or folder'
  docs/guide.md     '`Low/Part/Thing.cpp`'      pass
  docs/guide.md     '`src/Low/Part/Thing.cpp`'  pass
  src/Low/README.md '`LowTest.cpp`'             pass
  docs/guide.md     '`LowTest.cpp`'             'LowTest.cpp: no such file or folder'
  docs/guide.md     '`"support/Fake.hpp"`'      pass
  docs/guide.md     '`support/Fake.hpp`'        'support/Fake.hpp: no such file or folder'
  docs/guide.md     '`Low/Gone.hpp`'            'Low/Gone.hpp: no such file or folder'
  docs/guide.md     '`scripts/tool --all`'      pass
  docs/guide.md     '`scripts/gone --all`'      'scripts/gone: no such file or folder'
  docs/guide.md     '`src/Low/Low.hpp/`'        'src/Low/Low.hpp/: no such file or folder'
  docs/guide.md     'named in the text (Low/Part/Gone.cpp)' 'Low/Part/Gone.cpp: no such file or folder'
  docs/guide.md     '[gone](gone.md)'           'link to gone.md: no such file or folder'
  # the program's data and the build's folders are no repository paths;
  # the same names under a folder of the repository are
  docs/guide.md     '`tasks/Default.tsk`, `lua/init.lua`, `profiles/default.prf`, `flarm-range.txt`, `build/asan`' pass
  docs/guide.md     '`test/Default.tsk`'        'test/Default.tsk: no such file or folder'
  docs/guide.md     '`scripts/init.lua`'        'scripts/init.lua: no such file or folder'
  # placeholders and globs match a file, an elision is not checked
  docs/guide.md     '`Low/*.cpp`, `Low/<Name>.hpp`, `src/.../Gone.cpp`' pass
  docs/guide.md     '`Low/*.py`'                'Low/*.py: no such file or folder'
  docs/guide.md     '`Low/<Name>.ipp`'          'Low/<Name>.ipp: no such file or folder'
  # file:function: declared or defined there, not only called or written
  # in a comment or a text
  docs/guide.md     'Low/Part/Thing.cpp:Part::Make and Low/Part/Thing.cpp:Make' pass
  docs/guide.md     'Low/Low.cpp:Low::Halt'     'Low/Low.cpp:Low::Halt: src/Low/Low.cpp declares no Low::Halt'
  docs/guide.md     'Low/Low.hpp:Low::Run, Low::Halt' 'Low/Low.hpp:Low::Halt: src/Low/Low.hpp declares no Low::Halt'
  docs/guide.md     'Low/Low.cpp:Called'        'Low/Low.cpp:Called: src/Low/Low.cpp declares no Called'
  docs/guide.md     'Low/Low.hpp:Low::Called'   'Low/Low.hpp:Low::Called: src/Low/Low.hpp declares no Low::Called'
  docs/guide.md     'Low/Low.cpp:Commented'     'Low/Low.cpp:Commented: src/Low/Low.cpp declares no Commented'
  docs/guide.md     'Low/Low.cpp:Quoted'        'Low/Low.cpp:Quoted: src/Low/Low.cpp declares no Quoted'
  docs/guide.md     'Low/Low.cpp:Limit'         'Low/Low.cpp:Limit: src/Low/Low.cpp declares no Limit'
  docs/guide.md     'Low/Low.cpp:Other::Run'    'Low/Low.cpp:Other::Run: src/Low/Low.cpp declares no Other::Run'
  docs/guide.md     'Low/Gone.cpp:Run'          'Low/Gone.cpp:Run: no such file'
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
  page=${cases[i]} line=${cases[i + 1]} wanted=${cases[i + 2]}
  fresh
  at="$page:$(($(wc -l <"$tree/$page") + 1))"
  printf '%s\n' "$line" >>"$tree/$page"
  if out=$("$check" --root "$tree" 2>&1); then
    [ "$wanted" = pass ] || fail "$at $line: passed; wanted: $wanted"
  elif [ "$wanted" = pass ]; then
    fail "$at $line: refused, wanted to pass: $out"
  else
    grep -qxF "$at: $wanted" <<<"$out" || fail "$at $line: wanted \"$at: $wanted\", got: $out"
  fi
done
echo "check-docs: all $((${#cases[@]} / 3)) cases judged right, the clean tree passed"
