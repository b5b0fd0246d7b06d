#!/usr/bin/env bash
# scripts/install-deps.sh as a user who is not root, on a machine that lacks
# every package and has no sudo: the line it prints must run as it stands.
set -euo pipefail
source_dir=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
printf '#!/bin/sh\necho 1000\n' >"$fake/id"
printf '#!/bin/sh\nexit 1\n' >"$fake/dpkg-query"
chmod +x "$fake/id" "$fake/dpkg-query"

fail() { echo "FAIL: $*" >&2; exit 1; }
for set in all linux windows; do
  status=0
  PATH="$fake:$PATH" bash "$source_dir/scripts/install-deps.sh" "$set" >"$fake/out" 2>"$fake/err" || status=$?
  [ "$status" -eq 1 ] || fail "$set: exit $status, not 1"
  [ ! -s "$fake/out" ] || fail "$set: wrote to standard output: $(cat "$fake/out")"
  grep -q 'sudo' "$fake/err" && fail "$set: names sudo: $(cat "$fake/err")"
  grep -q 'as root' "$fake/err" || fail "$set: does not say to run it as root: $(cat "$fake/err")"
  line=$(grep -E '^  apt-get install -y ' "$fake/err") || fail "$set: no apt-get line: $(cat "$fake/err")"
  # Every package once, cmake among them (each set needs it).
  read -r -a words <<<"${line#  apt-get install -y }"
  [ "${#words[@]}" -gt 0 ] || fail "$set: no packages in '$line'"
  [ "$(printf '%s\n' "${words[@]}" | sort | uniq -d)" = "" ] || fail "$set: a package twice in '$line'"
  printf '%s\n' "${words[@]}" | grep -qx cmake || fail "$set: cmake missing from '$line'"
done
echo "ok"
