#!/usr/bin/env bash
# cmake --install of a Linux build into a prefix of its own: the three
# programs (the window with its desktop entry and icon when it is built), each
# console program runnable from there.
set -euo pipefail
build_dir=$1
with_window=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
files=(bin/scrivolt-cli bin/crateling)
[ "$with_window" = 1 ] && files+=(bin/scrivolt share/applications/scrivolt.desktop share/icons/hicolor/32x32/apps/scrivolt.png)
for file in "${files[@]}"; do
  [ -f "$prefix/$file" ] || fail "$file not installed; installed: $(cd "$prefix" && find . -type f)"
done
"$prefix/bin/scrivolt-cli" --help >/dev/null || fail "bin/scrivolt-cli --help failed"
"$prefix/bin/crateling" --version >/dev/null || fail "bin/crateling --version failed"
echo "ok"
